// Running out of pool memory ends the program, so the loaders check the
// sizes that a file announces against the room left before they allocate.
#pragma once

#include "platform/types.h"

// Whether `bytes` more can come from the pool; without a pool (system
// memory) the limit is kUnpooledLimit.
bool PoolHasRoom(u64 bytes);

constexpr u64 kUnpooledLimit = 64ull << 20;

// zlib packs at most 1032 bytes into one; a stream that claims to unpack to
// more than that is damaged, and is refused before anything is allocated.
constexpr u64 kMaxInflateRatio = 1032;
inline bool UnpackedSizePossible(u32 packed, u32 unpacked)
{
    return unpacked <= u64(packed) * kMaxInflateRatio + 64;
}
