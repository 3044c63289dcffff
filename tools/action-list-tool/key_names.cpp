#include "key_names.h"

namespace {

constexpr const char* kNames[64] = {
    "A",
    "S",
    "D",
    "F",
    "H",
    "G",
    "Z",
    "X",
    "C",
    "V",
    "Unknow",
    "B",
    "Q",
    "W",
    "E",
    "R",
    "Y",
    "T",
    "1",
    "2",
    "3",
    "4",
    "6",
    "5",
    "=",
    "9",
    "7",
    "-",
    "8",
    "0",
    "]",
    "O",
    "U",
    "[",
    "I",
    "P",
    "Return",
    "L",
    "J",
    "'",
    "K",
    ";",
    "\\",
    ",",
    "/",
    "N",
    "M",
    ".",
    "Tab",
    "Space",
    "`",
    "Delete",
    "Unknow",
    "Esc",
    "Right CMD",
    "Command",
    "Shift",
    "Cap",
    "Option",
    "Control",
    "Right Shift",
    "Right Option",
    "Right Control",
    "Function",
};

const char* nameOf(std::uint16_t key) {
    if (key < 64) {
        return kNames[key];
    }
    switch (key) {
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
        return "Unknow";
    }
}

} // namespace

const char* keyNameFor(std::uint32_t actionType, std::uint16_t key) {
    return actionType >= 10 && actionType <= 12 ? nameOf(key) : "";
}
