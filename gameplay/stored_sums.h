// Sums of positions and speeds (16.16) that a stored game may set to any
// value, computed wide and kept within the 32 bits that hold them: clamped,
// so that a hostile save moves the player to an edge, or wrapped, as the
// objects' 32-bit arithmetic does, so that it carries on instead of
// overflowing.
#pragma once

#include "platform/types.h"

#include <algorithm>
#include <cstdint>

inline i32 SaturatedSum(i64 a, i64 b)
{
    return static_cast<i32>(std::clamp<i64>(a + b, INT32_MIN, INT32_MAX));
}

// A 64-bit result kept to its low 32 bits.
inline i32 Wrapped(i64 value)
{
    return static_cast<i32>(static_cast<u32>(static_cast<u64>(value)));
}

// Steps a stored counter by `by`, wrapping as its 32-bit word does; the new
// value.
inline i32 StepWrapped(i32& word, i64 by) { return word = Wrapped(word + by); }
