#pragma once

#include <cstdint>
#include <initializer_list>

namespace platform {

// Event types as numbered for actions, files and monitors. 8 and 9 are unused.
inline constexpr std::uint32_t kLeftMouseDown = 1;
inline constexpr std::uint32_t kLeftMouseUp = 2;
inline constexpr std::uint32_t kRightMouseDown = 3;
inline constexpr std::uint32_t kRightMouseUp = 4;
inline constexpr std::uint32_t kMouseMoved = 5;
inline constexpr std::uint32_t kLeftMouseDragged = 6;
inline constexpr std::uint32_t kRightMouseDragged = 7;
inline constexpr std::uint32_t kKeyDown = 10;
inline constexpr std::uint32_t kKeyUp = 11;
inline constexpr std::uint32_t kFlagsChanged = 12; // a modifier key pressed or released

// A monitor's mask: bit n selects type n.
constexpr std::uint64_t eventMask(std::initializer_list<std::uint32_t> types) {
    std::uint64_t mask = 0;
    for (const std::uint32_t t : types)
        if (t < 64)
            mask |= std::uint64_t{1} << t;
    return mask;
}
constexpr bool selectsEvent(std::uint64_t mask, std::uint32_t type) {
    return (mask & eventMask({type})) != 0;
}

// Clicks and moves without a button held, as the recorder records them.
inline constexpr std::uint64_t kMouseEventMask =
    eventMask({kLeftMouseDown, kLeftMouseUp, kRightMouseDown, kRightMouseUp, kMouseMoved});
// Moves, with or without a button held.
inline constexpr std::uint64_t kMotionEventMask =
    eventMask({kMouseMoved, kLeftMouseDragged, kRightMouseDragged});
inline constexpr std::uint64_t kKeyboardEventMask = eventMask({kKeyDown, kKeyUp, kFlagsChanged});
// What the hot-key chord detector watches: left mouse up and the keyboard.
inline constexpr std::uint64_t kHotKeyEventMask = eventMask({kLeftMouseUp}) | kKeyboardEventMask;

} // namespace platform
