// One tick of a player's controls, two bytes as the player record holds them.
#pragma once

#include "platform/types.h"

struct InputBits {
    u8 directions = 0;  // x in the low nibble, y in the high one, each -1, 0 or +1 (0xF = -1; y -1 is up)
    u8 actions = 0;     // the Input* action bits below

    // The word a recorded macro stores: byte 0 first.
    u16 word() const { return static_cast<u16>(directions | actions << 8); }
};

constexpr u8 InputMacro = 0x01;  // set in every word recorded into a macro
constexpr u8 InputAttack = 0x02;
constexpr u8 InputItemSelect = 0x04;
constexpr u8 InputJump = 0x08;
constexpr u8 InputRun = 0x10;
