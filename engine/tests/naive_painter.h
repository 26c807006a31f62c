// The painter's algorithm done naively: every visible tile of every shown
// layer, back to front, pixel by pixel, without occlusion. It is what the
// layer renderer must produce: the renderer's tests compare its frames with
// it, and its benchmark measures beside it.
#pragma once

#include "engine/layer_renderer.h"
#include "engine/level_data.h"
#include "engine/level_info.h"
#include "engine/little_endian.h"
#include "engine/palette.h"
#include "engine/tests/random_world.h"
#include "engine/tile_set.h"

namespace naive_painter {

// Rounds toward minus infinity where plain division rounds toward zero, so tiles left of or above
// the origin get their own numbers: floorDiv(-1, 32) is -1 and floorMod(-1, 4) is 3. b must be
// positive.
inline i64 floorDiv(i64 a, i64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline i64 floorMod(i64 a, i64 b) { return a - b * floorDiv(a, b); }

class Painter {
public:
    // pixels: the screen's top-left pixel; the view is rect on that screen.
    Painter(u8* pixels, i32 pitch, u32 bytesPerPixel, const ViewRect& rect, bool lowDetail)
        : pixels_(pixels), pitch_(pitch), bytesPerPixel_(bytesPerPixel), left_(rect.x0), top_(rect.y0),
          width_((rect.x1 - rect.x0) & ~1), height_((rect.y1 - rect.y0) & ~1), lowDetail_(lowDetail)
    {
    }

    void paint()
    {
        for (int layer = 7; layer >= 0; --layer)
            if (LayerPresent[layer] && (!lowDetail_ || layer == 2 || layer == 3 || layer == 7))
                paintLayer(layer);
    }

private:
    void paintLayer(int layer)
    {
        const i64 scrollX = LayerScrollX[layer] >> 16;
        const i64 scrollY = LayerScrollY[layer] >> 16;
        const i64 perRow = LayerSectionsPerRow[layer];
        const i64 rows = LayerHeight[layer];
        // The last tile is the one under the last visible pixel: with scrollY -5 and height 200,
        // rows -1 to 6 are visited.
        for (i64 ty = floorDiv(scrollY, 32); ty <= floorDiv(scrollY + height_ - 1, 32); ++ty)
            for (i64 tx = floorDiv(scrollX, 32); tx <= floorDiv(scrollX + width_ - 1, 32); ++tx) {
                // A layer's row is stored in sections of four tiles, so tile 6 is the third tile
                // of column 1.
                i64 column = floorDiv(tx, 4);
                i64 row = ty;
                if (LayerWrapX[layer])
                    column = floorMod(column, perRow);
                if (LayerWrapY[layer])
                    row = floorMod(row, rows);
                if (column < 0 || column >= perRow || row < 0 || row >= rows)
                    continue;
                const u16 section = LayerRows[layer][row][column];
                // Section 0 and word 0 both mean that nothing is drawn.
                const u16 word = section ? TileSections[4 * section + floorMod(tx, 4)] : 0;
                if (word)
                    paintTile(word, static_cast<i32>(32 * tx - scrollX), static_cast<i32>(32 * ty - scrollY));
            }
    }

    void paintTile(u16 word, i32 x, i32 y)
    {
        const u8* data = TileSet.data[word];
        const bool translucent = LevelInfoBlock.tileTypes()[word & 0xFFF] == random_world::kTranslucent;
        const u8* list = TileSet.code[word] + 128;
        // The list moves on in the loop header, so a row that is copied whole or ends early still
        // leaves it at the next row's count.
        for (i32 r = 0; r < 32; list += 1 + 2 * list[0], ++r) {
            // A flagged tile is copied whole, index 0 included, but a translucent one always goes
            // through its runs.
            if (TileSet.flags[word] && !translucent) {
                for (i32 k = 0; k < 32; ++k)
                    put(x + k, y + r, data[32 * r + k], false);
                continue;
            }
            i32 at = 0;
            // Each pair is a gap and a run length, and a zero run ends the row. The bytes 2, 4, 3,
            // 5, 2 draw pixels 4 to 6 and 12 to 13.
            for (u32 pair = 0; pair < list[0] && list[2 + 2 * pair]; ++pair) {
                at += list[1 + 2 * pair];
                for (i32 n = 0; n < list[2 + 2 * pair]; ++n, ++at)
                    put(x + at, y + r, data[32 * r + at], translucent);
            }
        }
    }

    void put(i32 x, i32 y, u8 index, bool blend)
    {
        // Tiles may start outside the view, so clipping is done here for each pixel.
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        u8* p = pixels_ + ptrdiff_t(top_ + y) * pitch_ + ptrdiff_t(left_ + x) * bytesPerPixel_;
        if (bytesPerPixel_ == 1) {
            *p = blend ? BlendTable[index][*p] : index;
            return;
        }
        u16 d = loadU16(p);
        // The mask drops the bits that the shift moves into a neighbouring channel, leaving a
        // quarter of each.
        storeU16(p, blend ? static_cast<u16>(DarkPixelTable[index] + ((d >> 2) & QuarterMask)) : SolidPixelTable16[index]);
    }

    u8* pixels_;
    i32 pitch_;
    u32 bytesPerPixel_;
    // Width and height are rounded down to even, so a view 321 wide is painted 320 wide.
    i32 left_, top_, width_, height_;
    bool lowDetail_;
};

}  // namespace naive_painter
