// The floor under the player: its depth below a point and whether it slopes.
#pragma once

#include "platform/types.h"

constexpr i32 kFloorScanRows = 100;

// Rows from y down to the first row of the 40-pixel span at x that holds a
// solid pixel (filtered tiles clear): 0 to rows - 1, or rows when none
// (pixels).
i32 FloorDepth(i32 x, i32 y, i32 rows = kFloorScanRows);
// The depth under the player differs from the depth 40 pixels ahead in his
// direction of motion; false while he rides an object or shows no frame.
bool IsPlayerOnSlope();
