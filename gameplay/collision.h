// Collision queries over the playfield layer's tile masks and the objects'
// sprite masks. Positions are 16.16 pixels unless a query says pixels.
#pragma once

#include "platform/types.h"

class GameObject;

// The event kind at the last non-empty tile that a query looked at.
extern i32 LastProbedEventKind;

// 1 solid, 0 clear, -2 outside the level.
i32 IsSolidAt(i32 x, i32 y);
// 1 when any of the pixels x to x + n of row y is solid, else 0 (pixels).
i32 IsSolidRowSpan(i32 x, i32 n, i32 y);
// The same, with the tiles of the event kinds 3, 4, 7 and 15 clear.
i32 IsSolidRowSpanFiltered(i32 x, i32 n, i32 y);
// Pixels from y down to the first solid pixel of column x, plus 1; n + 1
// when y to y + n are clear; 0 when the column is outside the level. Rows
// outside the level are clear (pixels).
i32 IsSolidColumnSpan(i32 x, i32 y, i32 n);
// Opaque pixels that the two objects' current frames share, counted up to 8.
i32 ObjectsOverlap(const GameObject& a, const GameObject& b);
// 1 when -320 px <= x < LevelRightEdge + 320 px and -200 px <= y <
// LevelBottomEdge + 200 px, else 0.
i32 IsInsideLevelBounds(i32 x, i32 y);
// Moves the object down, one pixel at a time, until the row below its frame
// is solid or it reaches the level's bottom edge: the last non-zero probe (1
// ground, -2 outside), or the final y at the bottom edge.
i32 DropObjectToFloor(i32 slot);
