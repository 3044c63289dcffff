#pragma once

#include "platform/input_synth.h"
#include "platform/x11/error_trap.h"
#include "platform/x11/resources.h"

#include <functional>
#include <memory>
#include <string>

namespace platform::x11 {

// The real InputSynth: XTest on a connection of its own. Event points are logical points with a
// top-left origin; posting converts them to X root pixels with `toPixels` (given by whoever knows
// the screens, so HiDPI screens work; without it points are pixels).
class XTestInputSynth : public InputSynth {
public:
    using ToPixels = std::function<Point(Point)>;

    // Connects to `displayName`, or to $DISPLAY when it is empty. Without a display (or without
    // the XTEST extension) every create gives none.
    explicit XTestInputSynth(const std::string& displayName = {}, ToPixels toPixels = {});
    ~XTestInputSynth() override;
    XTestInputSynth(const XTestInputSynth&) = delete;
    XTestInputSynth& operator=(const XTestInputSynth&) = delete;

    bool isOpen() const { return dpy_ != nullptr; }

    std::optional<SynthEvent> createMouseEvent(std::uint32_t type, Point eventPoint,
                                               std::uint32_t button) override;
    std::optional<SynthEvent> createKeyboardEvent(std::uint16_t keyCode, bool keyDown) override;
    void post(const SynthEvent& event) override;
    bool isKeyHeld(std::uint16_t keyCode) const override;

private:
    DisplayPtr dpy_;
    ToPixels toPixels_;
    mutable ErrorReporter reporter_{"posting input"}; // isKeyHeld reports too
};

} // namespace platform::x11
