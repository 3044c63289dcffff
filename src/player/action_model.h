#pragma once

// What the player needs of an action and of its client. Both panels hand their work to the
// player as lists of DeviceAction; the auto-click panel also answers the click questions.

#include "platform/geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace player {

// The mouse side of an action. Event types: 1 left down, 2 left up, 3 right down, 4 right up,
// 5 moved, 6 left dragged, 7 right dragged, 10 key down, 11 key up, 12 flags changed.
class MouseActionProtocol {
public:
    virtual ~MouseActionProtocol() = default;
    virtual std::uint32_t eventType() const = 0;
    // Global screen coordinates: origin bottom left of the primary screen, y up.
    virtual platform::Point point() const = 0;
    // 0 left, 1 right.
    virtual std::uint32_t eventButton() const = 0;
};

// The keyboard side of an action: a virtual key code (a key position, not a character).
class KeyboardActionProtocol {
public:
    virtual ~KeyboardActionProtocol() = default;
    virtual std::uint16_t keyCode() const = 0;
    virtual bool isKeyDown() const = 0;
};

// One playable action. Every action answers both sides; `isKeyboard` alone decides the path.
class DeviceAction : public KeyboardActionProtocol, public MouseActionProtocol {
public:
    virtual bool isKeyboard() const = 0;
    // Seconds to wait before the action is performed (divided by the player's rate).
    virtual double delay() const = 0;
};

enum class ClickButtonChoice { left, right };
enum class ClickKindChoice { single, doubleClick };

// Chooses button and click kind for every mouse action a player plays. Implemented by QObjects:
// the player holds its delegate as a QPointer<QObject> and reaches this side by dynamic_cast.
class MouseClickDelegate {
public:
    virtual ~MouseClickDelegate() = default;
    virtual ClickButtonChoice selectedMouseButton() = 0;
    virtual ClickKindChoice selectedClickType() = 0;
};

// Items are immutable and shared, so copying a list copies values, never state.
using ActionList = std::vector<std::shared_ptr<const DeviceAction>>;

// Global screen coordinates to event coordinates (origin top left, y down): (x, H - y) with H
// the height of the main screen's frame; unchanged when there is no main screen.
platform::Point eventPoint(platform::Point p);

} // namespace player
