#include "platform/x11/key_table.h"

#include <array>

namespace platform::x11 {

namespace {

struct KeyPair {
    std::uint16_t virtualKey;
    int xKeycode;
};

// Generated from keycodes.tsv (vk, x11_keycode); Fn (63) has no X key.
constexpr KeyPair kKeys[] = {
    {0, 38},    // kVK_ANSI_A
    {1, 39},    // kVK_ANSI_S
    {2, 40},    // kVK_ANSI_D
    {3, 41},    // kVK_ANSI_F
    {4, 43},    // kVK_ANSI_H
    {5, 42},    // kVK_ANSI_G
    {6, 52},    // kVK_ANSI_Z
    {7, 53},    // kVK_ANSI_X
    {8, 54},    // kVK_ANSI_C
    {9, 55},    // kVK_ANSI_V
    {10, 94},   // kVK_ISO_Section
    {11, 56},   // kVK_ANSI_B
    {12, 24},   // kVK_ANSI_Q
    {13, 25},   // kVK_ANSI_W
    {14, 26},   // kVK_ANSI_E
    {15, 27},   // kVK_ANSI_R
    {16, 29},   // kVK_ANSI_Y
    {17, 28},   // kVK_ANSI_T
    {18, 10},   // kVK_ANSI_1
    {19, 11},   // kVK_ANSI_2
    {20, 12},   // kVK_ANSI_3
    {21, 13},   // kVK_ANSI_4
    {22, 15},   // kVK_ANSI_6
    {23, 14},   // kVK_ANSI_5
    {24, 21},   // kVK_ANSI_Equal
    {25, 18},   // kVK_ANSI_9
    {26, 16},   // kVK_ANSI_7
    {27, 20},   // kVK_ANSI_Minus
    {28, 17},   // kVK_ANSI_8
    {29, 19},   // kVK_ANSI_0
    {30, 35},   // kVK_ANSI_RightBracket
    {31, 32},   // kVK_ANSI_O
    {32, 30},   // kVK_ANSI_U
    {33, 34},   // kVK_ANSI_LeftBracket
    {34, 31},   // kVK_ANSI_I
    {35, 33},   // kVK_ANSI_P
    {36, 36},   // kVK_Return
    {37, 46},   // kVK_ANSI_L
    {38, 44},   // kVK_ANSI_J
    {39, 48},   // kVK_ANSI_Quote
    {40, 45},   // kVK_ANSI_K
    {41, 47},   // kVK_ANSI_Semicolon
    {42, 51},   // kVK_ANSI_Backslash
    {43, 59},   // kVK_ANSI_Comma
    {44, 61},   // kVK_ANSI_Slash
    {45, 57},   // kVK_ANSI_N
    {46, 58},   // kVK_ANSI_M
    {47, 60},   // kVK_ANSI_Period
    {48, 23},   // kVK_Tab
    {49, 65},   // kVK_Space
    {50, 49},   // kVK_ANSI_Grave
    {51, 22},   // kVK_Delete
    {53, 9},    // kVK_Escape
    {54, 134},  // kVK_RightCommand
    {55, 133},  // kVK_Command
    {56, 50},   // kVK_Shift
    {57, 66},   // kVK_CapsLock
    {58, 64},   // kVK_Option
    {59, 37},   // kVK_Control
    {60, 62},   // kVK_RightShift
    {61, 108},  // kVK_RightOption
    {62, 105},  // kVK_RightControl
    {63, -1},   // kVK_Function
    {64, 195},  // kVK_F17
    {65, 91},   // kVK_ANSI_KeypadDecimal
    {67, 63},   // kVK_ANSI_KeypadMultiply
    {69, 86},   // kVK_ANSI_KeypadPlus
    {71, 77},   // kVK_ANSI_KeypadClear
    {72, 123},  // kVK_VolumeUp
    {73, 122},  // kVK_VolumeDown
    {74, 121},  // kVK_Mute
    {75, 106},  // kVK_ANSI_KeypadDivide
    {76, 104},  // kVK_ANSI_KeypadEnter
    {78, 82},   // kVK_ANSI_KeypadMinus
    {79, 196},  // kVK_F18
    {80, 197},  // kVK_F19
    {81, 125},  // kVK_ANSI_KeypadEquals
    {82, 90},   // kVK_ANSI_Keypad0
    {83, 87},   // kVK_ANSI_Keypad1
    {84, 88},   // kVK_ANSI_Keypad2
    {85, 89},   // kVK_ANSI_Keypad3
    {86, 83},   // kVK_ANSI_Keypad4
    {87, 84},   // kVK_ANSI_Keypad5
    {88, 85},   // kVK_ANSI_Keypad6
    {89, 79},   // kVK_ANSI_Keypad7
    {90, 198},  // kVK_F20
    {91, 80},   // kVK_ANSI_Keypad8
    {92, 81},   // kVK_ANSI_Keypad9
    {93, 132},  // kVK_JIS_Yen
    {94, 97},   // kVK_JIS_Underscore
    {95, 129},  // kVK_JIS_KeypadComma
    {96, 71},   // kVK_F5
    {97, 72},   // kVK_F6
    {98, 73},   // kVK_F7
    {99, 69},   // kVK_F3
    {100, 74},  // kVK_F8
    {101, 75},  // kVK_F9
    {102, 131}, // kVK_JIS_Eisu
    {103, 95},  // kVK_F11
    {104, 130}, // kVK_JIS_Kana
    {105, 191}, // kVK_F13
    {106, 194}, // kVK_F16
    {107, 192}, // kVK_F14
    {109, 76},  // kVK_F10
    {110, 135}, // kVK_ContextualMenu
    {111, 96},  // kVK_F12
    {113, 193}, // kVK_F15
    {114, 118}, // kVK_Help
    {115, 110}, // kVK_Home
    {116, 112}, // kVK_PageUp
    {117, 119}, // kVK_ForwardDelete
    {118, 70},  // kVK_F4
    {119, 115}, // kVK_End
    {120, 68},  // kVK_F2
    {121, 117}, // kVK_PageDown
    {122, 67},  // kVK_F1
    {123, 113}, // kVK_LeftArrow
    {124, 114}, // kVK_RightArrow
    {125, 116}, // kVK_DownArrow
    {126, 111}, // kVK_UpArrow
};

constexpr int kVirtualKeyLimit = 128;
constexpr int kXKeycodeLimit = 256;

struct Tables {
    std::array<int, kVirtualKeyLimit> toX{};
    std::array<int, kXKeycodeLimit> toVirtual{};
    constexpr Tables() {
        toX.fill(-1);
        toVirtual.fill(-1);
        for (const KeyPair& k : kKeys) {
            toX[k.virtualKey] = k.xKeycode;
            if (k.xKeycode >= 0)
                toVirtual[static_cast<std::size_t>(k.xKeycode)] = k.virtualKey;
        }
    }
};

constexpr Tables kTables;

} // namespace

int xKeycodeForVirtualKey(std::uint16_t virtualKey) {
    return virtualKey < kVirtualKeyLimit ? kTables.toX[virtualKey] : -1;
}

int virtualKeyForXKeycode(int xKeycode) {
    return xKeycode >= 0 && xKeycode < kXKeycodeLimit
               ? kTables.toVirtual[static_cast<std::size_t>(xKeycode)]
               : -1;
}

} // namespace platform::x11
