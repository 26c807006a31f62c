// The tile layer renderer's state that the level loader resets.
#pragma once

#include "platform/types.h"

// Section numbers under the view per layer, row and column.
extern u32 LayerSectionGrid[8][32][8];
// Scroll position of each layer, 16.16 pixels.
extern i32 LayerScrollX[8];
extern i32 LayerScrollY[8];

// Forgets the 16-bit tile copies (after a tile-set load or a mode change).
void ClearTileWorkTable();

// A view's rectangle on the screen, in pixels: x0, y0 inclusive, x1, y1 exclusive.
struct ViewRect {
    i32 x0, y0, x1, y1;
};
// Scrolls every layer in proportion to its speed from the playfield camera (16.16).
void SetLayerScroll(i32 cameraX, i32 cameraY);
// Draws the tile layers of a view back to front, each followed by its queued sprites.
void DrawLayers(i32 view, const ViewRect& rect);
