// The occlusion pass: walks the layers front to back over a one-bit
// coverage bitmap of the view, one strip of 32 screen rows at a time, and
// keeps for every tile the rows that still have a pixel to show.
#include "engine/layer_renderer_internal.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace layer_renderer;

namespace {

// The bitmap, one column of words at a time: bit k of bitmap[w][j] stands
// for view column 32 w + k - kLeft of the strip's row j (set while that
// pixel is uncovered), so that the 32 rows under a tile lie side by side.
// The margin takes tiles that start left of the view, down to -31.
constexpr int kWords = 32;
constexpr i32 kLeft = 128;

u32 bitmap[kWords][32];
u32 templateRow[kWords];
// The bitmap of a strip of 32 rows inside the view, as every strip starts.
u32 freshBitmap[kWords][32];
// A column's bit clears once opaque tiles cover it for the whole strip.
u32 summary[kWords];

// The 32 bitmap bits under a tile whose left edge is at bit 32 w + shift.
u32 readWindow(const u32* row, u32 w, u32 shift)
{
    return shift ? (row[w] >> shift) | (row[w + 1] << (32 - shift)) : row[w];
}

// Whether any of the covering pixels is still uncovered; they become covered.
bool cover(u32* row, u32 w, u32 shift, u32 pixels)
{
    const u32 first = pixels << shift;
    const u32 second = shift ? pixels >> (32 - shift) : 0;
    const bool visible = (row[w] & first) | (row[w + 1] & second);
    row[w] &= ~first;
    row[w + 1] &= ~second;
    return visible;
}

// Bit 31 - r stands for tile row r.
constexpr u32 rowBit(u32 r) { return 0x80000000u >> r; }

// Bit 31 - r at entry r.
constexpr auto kRowBits = [] {
    std::array<u32, 32> bits{};
    for (u32 r = 0; r < 32; ++r)
        bits[r] = rowBit(r);
    return bits;
}();

// Covers tile rows from..from+n-1, whose covering pixels are given row by
// row, in strip rows at..at+n-1; returns the tile's rows that still showed
// one of their pixels. A tile that covers nothing (Cover false) only asks
// which of its rows show. Each step is the same for every row, so the loops
// run several rows at once.
template <bool Cover>
u32 coverRows(u32 w, u32 shift, const u32* pixels, u32 at, u32 from, u32 n)
{
    u32* left = bitmap[w] + at;
    u32* right = bitmap[w + 1] + at;
    const u32* bits = kRowBits.data() + from;
    u32 visible = 0;
    if (shift == 0) {
        for (u32 i = 0; i < n; ++i) {
            const u32 shown = left[i] & pixels[i];
            if constexpr (Cover)
                left[i] &= ~pixels[i];
            visible |= bits[i] & (0u - u32{shown != 0});
        }
        return visible;
    }
    const u32 back = 32 - shift;
    for (u32 i = 0; i < n; ++i) {
        const u32 first = pixels[i] << shift;
        const u32 second = pixels[i] >> back;
        const u32 shown = (left[i] & first) | (right[i] & second);
        if constexpr (Cover) {
            left[i] &= ~first;
            right[i] &= ~second;
        }
        visible |= bits[i] & (0u - u32{shown != 0});
    }
    return visible;
}

// The same for a tile whose 32 columns all cover (opaque) or all look
// through to what is under them (translucent): every row's pixels lie
// under the same pair of masks.
template <bool Cover>
u32 wholeRows(u32 w, u32 shift, u32 at, u32 from, u32 n)
{
    u32* left = bitmap[w] + at;
    u32* right = bitmap[w + 1] + at;
    const u32* bits = kRowBits.data() + from;
    u32 visible = 0;
    if (shift == 0) {
        for (u32 i = 0; i < n; ++i) {
            visible |= bits[i] & (0u - u32{left[i] != 0});
            if constexpr (Cover)
                left[i] = 0;
        }
        return visible;
    }
    const u32 first = ~0u << shift;
    const u32 second = ~0u >> (32 - shift);
    for (u32 i = 0; i < n; ++i) {
        const u32 shown = (left[i] & first) | (right[i] & second);
        if constexpr (Cover) {
            left[i] &= ~first;
            right[i] &= ~second;
        }
        visible |= bits[i] & (0u - u32{shown != 0});
    }
    return visible;
}

// The covering pixels of a transparent tile's 32 rows.
const u32* coverage(u16 word, u32 (&rows)[32])
{
    std::memcpy(rows, TileSet.code[word], sizeof rows);
    return rows;
}

// The bitmap's words that tiles of the view touch: from a tile at -31 to
// the word right of one at the view's right edge.
struct WordRange {
    u32 first, last;
};

bool anyUncovered(const WordRange& words)
{
    u32 any = 0;
    for (u32 w = words.first; w <= words.last; ++w)
        any |= summary[w];
    return any != 0;
}

void occludeStrip(i32 strip, const WordRange& words)
{
    const i32 width = ViewDrawWidth;
    const i32 rowsInView = std::min(32, ViewDrawHeight - 32 * strip);
    std::memcpy(bitmap[words.first], freshBitmap[words.first], (words.last - words.first + 1) * sizeof bitmap[0]);
    if (rowsInView < 32)
        for (u32 w = words.first; w <= words.last; ++w)
            std::fill(bitmap[w] + rowsInView, bitmap[w] + 32, 0u);
    std::memcpy(summary, templateRow, sizeof summary);

    for (int layer = 0; layer < kLayerCount; ++layer) {
        if (!LayerShown(layer))
            continue;
        // Opaque tiles of nearer layers hide the whole strip: the farther
        // layers keep no rows in it.
        if (!anyUncovered(words))
            return;
        // The strip shows the last t rows of grid row `strip` at its top and
        // the first 32 - t rows of the next grid row below them.
        const u32 skipped = static_cast<u32>(-LayerOffsetY[layer]);
        const u32 t = 32 - skipped;
        const auto& grid = LayerSectionGrid[layer];
        auto& masks = LayerRowMasks[layer];
        for (i32 c = 0; c < SectionColumns; ++c) {
            const i32 sectionX = LayerOffsetX[layer] + 128 * c;
            if (sectionX >= width)
                break;
            const u32 upperSection = grid[strip][c];
            const u32 lowerSection = skipped ? grid[strip + 1][c] : 0;
            if (!upperSection && !lowerSection)
                continue;
            for (int k = 0; k < 4; ++k) {
                const i32 x = sectionX + 32 * k;
                if (x >= width)
                    break;
                if (x <= -32)
                    continue;
                const u32 bit = static_cast<u32>(x + kLeft);
                const u32 w = bit >> 5;
                const u32 shift = bit & 31;
                if (readWindow(summary, w, shift) == 0)
                    continue;
                const u16 upper = SectionWord(upperSection, k);
                const u16 lower = SectionWord(lowerSection, k);
                const TileClass upperClass = ClassOf(upper);
                const TileClass lowerClass = ClassOf(lower);
                u32 rows[32];
                // Translucent tiles cover nothing; a row of one is drawn whole
                // wherever a pixel under the tile still shows, whatever its
                // own run list holds.
                if (upperClass == TileClass::Opaque)
                    masks[strip][c][k] |= wholeRows<true>(w, shift, 0, skipped, t);
                else if (upperClass == TileClass::Transparent)
                    masks[strip][c][k] |= coverRows<true>(w, shift, coverage(upper, rows) + skipped, 0, skipped, t);
                else if (upperClass == TileClass::Translucent)
                    masks[strip][c][k] |= wholeRows<false>(w, shift, 0, skipped, t);
                if (lowerClass == TileClass::Opaque)
                    masks[strip + 1][c][k] |= wholeRows<true>(w, shift, t, 0, 32 - t);
                else if (lowerClass == TileClass::Transparent)
                    masks[strip + 1][c][k] |= coverRows<true>(w, shift, coverage(lower, rows), t, 0, 32 - t);
                else if (lowerClass == TileClass::Translucent)
                    masks[strip + 1][c][k] |= wholeRows<false>(w, shift, t, 0, 32 - t);
                if (upperClass == TileClass::Opaque && (!skipped || lowerClass == TileClass::Opaque))
                    cover(summary, w, shift, ~0u);
            }
        }
    }
}

}  // namespace

void OccludeLayers()
{
    std::memset(LayerRowMasks, 0, sizeof LayerRowMasks);
    // The view's columns start on a word of the bitmap.
    static_assert(kLeft % 32 == 0);
    std::memset(templateRow, 0, sizeof templateRow);
    const u32 fullWords = static_cast<u32>(ViewDrawWidth) >> 5;
    std::fill_n(templateRow + kLeft / 32, fullWords, ~0u);
    if (ViewDrawWidth & 31)
        templateRow[kLeft / 32 + fullWords] = (1u << (ViewDrawWidth & 31)) - 1;
    for (u32 w = 0; w < kWords; ++w)
        std::fill_n(freshBitmap[w], 32, templateRow[w]);
    const WordRange words{(kLeft - 31) >> 5, static_cast<u32>((ViewDrawWidth - 1 + kLeft) >> 5) + 1};
    for (i32 strip = 0; 32 * strip < ViewDrawHeight; ++strip)
        occludeStrip(strip, words);
}
