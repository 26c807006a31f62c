#include "engine/light_blocks.h"

#include "engine/light_map.h"
#include "engine/palette.h"
#include "engine/wide_loops.h"
#include "host/byte_lookup.h"
#include "host/cpu_features.h"
#include "platform/video.h"

#include <cstdlib>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The ordered dither added to the level's whole part, by row and column
// parity: steeper blocks dither more.
struct Dither {
    i32 at[2][2];
    explicit Dither(const LightBlock& b)
    {
        const i32 u = std::abs(b.dx) + std::abs(b.dy) + 512;
        at[0][0] = 0;
        at[0][1] = u >> 8;
        at[1][0] = (3 * (u / 2)) >> 8;
        at[1][1] = (u / 2) >> 8;
    }
};

void lightBlock8(u8* at, i32 columns, i32 rows, const LightBlock& b)
{
    const Dither dither(b);
    i32 rowStart = b.start;
    i32 dx = b.dx;
    for (i32 r = 0; r < rows; ++r, rowStart += b.dy, dx += b.ddx) {
        u8* out = at + static_cast<ptrdiff_t>(r) * vidPitch;
        i32 level = rowStart;
        for (i32 c = 0; c < columns; ++c, level += dx)
            out[c] = LightTables8[(level >> 8) + dither.at[r & 1][c & 1]][out[c]];
    }
}

template <bool Green6>
void lightBlock16(u8* at, i32 columns, i32 rows, const LightBlock& b)
{
    const u32* noise = Green6 ? NoiseTable565 : NoiseTable555;
    constexpr u32 greenShift = 5;
    constexpr u32 redShift = Green6 ? 11 : 10;
    i32 rowStart = b.start;
    i32 dx = b.dx;
    for (i32 r = 0; r < rows; ++r, rowStart += b.dy, dx += b.ddx) {
        u16* out = reinterpret_cast<u16*>(at + static_cast<ptrdiff_t>(r) * vidPitch);
        i32 level = rowStart;
        for (i32 c = 0; c < columns; ++c, level += dx) {
            const u32 a = static_cast<u32>(level >> 8);
            const u32 p = out[c];
            const u32 blue = p & 0x1F;
            const u32 green = Green6 ? (p >> (greenShift + 1)) & 0x1F : (p >> greenShift) & 0x1F;
            const u32 red = (p >> redShift) & 0x1F;
            const u32 sum = LightAddTables[0][a][blue] + LightAddTables[1][a][green] + LightAddTables[2][a][red] +
                            noise[r * 8 + c];
            const u32 nb = (sum & 0x3FF) >> 4;
            const u32 ng = Green6 ? ((sum >> 10) & 0x3FF) >> 3 : ((sum >> 10) & 0x3FF) >> 4;
            const u32 nr = ((sum >> 20) & 0x3FF) >> 4;
            out[c] = static_cast<u16>(nr << redShift | ng << greenShift | nb);
        }
    }
}

#if defined(__x86_64__)
#define MW_LIGHT_AVX2 __attribute__((target("avx2")))
#define MW_LIGHT_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl")))

// The levels of a block row's eight pixels: rowStart + c dx.
MW_LIGHT_AVX2 inline __m256i rowLevels(i32 rowStart, i32 dx)
{
    return _mm256_add_epi32(_mm256_set1_epi32(rowStart),
                            _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(dx)));
}

// A row parity's dither of the even and the odd columns, in turn.
MW_LIGHT_AVX2 inline __m256i alternating(const i32 (&pair)[2])
{
    return _mm256_set1_epi64x(i64{pair[1]} << 32 | pair[0]);
}

// A whole block at 8 bits: each row's eight table entries gathered at once,
// as dwords from byte offsets. The table's rows go past the highest level a
// block reaches, so the three bytes read beyond an entry lie inside it.
MW_LIGHT_AVX2 void lightBlock8Wide(u8* at, i32 rows, const LightBlock& b)
{
    const Dither steps(b);
    const __m256i dither[2] = {alternating(steps.at[0]), alternating(steps.at[1])};
    // The low byte of each dword, four to a 128-bit lane.
    const __m256i lowBytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,  //
                                              0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    const int* table = reinterpret_cast<const int*>(&LightTables8[0][0]);
    i32 rowStart = b.start;
    i32 dx = b.dx;
    for (i32 r = 0; r < rows; ++r, rowStart += b.dy, dx += b.ddx) {
        u8* out = at + static_cast<ptrdiff_t>(r) * vidPitch;
        const __m256i level = _mm256_add_epi32(_mm256_srai_epi32(rowLevels(rowStart, dx), 8), dither[r & 1]);
        const __m256i pixels = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out)));
        const __m256i lit = _mm256_shuffle_epi8(
            _mm256_i32gather_epi32(table, _mm256_add_epi32(_mm256_slli_epi32(level, 8), pixels), 1), lowBytes);
        const u64 eight = static_cast<u32>(_mm256_extract_epi32(lit, 0)) |
                          u64{static_cast<u32>(_mm256_extract_epi32(lit, 4))} << 32;
        std::memcpy(out, &eight, 8);
    }
}

// A whole block at 16 bits: the three channels' adds gathered eight pixels
// at a time.
template <bool Green6>
MW_LIGHT_AVX2 void lightBlock16Wide(u8* at, i32 rows, const LightBlock& b)
{
    const u32* noise = Green6 ? NoiseTable565 : NoiseTable555;
    constexpr int greenShift = 5;
    constexpr int redShift = Green6 ? 11 : 10;
    const __m256i five = _mm256_set1_epi32(0x1F);
    const __m256i field = _mm256_set1_epi32(0x3FF);
    const int* blues = reinterpret_cast<const int*>(LightAddTables[0]);
    const int* greens = reinterpret_cast<const int*>(LightAddTables[1]);
    const int* reds = reinterpret_cast<const int*>(LightAddTables[2]);
    i32 rowStart = b.start;
    i32 dx = b.dx;
    for (i32 r = 0; r < rows; ++r, rowStart += b.dy, dx += b.ddx) {
        u16* out = reinterpret_cast<u16*>(at + static_cast<ptrdiff_t>(r) * vidPitch);
        const __m256i tableRow = _mm256_slli_epi32(_mm256_srai_epi32(rowLevels(rowStart, dx), 8), 6);
        const __m256i p = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(out)));
        const __m256i blue = _mm256_and_si256(p, five);
        const __m256i green = _mm256_and_si256(_mm256_srli_epi32(p, Green6 ? greenShift + 1 : greenShift), five);
        const __m256i red = _mm256_and_si256(_mm256_srli_epi32(p, redShift), five);
        __m256i sum = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(noise + r * 8));
        sum = _mm256_add_epi32(sum, _mm256_i32gather_epi32(blues, _mm256_add_epi32(tableRow, blue), 4));
        sum = _mm256_add_epi32(sum, _mm256_i32gather_epi32(greens, _mm256_add_epi32(tableRow, green), 4));
        sum = _mm256_add_epi32(sum, _mm256_i32gather_epi32(reds, _mm256_add_epi32(tableRow, red), 4));
        const __m256i nb = _mm256_srli_epi32(_mm256_and_si256(sum, field), 4);
        const __m256i ng = _mm256_srli_epi32(_mm256_and_si256(_mm256_srli_epi32(sum, 10), field), Green6 ? 3 : 4);
        const __m256i nr = _mm256_srli_epi32(_mm256_and_si256(_mm256_srli_epi32(sum, 20), field), 4);
        const __m256i lit = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi32(nr, redShift), _mm256_slli_epi32(ng, greenShift)), nb);
        // Each lit pixel fits 16 bits; the pack is within lanes, so the
        // lanes' low halves are brought together after it.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(lit, lit), 0x08);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(packed));
    }
}

// A run of whole blocks, `width` pixels, whose corners all hold one level:
// each pixel goes through one of the level's four dithered tables, by its
// row's and its column's parity, 64 pixels a step.
MW_BYTE_LOOKUP_TARGET void lightFlatRun8Wide(u8* at, i32 width, i32 rows, i32 level)
{
    const Dither dither(LightBlock{level * 256, 0, 0, 0});
    // Even columns take the first table of their row, odd ones the second.
    constexpr __mmask64 kOdd = 0xAAAAAAAAAAAAAAAAu;
    for (i32 r = 0; r < rows; ++r) {
        const host::ByteTable even = host::loadByteTable(LightTables8[level + dither.at[r & 1][0]]);
        const host::ByteTable odd = host::loadByteTable(LightTables8[level + dither.at[r & 1][1]]);
        u8* out = at + static_cast<ptrdiff_t>(r) * vidPitch;
        for (i32 x = 0; x < width; x += 64) {
            const __mmask64 inside = width - x >= 64 ? ~__mmask64{0} : (__mmask64{1} << (width - x)) - 1;
            const __m512i indices = _mm512_maskz_loadu_epi8(inside, out + x);
            const __mmask64 upper = _mm512_movepi8_mask(indices);
            const __m512i lit = _mm512_mask_blend_epi8(kOdd, host::lookUpBytes(even, indices, upper),
                                                       host::lookUpBytes(odd, indices, upper));
            _mm512_mask_storeu_epi8(out + x, inside, lit);
        }
    }
}

// GCC 12 takes the undefined register that its unmasked AVX-512 intrinsics
// pass as the merge source for maybe uninitialised. Their zero-masked forms
// under a mask of every lane are the same instructions and pass no such
// register, so the 16-bit run below uses those.
constexpr __mmask16 kEveryDword = 0xFFFF;

MW_LIGHT_AVX512 inline __m512i shiftRight(__m512i v, unsigned n)
{
    return _mm512_maskz_srli_epi32(kEveryDword, v, n);
}

MW_LIGHT_AVX512 inline __m512i shiftLeft(__m512i v, unsigned n)
{
    return _mm512_maskz_slli_epi32(kEveryDword, v, n);
}

// A 16-bit run of whole blocks whose corners all hold `level` (already
// halved): each channel's adds are one row of 32 entries, looked up 16
// pixels a step from two registers.
template <bool Green6>
MW_LIGHT_AVX512 void lightFlatRun16Wide(u8* at, i32 width, i32 rows, i32 level)
{
    const u32* noise = Green6 ? NoiseTable565 : NoiseTable555;
    constexpr int redShift = Green6 ? 11 : 10;
    __m512i adds[3][2];
    for (i32 t = 0; t < 3; ++t)
        for (i32 half = 0; half < 2; ++half)
            adds[t][half] = _mm512_loadu_si512(LightAddTables[t][level] + 16 * half);
    const __m512i five = _mm512_set1_epi32(0x1F);
    const __m512i field = _mm512_set1_epi32(0x3FF);
    for (i32 r = 0; r < rows; ++r) {
        const __m256i noiseRow = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(noise + r * 8));
        const __m512i noises = _mm512_maskz_broadcast_i64x4(0xFF, noiseRow);
        u16* out = reinterpret_cast<u16*>(at + static_cast<ptrdiff_t>(r) * vidPitch);
        for (i32 x = 0; x < width; x += 16) {
            // A run of an odd number of blocks ends in eight pixels.
            const __mmask16 inside = width - x >= 16 ? 0xFFFF : 0x00FF;
            const __m512i p = _mm512_maskz_cvtepu16_epi32(kEveryDword, _mm256_maskz_loadu_epi16(inside, out + x));
            const __m512i blue = _mm512_and_si512(p, five);
            const __m512i green = _mm512_and_si512(shiftRight(p, Green6 ? 6 : 5), five);
            const __m512i red = _mm512_and_si512(shiftRight(p, redShift), five);
            __m512i sum = _mm512_add_epi32(noises, _mm512_permutex2var_epi32(adds[0][0], blue, adds[0][1]));
            sum = _mm512_add_epi32(sum, _mm512_permutex2var_epi32(adds[1][0], green, adds[1][1]));
            sum = _mm512_add_epi32(sum, _mm512_permutex2var_epi32(adds[2][0], red, adds[2][1]));
            const __m512i nb = shiftRight(_mm512_and_si512(sum, field), 4);
            const __m512i ng = shiftRight(_mm512_and_si512(shiftRight(sum, 10), field), Green6 ? 3 : 4);
            const __m512i nr = shiftRight(_mm512_and_si512(shiftRight(sum, 20), field), 4);
            const __m512i lit = _mm512_or_si512(_mm512_or_si512(shiftLeft(nr, redShift), shiftLeft(ng, 5)), nb);
            _mm512_mask_cvtepi32_storeu_epi16(out + x, inside, lit);
        }
    }
}

// A flat run a whole block at a time, where the processor has no wider step.
template <i32 Bytes, void (*Whole)(u8*, i32, const LightBlock&)>
void flatRunByBlocks(u8* at, i32 width, i32 rows, i32 level)
{
    const LightBlock b = LightBlockSteps(level, level, level, level);
    for (i32 x = 0; x < width; x += 8)
        Whole(at + Bytes * x, rows, b);
}

// The wide form of each depth, its flat runs as wide as the processor allows.
struct WideLighters {
    BlockLighter depth[3];
    WideLighters()
        : depth{{host::hasAvx512Vbmi() ? lightFlatRun8Wide : flatRunByBlocks<1, lightBlock8Wide>, lightBlock8Wide,
                 lightBlock8},
                {host::hasAvx512() ? lightFlatRun16Wide<true> : flatRunByBlocks<2, lightBlock16Wide<true>>,
                 lightBlock16Wide<true>, lightBlock16<true>},
                {host::hasAvx512() ? lightFlatRun16Wide<false> : flatRunByBlocks<2, lightBlock16Wide<false>>,
                 lightBlock16Wide<false>, lightBlock16<false>}}
    {
    }
};
#endif

// A block of all 8 columns by the plain loop.
template <void (*Light)(u8*, i32, i32, const LightBlock&)>
void wholeByLoop(u8* at, i32 rows, const LightBlock& b)
{
    Light(at, 8, rows, b);
}

// The plain form of each depth: the loop, flat blocks one by one.
constexpr BlockLighter kPlain[3] = {{nullptr, wholeByLoop<lightBlock8>, lightBlock8},
                                    {nullptr, wholeByLoop<lightBlock16<true>>, lightBlock16<true>},
                                    {nullptr, wholeByLoop<lightBlock16<false>>, lightBlock16<false>}};

}  // namespace

LightBlock LightBlockSteps(i32 c00, i32 c01, i32 c10, i32 c11)
{
    return {c00 * 256, 32 * (c01 - c00), 32 * (c10 - c00), (32 * (c11 - c10) - 32 * (c01 - c00)) >> 3};
}

const BlockLighter& BlockLighterFor(u32 bitsPerPixel, u32 formatCode)
{
    const int depth = bitsPerPixel != 16 ? 0 : formatCode == 0x565 ? 1 : 2;
#if defined(__x86_64__)
    static const WideLighters wide;
    if (WideLoops())
        return wide.depth[depth];
#endif
    return kPlain[depth];
}
