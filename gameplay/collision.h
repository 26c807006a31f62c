// Collision queries over the playfield layer's tile masks and the objects'
// sprite masks. Positions are 16.16 pixels unless a query says pixels.
#pragma once

#include "platform/types.h"

// 1 when -320 px <= x < LevelRightEdge + 320 px and -200 px <= y <
// LevelBottomEdge + 200 px, else 0.
i32 IsInsideLevelBounds(i32 x, i32 y);
