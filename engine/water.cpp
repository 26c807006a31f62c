#include "engine/water.h"

#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/level_data.h"
#include "engine/palette.h"
#include "engine/sine_table.h"
#include "platform/video.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

u8 WaterRemap8[256];
u32 WaterGradient16[64];
i32 WaveTable[1024] = {63};

namespace {

constexpr i32 kPixel = 65536;
constexpr i32 kFirstWaterColour = 177;
constexpr i32 kLastWaterColour = 239;
constexpr i32 kSourceRowsBelow = 5;

// A row's groups are drawn in chunks of this many, whose waves lie side by
// side in the tables below.
constexpr i32 kChunk = 64;

// The wave table twice over as far as a chunk reaches past its end (a row
// steps one entry a group), and its entries 4 k + r at columnWaveRun[r][k]
// (a column steps four).
i32 rowWaveRun[kSineSteps + kChunk];
i32 columnWaveRun[4][kSineSteps / 4 + kChunk];
// The same waves as the bytes they move an 8-bit source by: a row's wave
// as its rows times the pitch (for the pitch they were built for), a
// column's as its columns.
i32 rowOffsetRun[kSineSteps + kChunk];
i32 columnShiftRun[4][kSineSteps / 4 + kChunk];
ptrdiff_t offsetPitch = 0;

i32 remapDarkness = 255;
// The format and half mask the 16-bit gradient was last built for.
u32 gradientFormat = 0;
u32 gradientHalfMask = 0;

void buildWaveTable()
{
    for (i32 i = 0; i < kSineSteps; ++i)
        WaveTable[i] = SineTable[i] / 65 + 128;
    for (i32 i = 0; i < kSineSteps + kChunk; ++i)
        rowWaveRun[i] = WaveTable[i & kSineMask];
    for (i32 r = 0; r < 4; ++r)
        for (i32 k = 0; k < kSineSteps / 4 + kChunk; ++k) {
            columnWaveRun[r][k] = WaveTable[(r + 4 * k) & kSineMask];
            columnShiftRun[r][k] = columnWaveRun[r][k] >> 8;
        }
    offsetPitch = 0;
}

void buildRowOffsets(ptrdiff_t pitch)
{
    for (i32 i = 0; i < kSineSteps + kChunk; ++i)
        rowOffsetRun[i] = static_cast<i32>((rowWaveRun[i] >> 8) * pitch);
    offsetPitch = pitch;
}

// A 16-bit fraction of full intensity as a channel of the screen.
u32 channel(u32 fraction, u32 bits, u32 shift) { return bits ? (fraction >> (16 - bits)) << shift : 0; }

bool hardwarePath() { return HardwareAvailable && displayHooks.hardwareAcceleration() && vidRequestedMode.access == VAM_DIRECT; }

struct Waves {
    i32 row, column;  // WaveTable entries of the first group
};

Waves wavesOf(i32 y, i32 w, u32 t)
{
    const i32 cameraX = *effectsPlayer.cameraX / kPixel;
    const i32 row = static_cast<i32>((t - static_cast<u32>(w) + static_cast<u32>(y)) & 255);
    const i32 column = ((cameraX - Sine(((y - w) & 255) * 4) / 128 + 8 * static_cast<i32>(t)) / 4) & 255;
    return {row, column};
}

i32 wave(i32 entry) { return WaveTable[entry & kSineMask]; }

// Calls run(first group, count, row waves, column waves) over the groups
// first..end - 1 of a row, a chunk at a time, with the chunk's waves as
// arrays: group first + k moves by wr[k] and wc[k].
template <class Run>
void inChunks(Waves waves, i32 first, i32 end, Run run)
{
    for (i32 g = first; g < end; g += kChunk)
        run(g, std::min(kChunk, end - g), rowWaveRun + ((waves.row + g) & kSineMask),
            columnWaveRun[waves.column & 3] + (((waves.column + 4 * g) & kSineMask) >> 2));
}

template <class Pixel>
Pixel* rowOf(i32 y)
{
    return reinterpret_cast<Pixel*>(vidPixels + static_cast<ptrdiff_t>(y) * vidPitch);
}

// Calls put(x, source pixel, wc, wr) across a row from its displaced source
// row, repeating the last pixel copied where the source passes the right
// edge. A group of four whose source lies wholly inside another row goes to
// putFour(x, its first source pixel, wc, wr) instead.
template <class Pixel, class Put, class PutFour, class Middle>
void displacedRow(i32 y, i32 width, i32 lastRow, Waves waves, Put put, PutFour putFour, Middle middle)
{
    // The frame's address and pitch are held apart: a store into the frame
    // could otherwise be taken to change them, and they would be read again
    // for every group.
    u8* const pixels = vidPixels;
    const ptrdiff_t pitch = vidPitch;
    // A wave (-880..1136, from the sine table) moves the source row and
    // column 4 at most either way: the rows 1 to 9 below, or the last row
    // for those below it. Only the last row can thus read itself, where the
    // order of the pixels counts.
    const Pixel* sources[9];
    for (i32 k = 0; k < 9; ++k)
        sources[k] = reinterpret_cast<const Pixel*>(pixels + std::min(y + kSourceRowsBelow - 4 + k, lastRow) * pitch);
    const bool readsItself = y == lastRow;
    Pixel last = 0;
    i32 x = 0, group = 0;
    auto nextGroup = [&] {
        const i32 wr = wave(waves.row + group);
        const i32 wc = wave(waves.column + 4 * group);
        const Pixel* source = sources[(wr >> 8) + 4];
        const i32 from = x + (wc >> 8);
        ++group;
        if (!readsItself && x + 4 <= width && from >= 0 && from + 4 <= width) {
            putFour(x, source + from, wc, wr);
            last = source[from + 3];
            x += 4;
            return;
        }
        for (i32 k = 0; k < 4 && x < width; ++k, ++x) {
            const i32 sx = x + (wc >> 8);
            if (sx < width)
                last = source[std::max(sx, 0)];
            put(x, last, wc, wr);
        }
    };
    if (x < width)
        nextGroup();
    // From the second group to the last but one whole group the source lies
    // inside the row whatever the wave: these need no checks, and go to
    // middle(first group, end group, the source rows by wr >> 8).
    const i32 end = width / 4 - 1;
    if (!readsItself && end > group) {
        const Pixel* const* sourceAt = sources + 4;
        middle(group, end, sourceAt);
        group = end;
        x = 4 * end;
        last = sourceAt[wave(waves.row + end - 1) >> 8][x - 1 + (wave(waves.column + 4 * (end - 1)) >> 8)];
    }
    while (x < width)
        nextGroup();
}

void lowDetailFill(i32 w, i32 width, i32 height, i32 phase)
{
    const u8 colour = static_cast<u8>(std::clamp(phase >> 8, 0, 255));
    for (i32 y = w & ~1; y < height; y += 2) {
        if (vidBitsPerPixel == 16)
            std::fill_n(rowOf<u16>(y), width, PixelTable16[colour]);
        else
            std::memset(rowOf<u8>(y), colour, static_cast<size_t>(width));
    }
}

// The groups in the middle of an 8-bit copied row, which starts at pixel
// x0 of out.
void copyGroups8(u8* out, i32 x0, const u8* const* sourceAt, const i32* wr, const i32* wc, i32 n)
{
    for (i32 k = 0; k < n; ++k) {
        const i32 x = x0 + 4 * k;
        std::memcpy(out + x, sourceAt[wr[k] >> 8] + x + (wc[k] >> 8), 4);
    }
}

// The same for a row whose nine source rows all lie in the view, at the
// offsets of the row's waves from the row five below it: the sums of the
// offsets are made four groups at a time, and only the copies are left.
void copyGroupsBelow8(u8* out, i32 x0, const u8* fifthBelow, const i32* rowOffsets, const i32* columnShifts, i32 n)
{
    i32 at[kChunk];
    i32 k = 0;
#ifdef __SSE2__
    for (; k + 4 <= n; k += 4) {
        const __m128i sum = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rowOffsets + k)),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(columnShifts + k)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + k), sum);
    }
#endif
    for (; k < n; ++k)
        at[k] = rowOffsets[k] + columnShifts[k];
    out += x0;
    fifthBelow += x0;
    for (k = 0; k < n; ++k)
        std::memcpy(out + 4 * k, fifthBelow + 4 * k + at[k], 4);
}

// The groups of a surface row: the pixels above at a group's first and
// third columns remapped, each taken twice (pairs holds the remap so), then
// moved by the group's shade, four groups in one 16-byte step made in
// registers: stores of the groups read back as one load would wait. In the
// band no pixel is darker than the first water colour; a step whose sums
// could pass a byte takes the plain sums. Each group reads the pixels
// above before it writes its own, so the top row may read itself.
template <bool InBand>
void surfaceGroups8(u8* out, const u8* above, const i32* wr, const i32* wc, i32 n, i32 p, const u16* pairs)
{
    // A group's four remapped pixels, the first in the low byte.
    auto remapped = [&](i32 k) { return u32{pairs[above[4 * k]]} | u32{pairs[above[4 * k + 2]]} << 16; };
    auto plain = [&](i32 k, u32 pixels) {
        const i32 shade = (wc[k] + wr[k] + p) >> 9;
        for (i32 pixel = 0; pixel < 4; ++pixel) {
            const i32 v = static_cast<i32>((pixels >> (8 * pixel)) & 0xFF) + shade;
            out[4 * k + pixel] = static_cast<u8>(InBand ? std::max(v, kFirstWaterColour) : v);
        }
    };
    i32 k = 0;
#ifdef __SSE2__
    const __m128i darkest = _mm_set1_epi8(static_cast<i8>(kFirstWaterColour));
    for (; k + 4 <= n; k += 4) {
        const u32 groups[4] = {remapped(k), remapped(k + 1), remapped(k + 2), remapped(k + 3)};
        const __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(wc + k)),
                                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(wr + k))),
                                          _mm_set1_epi32(p));
        const __m128i shades = _mm_srai_epi32(sum, 9);
        if (InBand) {
            // A remapped pixel is below 128: shades of 0..128 keep every
            // sum within a byte, where the byte maximum is the plain one.
            const __m128i outside = _mm_or_si128(_mm_cmplt_epi32(shades, _mm_setzero_si128()),
                                                 _mm_cmpgt_epi32(shades, _mm_set1_epi32(128)));
            if (_mm_movemask_epi8(outside)) {
                for (i32 j = 0; j < 4; ++j)
                    plain(k + j, groups[j]);
                continue;
            }
        }
        __m128i spread = _mm_and_si128(shades, _mm_set1_epi32(0xFF));
        spread = _mm_or_si128(spread, _mm_slli_epi32(spread, 8));
        spread = _mm_or_si128(spread, _mm_slli_epi32(spread, 16));
        const __m128i pixels = _mm_setr_epi32(static_cast<int>(groups[0]), static_cast<int>(groups[1]),
                                              static_cast<int>(groups[2]), static_cast<int>(groups[3]));
        __m128i v = _mm_add_epi8(pixels, spread);
        if (InBand)
            v = _mm_max_epu8(v, darkest);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4 * k), v);
    }
#endif
    for (; k < n; ++k)
        plain(k, remapped(k));
}

void surfaceRow8(i32 y, i32 w, i32 width, i32 band, i32 phase, Waves waves, const u16* pairs)
{
    u8* out = rowOf<u8>(y);
    // The row above the water; the top row of the view reads itself, each
    // group before it writes there.
    const u8* above = rowOf<u8>(std::max(y - 1, 0));
    const i32 depth = y - w;
    const bool inBand = depth < band;
    const i32 p = inBand ? phase - (band - depth) * 1024 : phase;
    const i32 groups = width / 4;
    inChunks(waves, 0, groups, [=](i32 g, i32 n, const i32* wr, const i32* wc) {
        (inBand ? surfaceGroups8<true> : surfaceGroups8<false>)(out + 4 * g, above + 4 * g, wr, wc, n, p, pairs);
    });
    const u8 value = groups > 0 ? out[4 * groups - 1] : 0;
    for (i32 x = 4 * groups; x < width; ++x)
        out[x] = value;
}

// Adds n units to each channel of a pixel (half of them to red), capped.
u16 brighten(u32 p, i32 n)
{
    const VidPixelFormat& f = vidPixelFormat;
    auto add = [p](u32 mask, u32 shift, u32 units) {
        const u32 v = (p & mask) + (units << shift);
        return std::min(v, mask);
    };
    const u32 units = static_cast<u32>(n);
    return static_cast<u16>(add(f.redMask, f.redShift, units / 2) | add(f.greenMask, f.greenShift, units) |
                            add(f.blueMask, f.blueShift, units));
}

// What the 16-bit rows add to their halved source pixels: the gradients
// of the waves, four lanes each, and in the band the units of brightness.
struct Tint {
    u64 halfLanes;
    const u64* gradients;
    i32 glow;
#ifdef __SSE2__
    // The channels' masks and their units in place, held to 16 bits (a
    // sum past them is held at the mask all the same).
    __m128i masks[3], units[3];
#endif
};

constexpr u64 kLanes = 0x0001000100010001u;

Tint tintOf(u32 halfMask, const u64* gradients, i32 glow)
{
    Tint tint{(halfMask & 0xFFFF) * kLanes, gradients, glow};
#ifdef __SSE2__
    const VidPixelFormat& f = vidPixelFormat;
    const u32 units = static_cast<u32>(std::max(glow, 0));
    const u32 masks[3] = {f.redMask, f.greenMask, f.blueMask};
    const u32 added[3] = {(units / 2) << f.redShift, units << f.greenShift, units << f.blueShift};
    for (i32 c = 0; c < 3; ++c) {
        tint.masks[c] = _mm_set1_epi16(static_cast<i16>(masks[c]));
        tint.units[c] = _mm_set1_epi16(static_cast<i16>(std::min<u32>(added[c], 0xFFFF)));
    }
#endif
    return tint;
}

// The groups in the middle of a 16-bit row, which starts at pixel x0 of
// out: halved source pixels plus the group's gradient, brightened in the
// band. Two groups go in one 16-byte step.
template <bool Glowing>
void tintGroups16(u16* out, i32 x0, const u16* const* sourceAt, const i32* wr, const i32* wc, i32 n,
                  const Tint& tint)
{
    i32 at[kChunk];
    for (i32 k = 0; k < n; ++k)
        at[k] = std::clamp((wc[k] + 0x800 + wr[k]) >> 7, 0, 63);
    i32 k = 0;
#ifdef __SSE2__
    const __m128i half = _mm_set1_epi64x(static_cast<i64>(tint.halfLanes));
    auto eight = [](const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); };
    for (; k + 2 <= n; k += 2) {
        const i32 x = x0 + 4 * k;
        const __m128i pixels = _mm_unpacklo_epi64(eight(sourceAt[wr[k] >> 8] + x + (wc[k] >> 8)),
                                                  eight(sourceAt[wr[k + 1] >> 8] + x + 4 + (wc[k + 1] >> 8)));
        const __m128i gradients = _mm_unpacklo_epi64(eight(tint.gradients + at[k]), eight(tint.gradients + at[k + 1]));
        __m128i v = _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(pixels, 1), half), gradients);
        if constexpr (Glowing) {
            // min(c + units, mask) for each channel c: the saturated sum,
            // less what it passes the mask by.
            __m128i lit = _mm_setzero_si128();
            for (i32 c = 0; c < 3; ++c) {
                const __m128i sum = _mm_adds_epu16(_mm_and_si128(v, tint.masks[c]), tint.units[c]);
                lit = _mm_or_si128(lit, _mm_sub_epi16(sum, _mm_subs_epu16(sum, tint.masks[c])));
            }
            v = lit;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x0 + 4 * k), v);
    }
#endif
    for (; k < n; ++k) {
        const i32 x = x0 + 4 * k;
        const u16* from = sourceAt[wr[k] >> 8] + x + (wc[k] >> 8);
        u64 pixels;
        std::memcpy(&pixels, from, 8);
        pixels = ((pixels >> 1) & tint.halfLanes) + tint.gradients[at[k]];
        if constexpr (Glowing)
            for (i32 lane = 0; lane < 4; ++lane)
                out[x + lane] = brighten(static_cast<u16>(pixels >> (16 * lane)), tint.glow);
        else
            std::memcpy(out + x, &pixels, 8);
    }
}

}  // namespace

void BuildWaterRemap8(i32 lightTarget)
{
    const i32 d = 64 - lightTarget;
    remapDarkness = d;
    for (i32 i = 0; i < 256; ++i) {
        if (i >= kFirstWaterColour && i <= kLastWaterColour) {
            WaterRemap8[i] = static_cast<u8>(i / 2);
            continue;
        }
        const i32 v = std::max(LuminanceQuarter[i] - d, 0);
        i32 best = std::clamp(239 - v, kFirstWaterColour, kLastWaterColour);
        i32 bestDistance = std::abs(v - LuminanceQuarter[best]);
        for (i32 j = kFirstWaterColour; j <= kLastWaterColour; ++j) {
            const i32 distance = std::abs(v - LuminanceQuarter[j]);
            if (distance < bestDistance) {
                best = j;
                bestDistance = distance;
            }
        }
        WaterRemap8[i] = static_cast<u8>(best / 2);
    }
}

void BuildWaterGradient16()
{
    const VidPixelFormat& f = vidPixelFormat;
    gradientFormat = f.code;
    gradientHalfMask = HalfMask;
    i32 a = 0xB400, b = 0x12C00;
    for (i32 k = 0; k < 64; ++k) {
        a = std::max(a - 0x80 - 0x60 * k, 0x3BC4);
        b = std::clamp(b - 0x2A - 0x40 * k, 0x7788, 0xFE01);
        const u32 pixel = channel(static_cast<u32>(a / 2), f.redBits, f.redShift) |
                          channel(static_cast<u32>(a), f.greenBits, f.greenShift) |
                          channel(static_cast<u32>(b), f.blueBits, f.blueShift);
        const u32 half = (pixel >> 1) & HalfMask;
        WaterGradient16[k] = half | half << 16;
    }
}

void DrawWater(i32)
{
    if (!vidPixels || WaterLine == kNoWater)
        return;
    if (WaveTable[0] == 63)
        buildWaveTable();
    const EffectsPlayerFields& pl = effectsPlayer;
    const bool wide = vidBitsPerPixel == 16;
    if (!wide && 64 - *pl.lightTarget != remapDarkness)
        BuildWaterRemap8(*pl.lightTarget);
    if (wide && (gradientFormat != vidPixelFormat.code || gradientHalfMask != HalfMask))
        BuildWaterGradient16();

    const i32 width = static_cast<i32>(vidGameWidth);
    const i32 height = static_cast<i32>(vidGameHeight);
    i32 w = WaterLine / kPixel - *pl.cameraY / kPixel;
    i32 band = kWaterBand;
    if (w < 0) {
        band = w + kWaterBand;
        w = 0;
    }
    if (w >= height || width <= 0)
        return;
    const u32 t = effectsHooks.gameTicks();
    const i32 phase = std::min(Sine(static_cast<i32>(t & kSineMask)) / 128 + (260 - *pl.lightTarget) * 256, 0xEB00);
    if (effectsHooks.lowDetail()) {
        lowDetailFill(w, width, height, phase);
        return;
    }
    const i32 lastRow = height - 1;
    const bool copyOddRows = !hardwarePath();
    u64 gradients[64];
    for (i32 k = 0; k < 64; ++k)
        gradients[k] = (WaterGradient16[k] & 0xFFFF) * kLanes;
    if (!wide && offsetPitch != vidPitch)
        buildRowOffsets(vidPitch);
    u16 pairs[256];
    for (i32 k = 0; k < 256; ++k)
        pairs[k] = static_cast<u16>(WaterRemap8[k] * 0x101);
    for (i32 y = w; y < height; ++y) {
        const Waves waves = wavesOf(y, w, t);
        if (!wide) {
            if (((y + kSourceRowsBelow) & 1) == 0) {
                surfaceRow8(y, w, width, band, phase, waves, pairs);
            } else if (copyOddRows) {
                u8* out = rowOf<u8>(y);
                // The row five below, where no source row is held at the last.
                const u8* below = y + kSourceRowsBelow + 4 <= lastRow ? rowOf<u8>(y + kSourceRowsBelow) : nullptr;
                displacedRow<u8>(
                    y, width, lastRow, waves, [out](i32 x, u8 p, i32, i32) { out[x] = p; },
                    [out](i32 x, const u8* from, i32, i32) { std::memcpy(out + x, from, 4); },
                    [out, waves, below](i32 first, i32 end, const u8* const* sourceAt) {
                        inChunks(waves, first, end, [=](i32 g, i32 n, const i32* wr, const i32* wc) {
                            // The offset tables lie beside the wave tables.
                            if (below)
                                copyGroupsBelow8(out, 4 * g, below, rowOffsetRun + (wr - rowWaveRun),
                                                 columnShiftRun[waves.column & 3] + (wc - columnWaveRun[waves.column & 3]), n);
                            else
                                copyGroups8(out, 4 * g, sourceAt, wr, wc, n);
                        });
                    });
            }
            continue;
        }
        u16* out = rowOf<u16>(y);
        const i32 glow = band - (y - w);
        const u32 halfMask = HalfMask;
        const Tint tint = tintOf(halfMask, gradients, glow);
        auto gradientOf = [](i32 wc, i32 wr) { return WaterGradient16[std::clamp((wc + 0x800 + wr) >> 7, 0, 63)] & 0xFFFF; };
        auto middle = [out, waves, &tint](i32 first, i32 end, const u16* const* sourceAt) {
            inChunks(waves, first, end, [&](i32 g, i32 n, const i32* wr, const i32* wc) {
                (tint.glow > 0 ? tintGroups16<true> : tintGroups16<false>)(out, 4 * g, sourceAt, wr, wc, n, tint);
            });
        };
        if (glow > 0) {
            // The band below the surface, brightened pixel by pixel.
            auto lit = [glow, halfMask](u16 p, u32 gradient) { return brighten(((p >> 1) & halfMask) + gradient, glow); };
            displacedRow<u16>(
                y, width, lastRow, waves, [=](i32 x, u16 p, i32 wc, i32 wr) { out[x] = lit(p, gradientOf(wc, wr)); },
                [=](i32 x, const u16* from, i32 wc, i32 wr) {
                    const u32 gradient = gradientOf(wc, wr);
                    for (i32 k = 0; k < 4; ++k)
                        out[x + k] = lit(from[k], gradient);
                },
                middle);
            continue;
        }
        // Four pixels in one word: each half pixel keeps the top bit of its
        // channels clear, so no sum carries into the next.
        displacedRow<u16>(
            y, width, lastRow, waves,
            [=](i32 x, u16 p, i32 wc, i32 wr) { out[x] = static_cast<u16>(((p >> 1) & halfMask) + gradientOf(wc, wr)); },
            [=, &tint](i32 x, const u16* from, i32 wc, i32 wr) {
                u64 pixels;
                std::memcpy(&pixels, from, 8);
                pixels = ((pixels >> 1) & tint.halfLanes) + gradientOf(wc, wr) * kLanes;
                std::memcpy(out + x, &pixels, 8);
            },
            middle);
    }
}
