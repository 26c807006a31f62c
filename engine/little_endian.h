// Reading and writing the little-endian fields of stored records at any
// alignment. The host is little-endian, so stored u16 arrays (tile maps,
// sections) are also read in place.
#pragma once

#include "platform/types.h"

#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "stored forms are little-endian and read in place");

inline u16 loadU16(const void* p)
{
    u16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline u32 loadU32(const void* p)
{
    u32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline i16 loadI16(const void* p) { return static_cast<i16>(loadU16(p)); }
inline i32 loadI32(const void* p) { return static_cast<i32>(loadU32(p)); }

inline void storeU16(void* p, u16 v) { std::memcpy(p, &v, sizeof v); }
inline void storeU32(void* p, u32 v) { std::memcpy(p, &v, sizeof v); }
