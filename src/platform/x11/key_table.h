#pragma once

#include <cstdint>

namespace platform::x11 {

// Virtual key codes (as stored in files and used above the platform layer) against X keycodes
// under the evdev keycode set (evdev code + 8). Codes name key positions, not characters.

// The X keycode of a virtual key code; -1 when the key has no X key (Fn) or the code is unknown.
int xKeycodeForVirtualKey(std::uint16_t virtualKey);
// The virtual key code of an X keycode; -1 when no virtual key code names that key.
int virtualKeyForXKeycode(int xKeycode);
// Shift, Control, Option (Alt), Command (Super), Caps Lock and Fn, left and right: the keys
// whose presses and releases are flags-changed events.
constexpr bool isModifierVirtualKey(std::uint16_t virtualKey) {
    return virtualKey >= 54 && virtualKey <= 63;
}

} // namespace platform::x11
