// The light map: one light level per 8x8-pixel corner of a view (64 leaves
// a pixel as it is, lower darkens, higher brightens), built every frame from
// the ambient level and the lights of the player and the objects, smoothed,
// and applied to the view by interpolating between the corners.
#pragma once

#include "platform/types.h"

enum : i32 { LIGHT_MAP_COLUMNS = 128, LIGHT_MAP_ROWS = 70 };
extern u8 LightMap[LIGHT_MAP_ROWS][LIGHT_MAP_COLUMNS];

// The part of the map a view uses: cell (column i, row j) is the light at
// view pixel (8 (i - 2), 8 (j - 2)).
struct LightWindow {
    i32 firstRow, firstColumn;
    i32 lastRow, lastColumn;  // indices inside the window
    u8& cell(i32 column, i32 row) const { return LightMap[firstRow + row][firstColumn + column]; }
};
// Selects the window of a view of the current size (vidGameWidth x
// vidGameHeight) whose drawing origin is at (left, top) on the screen.
void SelectLightWindow(i32 left, i32 top);
const LightWindow& CurrentLightWindow();

// Per-pixel ordered noise of the 16-bit lighting: three 10-bit fields.
extern u32 NoiseTable555[64];
extern u32 NoiseTable565[64];
void BuildNoiseTable();

// The adders work on cells of the current window and skip cells outside it;
// every cell they write stays within 0..127.
void AddLightCircle(i32 cx, i32 cy, i32 radius, i32 level);
void AddLightCircleClamped(i32 cx, i32 cy, i32 radius, i32 amount);
void AddLightRing(i32 cx, i32 cy, i32 radius, i32 amount);
void FlickerLightSpan(i32 firstColumn, i32 row, i32 lastColumn, i32 floor);
void FlickerLightCircle(i32 cx, i32 cy, i32 radius, i32 unused, i32 floor);
void AddWorldLight(i32 view, i32 x, i32 y, i32 amount);
void AddPlayerLight(i32 view, i32 x, i32 y, i32 level);
void BlackOutLightCircle(i32 size);
void SetAmbientLight(i32 level);

// Builds the light of one view and applies it to the locked back buffer.
void DrawLightMap(i32 view);
// Re-colours the locked back buffer (vidGameWidth x vidGameHeight) from the
// current window, a block of 8x8 pixels at a time (engine/light_blocks.h).
void ApplyLightMap();
