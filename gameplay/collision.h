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
// Frame 0, 15 pixels up, then down onto the ground as above; the bottom
// edge when the object starts at or below it.
i32 DropToGround(i32 slot);

// 1 when the point lies within 960 pixels across and 800 up or down of the
// local player while he takes part and has a player number, else 0.
i32 IsNearCamera(i32 x, i32 y);
// Clears the player's stand-on link to the object.
void ReleaseStandOnObject(i32 slot);
// Clears every link between the player and the object, and stops the object.
void DetachObjectFromPlayer(i32 slot);

// The states of a box that the box steps set: resting, smashed (by a blow
// or by striking the ground or a ceiling hard), falling, and pushed (with a
// draw mode, which the box counts down before it rests again).
enum : u8 {
    BOX_RESTING = 1,
    BOX_SMASHED = 16,
    BOX_FALLING = 19,
    BOX_PUSHED = 23,
};

// Keeps a box's new position (16.16) out of walls and other boxes, and sets
// its state: falling over nothing, else pushed with a draw mode or resting.
void SeparateBoxes(i32 slot, i32* x, i32* y);
// Moves a box 0.375 pixel in the direction when nothing blocks it; the
// distance moved (16.16).
i32 PushBoxSideways(i32 slot, i32 direction);

// The boxes' broad phase over the object loop: from BeginBoxGrid to
// EndBoxGrid the box queries above look only at the boxes in the grid cells
// they can reach. The loop files each object again after its step and the
// table each object it creates; outside the loop the queries look at every
// object.
void BeginBoxGrid();
void RefileBox(i32 slot);
void EndBoxGrid();
