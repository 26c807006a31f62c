// The tile layer renderer: the level's eight layers drawn into one view,
// back to front, with parallax scrolling, optional repetition and the
// sprites queued for each layer right after it. An occlusion pass first
// finds, for every tile under the view, which of its rows a nearer layer
// leaves visible, so that hidden tiles and rows cost no pixel work.
#pragma once

#include "platform/types.h"

constexpr int kGridRows = 32;     // tile rows gathered under a view
constexpr int kGridColumns = 8;   // section columns (128 pixels) under a view
constexpr i32 kMaxViewWidth = 768;
constexpr i32 kMaxViewHeight = 960;

// Section numbers under the view per layer, row and column; 0 = nothing.
extern u32 LayerSectionGrid[8][kGridRows][kGridColumns];
// Per tile of a section the rows to draw: bit 31 - r set = tile row r.
extern u32 LayerRowMasks[8][kGridRows][kGridColumns][4];
// Scroll position of each layer, 16.16 pixels.
extern i32 LayerScrollX[8];
extern i32 LayerScrollY[8];
// Where the first gathered section column (-127..0) and tile row (-31..0)
// of each layer start, relative to the view.
extern i32 LayerOffsetX[8];
extern i32 LayerOffsetY[8];
// The drawn area of the last DrawLayers call.
extern i32 ViewLeft, ViewTop, ViewDrawWidth, ViewDrawHeight;
extern i32 SectionColumns;  // gathered section columns
extern i32 SectionRows;     // SectionRows + 1 tile rows are gathered

// A view on the screen: from (x0, y0) up to, not including, (x1, y1).
struct ViewRect {
    i32 x0, y0, x1, y1;
};

// Scroll of every layer for a camera on the playfield (16.16 pixels): in
// proportion to the layer's speed against the playfield's.
void SetLayerScroll(i32 cameraX, i32 cameraY);

// Gathers the sections under the view, runs the occlusion pass and draws
// layers 7 to 0 of the view into the frame's back buffer, each followed by
// its queued sprites. The rectangle is clipped to the screen.
void DrawLayers(i32 view, const ViewRect& rect);

// Fills LayerRowMasks from the gathered grid.
void OccludeLayers();

// Forgets the 16-bit tile copies (after a tile-set load or a mode change)
// and, after the first call of the run, releases their memory.
void ClearTileWorkTable();

