// The three movement constants, with defaults that "Brondt.ini" may replace.
#pragma once

#include "platform/types.h"

#include <string_view>

constexpr i32 kDefaultJumpSpeed = -13 * 65536;  // 16.16 pixels per tick
constexpr i32 kDefaultWalkSpeed = 24000;        // 16.16 pixels per tick per tick
constexpr i32 kDefaultRunSpeed = 8000;

// The largest values the movement arithmetic takes without overflow: the
// vertical speed limit for a jump, the running speed limit for an
// acceleration.
constexpr i32 kMaxJumpSpeed = 32 * 65536;
constexpr i32 kMaxAcceleration = 16 * 65536;

extern i32 JumpSpeed;
extern i32 WalkSpeed;
extern i32 RunSpeed;

// Reads "Brondt.ini" from the current folder; a missing file keeps what is set.
void LoadMovementTuning();
// The file's text: three pairs of a word and an integer, which must be
// "JumpSpeed", "WalkSpeed" and "RunSpeed" in that order. A pair whose word is
// another, or whose number does not read or fit in 32 bits, leaves its
// constant alone, with a log line, as does a text that is empty. A jump
// value v becomes -v pixels per tick. A value beyond its limit above (a jump
// of more than 32 pixels a tick) is clamped to it, with a log line.
void ApplyMovementTuning(std::string_view text);
