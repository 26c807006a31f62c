// The scrolling of the player's view: it leads the player in his direction
// of motion, follows him with smoothing, shakes on request and stays inside
// the level and right of the no-return line.
#pragma once

#include "platform/types.h"

// One camera step for the local player's view (player 0).
void UpdateCamera(i32 player);
