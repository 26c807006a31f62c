// What the level's event cells do to the player as he moves, and the path
// mover that carries him along lines and circles.
#pragma once

#include "platform/types.h"

struct PlayerPath {
    // Starts a path from the four event cells around the player.
    static void Start(i32 slot, i32 flag);
    // One tick along the path, in place of the state machine.
    static void Step();
};

// The player's collision box at a position, in whole pixels.
struct PlayerBox {
    i32 left = 0;
    i32 top = 0;
    i32 width = 0;
    i32 height = 0;
};

// Before the move: the wind, push, spring and bouncer cells change this
// tick's move (16.16) and the vertical speed.
void ApplyEventPushes(i32 player, i32& dx, i32& dy);
// After the collision: the hazard and slide cells at the box's corners.
void CheckCornerEvents(i32 player, const PlayerBox& box);
// At the end of the move: the cell of this event kind under the position
// (exits, no-return line, light switch, death zone, signs, teleporters).
void OnPositionEvent(i32 player, u32 kind);
