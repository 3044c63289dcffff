#include "player/keyboard_map.h"

namespace player {

// The name of key code k is at position k; each row holds eight codes.
// clang-format off
KeyboardMap::KeyboardMap()
    : keyArray_{
          "A", "S", "D", "F", "H", "G", "Z", "X",
          "C", "V", "Unknow", "B", "Q", "W", "E", "R",
          "Y", "T", "1", "2", "3", "4", "6", "5",
          "=", "9", "7", "-", "8", "0", "]", "O",
          "U", "[", "I", "P", "Return", "L", "J", "'",
          "K", ";", "\\", ",", "/", "N", "M", ".",
          "Tab", "Space", "`", "Delete", "Unknow", "Esc", "Right CMD", "Command",
          "Shift", "Cap", "Option", "Control",
                                    "Right Shift", "Right Option", "Right Control", "Function",
      } {}
// clang-format on

const KeyboardMap& KeyboardMap::shared() {
    static const KeyboardMap* const instance = new KeyboardMap;
    return *instance;
}

std::optional<std::string> KeyboardMap::specialKeyName(std::uint16_t keyCode) {
    switch (keyCode) {
    case 96:
        return "F5";
    case 97:
        return "F6";
    case 98:
        return "F7";
    case 99:
        return "F3";
    case 100:
        return "F8";
    case 101:
        return "F9";
    case 103:
        return "F11";
    case 109:
        return "F10";
    case 111:
        return "F12";
    case 117:
        return "ForwardDelete";
    case 118:
        return "F4";
    case 120:
        return "F2";
    case 122:
        return "F1";
    case 123:
        return "LeftArrow";
    case 124:
        return "RightArrow";
    case 125:
        return "DownArrow";
    case 126:
        return "UpArrow";
    default:
        return std::nullopt;
    }
}

std::string KeyboardMap::keyName(std::uint16_t keyCode) const {
    if (keyCode < keyArray_.size())
        return keyArray_[keyCode];
    if (auto name = specialKeyName(keyCode))
        return *name;
    return "Unknow";
}

} // namespace player
