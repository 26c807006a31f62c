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
