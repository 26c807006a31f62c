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
