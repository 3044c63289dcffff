#pragma once

#include <cstdint>

// Name of a key as the recorder shows it: for key-down, key-up and modifier actions (10, 11, 12)
// the key code's name, "Unknow" for codes without one; the empty string for other actions.
const char* keyNameFor(std::uint32_t actionType, std::uint16_t key);
