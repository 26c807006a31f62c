#pragma once
// 64 bytes looked up at once in a 256-byte table (AVX-512 VBMI): the hot
// loops that map every pixel of a row through a table.

#if defined(__x86_64__)
#include <cstdint>
#include <immintrin.h>

// Where host::hasAvx512Vbmi() holds.
#define MW_BYTE_LOOKUP_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))

namespace host {

// A table's 256 bytes in four registers.
struct ByteTable {
    __m512i part[4];
};

MW_BYTE_LOOKUP_TARGET inline ByteTable loadByteTable(const std::uint8_t* table)
{
    return {{_mm512_loadu_si512(table), _mm512_loadu_si512(table + 64), _mm512_loadu_si512(table + 128),
             _mm512_loadu_si512(table + 192)}};
}

// Byte i of the 64: table[indices[i]], by the index's low seven bits in
// each half of the table and its top bit (`upper`) between them.
MW_BYTE_LOOKUP_TARGET inline __m512i lookUpBytes(const ByteTable& table, __m512i indices, __mmask64 upper)
{
    const __m512i lower = _mm512_permutex2var_epi8(table.part[0], indices, table.part[1]);
    const __m512i higher = _mm512_permutex2var_epi8(table.part[2], indices, table.part[3]);
    return _mm512_mask_blend_epi8(upper, lower, higher);
}

}  // namespace host
#endif
