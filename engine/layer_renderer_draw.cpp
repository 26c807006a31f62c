// The software layer drawers at 8 and 16 bits: every gathered tile that the
// occlusion pass left visible, clipped to the view, then the layer's sprites.
#include "engine/layer_renderer_internal.h"
#include "engine/palette.h"
#include "engine/sprite_queue.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace layer_renderer;

namespace {

// Rows or columns first..end-1 of a tile.
struct Span {
    i32 first, end;
};

// Each depth's tile pixels, plain and as translucent tiles blend them.
struct Pixels8 {
    using Pixel = u8;
    static const u8* source(u16 word) { return TileSet.data[word]; }
    static const u8* blendSource(u16 word) { return TileSet.data[word]; }
};

struct Pixels16 {
    using Pixel = u16;
    static const u16* source(u16 word)
    {
        const u16* copy = TileCopies16[word];
        return copy ? copy : ConvertTileTo16(word);
    }
    static const u16* blendSource(u16 word) { return DarkTileCopy16(word); }
};

// The view's back buffer; positions are relative to the view's top left.
struct Target {
    u8* pixels;
    i32 pitch;

    template <class Pixel>
    Pixel* at(i32 x, i32 y) const
    {
        const ptrdiff_t offset = ptrdiff_t(ViewTop + y) * pitch + ptrdiff_t(ViewLeft + x) * ptrdiff_t(sizeof(Pixel));
        return reinterpret_cast<Pixel*>(pixels + offset);
    }
};

constexpr bool rowVisible(u32 mask, i32 r) { return mask & (0x80000000u >> r); }

template <class Pixel>
Pixel* nextRow(Pixel* row, i32 pitch)
{
    return reinterpret_cast<Pixel*>(reinterpret_cast<u8*>(row) + pitch);
}

// An opaque tile of a band of 32 rows, from its first drawn column.
template <class Pixel>
struct OpaqueTile {
    const Pixel* source;
    i32 x;
    i32 columns;
    u32 mask;
};

// A row of all 32 columns, the common case, in fixed 16-byte steps: a plain
// copy of that size beside the copy of a part row would be merged with it
// into one call of a size given at run time.
template <class Pixel>
inline void copyWholeRow(Pixel* out, const Pixel* source)
{
#ifdef __SSE2__
    for (size_t at = 0; at < 32 * sizeof(Pixel); at += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(reinterpret_cast<u8*>(out) + at),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(reinterpret_cast<const u8*>(source) + at)));
#else
    std::memcpy(out, source, 32 * sizeof(Pixel));
#endif
}

// The opaque tiles of a band, which hold most of a view's pixels, are
// copied a pixel row at a time across the band: the back buffer is then
// written in the order of its memory, where a tile at a time would write 32
// rows apart, and each row of the view is fetched for writing a few rows
// ahead of the copies. Between frames the game sleeps, and little of the
// back buffer is still in the cache when the next frame is drawn. The tiles
// of a layer never overlap, so the order changes no pixel.
template <class Pixel>
void drawOpaqueBand(const Target& target, i32 y, Span rows, const OpaqueTile<Pixel>* tiles, i32 count)
{
    if (count == 0)
        return;
    constexpr i32 kRowsAhead = 4;
    const i32 rowBytes = ViewDrawWidth * i32(sizeof(Pixel));
    for (i32 r = rows.first; r < rows.end; ++r) {
        Pixel* row = target.at<Pixel>(0, y + r);
        if (y + r + kRowsAhead < ViewDrawHeight) {
            const u8* ahead = reinterpret_cast<const u8*>(row) + kRowsAhead * ptrdiff_t(target.pitch);
            for (i32 at = 0; at < rowBytes; at += 64)
                __builtin_prefetch(ahead + at, 1);
        }
        for (i32 t = 0; t < count; ++t) {
            const OpaqueTile<Pixel>& tile = tiles[t];
            if (!rowVisible(tile.mask, r))
                continue;
            if (tile.columns == 32)
                copyWholeRow(row + tile.x, tile.source + 32 * r);
            else
                std::memcpy(row + tile.x, tile.source + 32 * r, size_t(tile.columns) * sizeof(Pixel));
        }
    }
}

#ifdef __SSE2__
// Eight blended pixels: the drawn and the background bytes interleaved make
// the eight table offsets (drawn x 256 + background) in one step.
inline u64 blendEight(const u8* table, const u8* drawn, u64 background)
{
    const __m128i top = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(drawn));
    const __m128i at = _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(background)), top);
    return u64{table[_mm_extract_epi16(at, 0)]} | u64{table[_mm_extract_epi16(at, 1)]} << 8 |
           u64{table[_mm_extract_epi16(at, 2)]} << 16 | u64{table[_mm_extract_epi16(at, 3)]} << 24 |
           u64{table[_mm_extract_epi16(at, 4)]} << 32 | u64{table[_mm_extract_epi16(at, 5)]} << 40 |
           u64{table[_mm_extract_epi16(at, 6)]} << 48 | u64{table[_mm_extract_epi16(at, 7)]} << 56;
}
#endif

// Blends n pixels of a tile row over the background.
inline void blendRun(u8* out, const u8* drawn, i32 n)
{
    const u8* table = &BlendTable[0][0];
#ifdef __SSE2__
    // Eight at a time, each eight going out in one store (little-endian:
    // out[0] is the low byte). A run that does not end on a whole eight
    // ends with the last eight pixels of the run blended again from the
    // background they had, which gives the same bytes where they overlap.
    if (n >= 8) {
        u64 lastBackground;
        std::memcpy(&lastBackground, out + n - 8, 8);
        i32 k = 0;
        for (; k + 8 <= n; k += 8) {
            u64 background;
            std::memcpy(&background, out + k, 8);
            const u64 blended = blendEight(table, drawn + k, background);
            std::memcpy(out + k, &blended, 8);
        }
        if (k < n) {
            const u64 blended = blendEight(table, drawn + n - 8, lastBackground);
            std::memcpy(out + n - 8, &blended, 8);
        }
        return;
    }
#endif
    for (i32 k = 0; k < n; ++k)
        out[k] = table[drawn[k] << 8 | out[k]];
}

// Three quarters of the tile (its darkened copy) over one quarter of the
// background.
inline void blendRun(u16* out, const u16* dark, i32 n)
{
    const u16 quarter = static_cast<u16>(QuarterMask);
    i32 k = 0;
#ifdef __SSE2__
    // Eight pixels in each 16-byte step.
    const __m128i quarters = _mm_set1_epi16(static_cast<i16>(quarter));
    for (; k + 8 <= n; k += 8) {
        const __m128i background = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + k));
        const __m128i drawn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k),
                         _mm_add_epi16(drawn, _mm_and_si128(_mm_srli_epi16(background, 2), quarters)));
    }
#endif
    for (; k < n; ++k)
        out[k] = static_cast<u16>(dark[k] + ((out[k] >> 2) & quarter));
}

// Draws one tile row's runs, cut to the drawn columns; a run of 0 ends the
// row. Pixel k of the tile row is row[k - columns.first].
template <class Depth, bool Blended>
void drawRowRuns(typename Depth::Pixel* row, const typename Depth::Pixel* source, const u8* list, Span columns)
{
    using Pixel = typename Depth::Pixel;
    i32 at = 0;
    for (u32 pair = 0, pairs = list[0]; pair < pairs && at < columns.end; ++pair) {
        const u8 run = list[2 + 2 * pair];
        if (run == 0)
            break;
        at += list[1 + 2 * pair];
        const i32 first = std::max(at, columns.first);
        const i32 end = std::min(at + run, columns.end);
        at += run;
        if (first >= end)
            continue;
        if constexpr (Blended)
            blendRun(row + (first - columns.first), source + first, end - first);
        else
            std::memcpy(row + (first - columns.first), source + first, size_t(end - first) * sizeof(Pixel));
    }
}

// The rows of whole-width translucent tiles blended at 8 bits during one
// DrawLayers8 call: a tile row blended over the same 32 background bytes as
// before gives the same 32 bytes again, and a layer of translucent tiles
// over a repeating background (the sea over a far sea, a window over a
// wall) meets the same background in every tile of a row. Entries hold the
// background a row was blended over and what it became; they live for one
// call, while the tiles' pixels and the blend table stay as they are.
class BlendedRowMemo {
    struct Row {
        u8 background[32];
        u8 blended[32];
    };

public:
    struct Slot {
        u32 call = 0;
        u16 word = 0;
        u32 rows = 0;  // bit r: row r holds an entry
        Row row[32];
    };
    static constexpr u32 kSlots = 8;

    // Forgets every row: the next call may see other tiles and tables.
    void forget() { ++call_; }

    // The entries of a tile word.
    Slot& slotOf(u16 word)
    {
        Slot& slot = slots_[word % kSlots];
        if (slot.call != call_ || slot.word != word) {
            slot.call = call_;
            slot.word = word;
            slot.rows = 0;
        }
        return slot;
    }

    // Blends row r of the slot's tile, 32 pixels, or copies what it became
    // over the same background before.
    static void blend(Slot& slot, i32 r, u8* out, const u8* source, const u8* list)
    {
        Row& memo = slot.row[r];
        const u32 bit = 1u << r;
        if ((slot.rows & bit) && same32(memo.background, out)) {
            std::memcpy(out, memo.blended, 32);
            return;
        }
        std::memcpy(memo.background, out, 32);
        drawRowRuns<Pixels8, true>(out, source, list, Span{0, 32});
        std::memcpy(memo.blended, out, 32);
        slot.rows |= bit;
    }

private:
    static bool same32(const u8* a, const u8* b)
    {
#ifdef __SSE2__
        auto load = [](const u8* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
        const __m128i equal = _mm_and_si128(_mm_cmpeq_epi8(load(a), load(b)), _mm_cmpeq_epi8(load(a + 16), load(b + 16)));
        return _mm_movemask_epi8(equal) == 0xFFFF;
#else
        return std::memcmp(a, b, 32) == 0;
#endif
    }

    u32 call_ = 1;
    Slot slots_[kSlots];
};

BlendedRowMemo blendedRows;

// Transparent and translucent tiles: each row follows its run list, cut to
// the drawn columns.
template <class Depth, bool Blended>
void drawRuns(const Target& target, i32 x, i32 y, u16 word, u32 mask, Span rows, Span columns)
{
    using Pixel = typename Depth::Pixel;
    const Pixel* source = Blended ? Depth::blendSource(word) : Depth::source(word);
    const u8* list = TileSet.code[word] + kRunListsAt;
    for (i32 r = 0; r < rows.first; ++r)
        list += 1 + 2 * list[0];
    Pixel* row = target.at<Pixel>(x + columns.first, y + rows.first);
    if constexpr (Blended && sizeof(Pixel) == 1) {
        if (columns.first == 0 && columns.end == 32) {
            BlendedRowMemo::Slot& slot = blendedRows.slotOf(word);
            for (i32 r = rows.first; r < rows.end; list += 1 + 2 * list[0], ++r, row = nextRow(row, target.pitch))
                if (rowVisible(mask, r))
                    BlendedRowMemo::blend(slot, r, row, source + 32 * r, list);
            return;
        }
    }
    for (i32 r = rows.first; r < rows.end; list += 1 + 2 * list[0], ++r, row = nextRow(row, target.pitch))
        if (rowVisible(mask, r))
            drawRowRuns<Depth, Blended>(row, source + 32 * r, list, columns);
}

// A layer's tiles in bands of 32 rows: the transparent and translucent ones
// a tile at a time, then the opaque ones across the band.
template <class Depth>
void drawLayerTiles(const Target& target, int layer)
{
    using Pixel = typename Depth::Pixel;
    const i32 width = ViewDrawWidth;
    const i32 height = ViewDrawHeight;
    const auto& grid = LayerSectionGrid[layer];
    const auto& masks = LayerRowMasks[layer];
    OpaqueTile<Pixel> opaque[4 * kGridColumns];
    for (i32 g = 0; g <= SectionRows; ++g) {
        const i32 y = LayerOffsetY[layer] + 32 * g;
        if (y >= height)
            break;
        const Span rows{std::max(0, -y), std::min(32, height - y)};
        i32 opaqueCount = 0;
        for (i32 c = 0; c < SectionColumns; ++c) {
            const i32 sectionX = LayerOffsetX[layer] + 128 * c;
            if (sectionX >= width)
                break;
            const u32 section = grid[g][c];
            if (!section)
                continue;
            for (int k = 0; k < 4; ++k) {
                const i32 x = sectionX + 32 * k;
                if (x >= width)
                    break;
                const u16 word = SectionWord(section, k);
                const u32 mask = masks[g][c][k];
                if (x <= -32 || !word || !mask)
                    continue;
                const Span columns{std::max(0, -x), std::min(32, width - x)};
                switch (ClassOf(word)) {
                case TileClass::Opaque:
                    opaque[opaqueCount++] = {Depth::source(word) + columns.first, x + columns.first,
                                             columns.end - columns.first, mask};
                    break;
                case TileClass::Transparent: drawRuns<Depth, false>(target, x, y, word, mask, rows, columns); break;
                case TileClass::Translucent: drawRuns<Depth, true>(target, x, y, word, mask, rows, columns); break;
                case TileClass::Empty: break;
                }
            }
        }
        drawOpaqueBand(target, y, rows, opaque, opaqueCount);
    }
}

template <class Depth>
void drawLayers(u8* pixels, i32 pitch, i32 view)
{
    const Target target{pixels, pitch};
    for (int layer = kLayerCount - 1; layer >= 0; --layer) {
        if (!LayerPresent[layer])
            continue;
        if (LayerShown(layer))
            drawLayerTiles<Depth>(target, layer);
        DrawSpriteQueue(layer, view);
    }
}

}  // namespace

namespace layer_renderer {

void DrawLayers8(u8* pixels, i32 pitch, i32 view)
{
    blendedRows.forget();
    drawLayers<Pixels8>(pixels, pitch, view);
}
void DrawLayers16(u8* pixels, i32 pitch, i32 view) { drawLayers<Pixels16>(pixels, pitch, view); }

}  // namespace layer_renderer
