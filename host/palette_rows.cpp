#include "host/palette_rows.h"

#include "host/byte_lookup.h"
#include "host/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <cstring>

namespace host {

bool PaletteRows::available(Way way)
{
    switch (way) {
    case Way::Table: return true;
    case Way::TableAvx2: return hasAvx2();
    case Way::BytePlanes: return hasAvx512Vbmi();
    }
    return false;
}

PaletteRows::Way PaletteRows::fastestWay()
{
    if (available(Way::BytePlanes))
        return Way::BytePlanes;
    return available(Way::TableAvx2) ? Way::TableAvx2 : Way::Table;
}

void PaletteRows::follow(const std::uint32_t* palette)
{
    if (followed_ && std::memcmp(given_, palette, sizeof given_) == 0)
        return;
    followed_ = true;
    std::memcpy(given_, palette, sizeof given_);
    std::memcpy(palette_, palette, sizeof palette_);
    // What the window shows has no fourth byte, whatever the palette holds there.
    for (std::uint32_t& colour : palette_)
        colour &= 0xFFFFFF;
    if (way_ == Way::BytePlanes)
        for (int i = 0; i < 256; ++i)
            for (int plane = 0; plane < 3; ++plane)
                planes_[plane][i] = static_cast<std::uint8_t>(palette_[i] >> (8 * plane));
}

#if defined(__x86_64__)
namespace {

// The colours of the four indices in `indices` (little-endian), in order.
// Each half of the eight indices is taken apart alone: its first two are
// the low and the second byte of a register, which the processor reads as
// they are, where each index shifted down out of all eight costs two steps
// more, and the steps, not the table's loads, bound these loops.
inline __m128i fourColours(const std::uint32_t* palette, std::uint32_t indices)
{
    return _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(palette[indices & 0xFF])),
                           _mm_cvtsi32_si128(static_cast<int>(palette[(indices >> 8) & 0xFF]))),
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(palette[(indices >> 16) & 0xFF])),
                           _mm_cvtsi32_si128(static_cast<int>(palette[indices >> 24]))));
}

__attribute__((target("avx2"))) inline __m128i fourColoursAvx2(const std::uint32_t* palette, std::uint32_t indices)
{
    __m128i four = _mm_cvtsi32_si128(static_cast<int>(palette[indices & 0xFF]));
    four = _mm_insert_epi32(four, static_cast<int>(palette[(indices >> 8) & 0xFF]), 1);
    four = _mm_insert_epi32(four, static_cast<int>(palette[(indices >> 16) & 0xFF]), 2);
    return _mm_insert_epi32(four, static_cast<int>(palette[indices >> 24]), 3);
}

}  // namespace

void PaletteRows::convertByTable(const std::uint8_t* source, std::uint32_t* target, int width) const
{
    // Eight loads of the table to one of indices; the colours go out in
    // wide stores, whose count bounds the loop as much as the loads.
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t indices;
        std::memcpy(&indices, source + x, 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), fourColours(palette_, static_cast<std::uint32_t>(indices)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x + 4),
                         fourColours(palette_, static_cast<std::uint32_t>(indices >> 32)));
    }
    convertEach(source, target, x, width);
}

__attribute__((target("avx2"))) void PaletteRows::convertByTableAvx2(const std::uint8_t* source,
                                                                     std::uint32_t* target, int width) const
{
    // As the SSE2 form, one store per eight pixels. A gather of the table
    // would do the same in one instruction, but it is slower than these
    // loads on many processors.
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t indices;
        std::memcpy(&indices, source + x, 8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + x),
                            _mm256_set_m128i(fourColoursAvx2(palette_, static_cast<std::uint32_t>(indices >> 32)),
                                             fourColoursAvx2(palette_, static_cast<std::uint32_t>(indices))));
    }
    convertEach(source, target, x, width);
}
#else
void PaletteRows::convertByTable(const std::uint8_t* source, std::uint32_t* target, int width) const
{
    convertEach(source, target, 0, width);
}

void PaletteRows::convertByTableAvx2(const std::uint8_t* source, std::uint32_t* target, int width) const
{
    convertEach(source, target, 0, width);
}
#endif

#if defined(__x86_64__)
MW_BYTE_LOOKUP_TARGET void PaletteRows::convertByBytePlanes(const std::uint8_t* source, std::uint32_t* target,
                                                            int width) const
{
    // The three planes are woven into pixels by unpacking within each
    // 128-bit lane, which leaves the four stores' pixels spread over the
    // lanes. The indices are first put where those unpacks take them from:
    // pixel 16j + 4l + k, for store j, lane l and pixel k of four, to place
    // 16l + 4j + k.
    alignas(64) static const std::uint8_t spread[64] = {
        0,  1,  2,  3,  16, 17, 18, 19, 32, 33, 34, 35, 48, 49, 50, 51,  //
        4,  5,  6,  7,  20, 21, 22, 23, 36, 37, 38, 39, 52, 53, 54, 55,  //
        8,  9,  10, 11, 24, 25, 26, 27, 40, 41, 42, 43, 56, 57, 58, 59,  //
        12, 13, 14, 15, 28, 29, 30, 31, 44, 45, 46, 47, 60, 61, 62, 63,
    };
    const __m512i order = _mm512_load_si512(spread);
    const __m512i zero = _mm512_setzero_si512();
    const ByteTable planes[3] = {loadByteTable(planes_[0]), loadByteTable(planes_[1]), loadByteTable(planes_[2])};
    int x = 0;
    for (; x + 64 <= width; x += 64) {
        // Zero-masked over every byte: the same instruction as the unmasked
        // form, whose undefined merge source GCC 12 takes for uninitialised.
        const __m512i indices = _mm512_maskz_permutexvar_epi8(~__mmask64{0}, order, _mm512_loadu_si512(source + x));
        const __mmask64 upper = _mm512_movepi8_mask(indices);
        const __m512i blue = lookUpBytes(planes[0], indices, upper);
        const __m512i green = lookUpBytes(planes[1], indices, upper);
        const __m512i red = lookUpBytes(planes[2], indices, upper);
        const __m512i greenBlueLow = _mm512_unpacklo_epi8(blue, green);
        const __m512i greenBlueHigh = _mm512_unpackhi_epi8(blue, green);
        const __m512i redLow = _mm512_unpacklo_epi8(red, zero);
        const __m512i redHigh = _mm512_unpackhi_epi8(red, zero);
        _mm512_storeu_si512(target + x, _mm512_unpacklo_epi16(greenBlueLow, redLow));
        _mm512_storeu_si512(target + x + 16, _mm512_unpackhi_epi16(greenBlueLow, redLow));
        _mm512_storeu_si512(target + x + 32, _mm512_unpacklo_epi16(greenBlueHigh, redHigh));
        _mm512_storeu_si512(target + x + 48, _mm512_unpackhi_epi16(greenBlueHigh, redHigh));
    }
    convertEach(source, target, x, width);
}
#else
void PaletteRows::convertByBytePlanes(const std::uint8_t* source, std::uint32_t* target, int width) const
{
    convertEach(source, target, 0, width);
}
#endif

}  // namespace host
