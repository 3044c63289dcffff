#pragma once

#include "platform/geometry.h"

#include <cstdint>
#include <optional>

namespace platform {

// A created synthetic event. Mouse events carry an event type (1 left down, 2 left up, 3 right
// down, 4 right up, 5 moved, 6 left dragged, 7 right dragged), a point in event coordinates and
// a button (0 left, 1 right); keyboard events a virtual key code and a down flag.
struct SynthEvent {
    enum class Kind { Mouse, Keyboard };
    Kind kind = Kind::Mouse;
    std::uint32_t type = 0;
    Point point;
    std::uint32_t button = 0;
    std::uint16_t keyCode = 0;
    bool keyDown = false;
    friend bool operator==(const SynthEvent&, const SynthEvent&) = default;
};

class InputSynth {
public:
    virtual ~InputSynth() = default;
    // May give none (no such event type, no X key for the code, no display).
    virtual std::optional<SynthEvent> createMouseEvent(std::uint32_t type, Point eventPoint,
                                                       std::uint32_t button) = 0;
    virtual std::optional<SynthEvent> createKeyboardEvent(std::uint16_t keyCode, bool keyDown) = 0;
    virtual void post(const SynthEvent& event) = 0;

    // Whether the key (virtual key code) is held down right now, as far as the system knows.
    virtual bool isKeyHeld(std::uint16_t keyCode) const = 0;
};

} // namespace platform
