// The caption's image strip of the tile set's marked tiles.
#pragma once

#include "platform/types.h"

#include <vector>

// The tiles whose type is 4 or more, in tile order, side by side in one
// image 32 rows high, each pixel 0x00RRGGBB from the tile set's palette;
// empty when there are none.
std::vector<u32> CaptionTileStrip();
