// Palettes and the colour tables derived from them.
#pragma once

#include "platform/types.h"

// The palette of the loaded tile set: 256 entries of {R, G, B, unused}.
extern u8 CurrentPalette[1024];
// 16-bit copies of tiles by tile word, made on demand; null when not made.
extern u16* TileCopies16[8192];

// Both run after every tile-set load.
void BuildTrueColourTiles();
void BuildPaletteTables();
