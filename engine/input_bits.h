// One tick of a player's controls: two bytes, as the player record holds
// them. Byte 0 holds the directions, x in the low nibble and y in the high
// one, each -1, 0 or +1 (0xF is -1; y -1 is up); byte 1 the Input* action
// bits below.
#pragma once

#include "platform/types.h"

constexpr u8 InputMacro = 0x01;  // set in every word recorded into a macro
constexpr u8 InputAttack = 0x02;
constexpr u8 InputItemSelect = 0x04;
constexpr u8 InputJump = 0x08;
constexpr u8 InputRun = 0x10;

// The word a recorded macro stores: byte 0 first.
inline u16 InputWord(const u8 bits[2]) { return static_cast<u16>(bits[0] | bits[1] << 8); }
