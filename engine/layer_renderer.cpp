// Layer scroll, the gathering of the sections under a view, and the choice
// between the software drawers and the tile cache.
#include "engine/layer_renderer.h"

#include "engine/display.h"
#include "engine/layer_renderer_internal.h"
#include "engine/palette.h"
#include "engine/tile_cache.h"
#include "platform/memory.h"
#include "platform/video.h"

#include <algorithm>
#include <cstring>

u32 LayerSectionGrid[8][kGridRows][kGridColumns];
u32 LayerRowMasks[8][kGridRows][kGridColumns][4];
i32 LayerScrollX[8];
i32 LayerScrollY[8];
i32 LayerOffsetX[8];
i32 LayerOffsetY[8];
i32 ViewLeft, ViewTop, ViewDrawWidth, ViewDrawHeight;
i32 SectionColumns;
i32 SectionRows;

namespace layer_renderer {
FrameSwitches Switches;
}

using namespace layer_renderer;

namespace {

bool workTableClearedBefore = false;

i32 scaledScroll(i32 camera, i32 speed, i32 playfieldSpeed)
{
    if (playfieldSpeed == 0)
        return 0;
    double scroll = static_cast<double>(camera) * speed / playfieldSpeed;
    return static_cast<i32>(std::clamp(scroll, -2147483648.0, 2147483647.0));
}

// A map coordinate brought into 0..size-1 for a repeating layer.
i64 wrapped(i64 value, u32 size) { return ((value % size) + size) % size; }

void gatherLayer(int layer)
{
    const i32 pixelX = LayerScrollX[layer] >> 16;
    const i32 pixelY = LayerScrollY[layer] >> 16;
    // Floor modulo: the offsets stay in -127..0 and -31..0 for negative scrolls too.
    LayerOffsetX[layer] = -(pixelX & 127);
    LayerOffsetY[layer] = -(pixelY & 31);
    auto& grid = LayerSectionGrid[layer];
    if (!LayerShown(layer)) {
        std::memset(grid, 0, sizeof grid);
        return;
    }
    const u32 height = LayerHeight[layer];
    const u32 perRow = LayerSectionsPerRow[layer];
    const u16* const* rows = LayerRows[layer];
    i64 row = LayerScrollY[layer] >> 21;
    i64 firstColumn = LayerScrollX[layer] >> 23;
    if (LayerWrapY[layer])
        row = wrapped(row, height);
    if (LayerWrapX[layer])
        firstColumn = wrapped(firstColumn, perRow);
    for (i32 r = 0; r <= SectionRows; ++r) {
        i64 column = firstColumn;
        for (i32 c = 0; c < SectionColumns; ++c) {
            const bool inside = row >= 0 && row < height && column >= 0 && column < perRow;
            grid[r][c] = inside ? rows[row][column] : 0;
            if (++column == perRow && LayerWrapX[layer])
                column = 0;
        }
        for (i32 c = SectionColumns; c < kGridColumns; ++c)
            grid[r][c] = 0;
        if (++row == height && LayerWrapY[layer])
            row = 0;
    }
}

bool hardwarePath()
{
    return HardwareAvailable && displayHooks.hardwareAcceleration() && vidRequestedMode.access == VAM_DIRECT;
}

}  // namespace

void SetLayerScroll(i32 cameraX, i32 cameraY)
{
    for (int layer = 0; layer < kLayerCount; ++layer) {
        LayerScrollX[layer] = scaledScroll(cameraX, LayerSpeedX[layer], LayerSpeedX[kPlayfieldLayer]);
        LayerScrollY[layer] = scaledScroll(cameraY, LayerSpeedY[layer], LayerSpeedY[kPlayfieldLayer]);
    }
}

void DrawLayers(i32 view, const ViewRect& rect)
{
    // The drawn area stays inside the screen and inside the gathered grid.
    // The rectangle is in screen pixels: it is held to the whole frame, not to
    // the view that RenderViewport narrowed the screen globals to.
    const u32 frameWidth = FrameWidth ? FrameWidth : vidGameWidth;
    const u32 frameHeight = FrameHeight ? FrameHeight : vidGameHeight;
    const i32 screenWidth = static_cast<i32>(std::min<u32>(frameWidth, kMaxViewWidth));
    const i32 screenHeight = static_cast<i32>(std::min<u32>(frameHeight, kMaxViewHeight));
    const i32 x0 = std::clamp(rect.x0, 0, screenWidth);
    const i32 y0 = std::clamp(rect.y0, 0, screenHeight);
    const i32 x1 = std::clamp(rect.x1, x0, screenWidth);
    const i32 y1 = std::clamp(rect.y1, y0, screenHeight);
    ViewLeft = x0;
    ViewTop = y0;
    ViewDrawWidth = (x1 - x0) & ~1;
    ViewDrawHeight = (y1 - y0) & ~1;
    SectionColumns = std::min((ViewDrawWidth + 255) >> 7, kGridColumns);
    SectionRows = std::min((ViewDrawHeight + 63) >> 5, kGridRows - 1);

    const bool hardware = hardwarePath();
    Switches.translucency = !displayHooks.hardwareAcceleration();
    Switches.lowDetail = displayHooks.lowDetail();
    for (int layer = 0; layer < kLayerCount; ++layer)
        gatherLayer(layer);
    OccludeLayers();

    if (hardware) {
        VidSurface* back = vidGetSurface(VID_FLIP_CHAIN, 1);
        if (!TileCacheActive())
            CreateTileCache();
        DrawLayersCached(back, view);
        return;
    }
    ReleaseTileCache();
    // The buffer BeginFrame locked, whatever the viewport code did to vidPixels.
    if (!FramePixels)
        return;
    if (vidBitsPerPixel == 16)
        DrawLayers16(FramePixels, FramePitch, view);
    else
        DrawLayers8(FramePixels, FramePitch, view);
}

void ClearTileWorkTable()
{
    std::memset(TileCopies16, 0, sizeof TileCopies16);
    ClearDarkTileCopies();
    if (workTableClearedBefore)
        memPoolFreeAll(3);
    workTableClearedBefore = true;
}
