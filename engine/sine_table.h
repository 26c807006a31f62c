// The engine's sine table: a full turn in 1024 steps, amplitude 65536.
#pragma once

#include "platform/types.h"

constexpr i32 kSineSteps = 1024;
constexpr i32 kSineMask = kSineSteps - 1;
constexpr i32 kQuarterTurn = 256;

// Entry k = 65536 sin(2 pi k / 1024), truncated toward zero.
extern const i32 SineTable[kSineSteps];

inline i32 Sine(i32 step) { return SineTable[step & kSineMask]; }
// The quarter turn is added as the unsigned step it wraps to, so that any
// angle a stored record holds has its cosine.
inline i32 Cosine(i32 step) { return SineTable[(static_cast<u32>(step) + kQuarterTurn) & kSineMask]; }
