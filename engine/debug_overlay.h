// The developer overlay: frame rate, the player's movement state, queue and
// object counts and the keys held, in a seven-segment font.
#pragma once

#include "platform/types.h"

// The player and object values the overlay shows.
struct DebugOverlayState {
    i32 ceilingFree, airborne, leftFree, rightFree, hanging, energy;
    i32 x, speedX, accelX;  // 16.16
    i32 y, speedY, accelY;
    i32 actionGate, jumpTicks, state;
    u32 activeObjects;  // slots with an AI function
};

// 5 x 7 cells, 6 pixels apart; a cell that would cross the right or bottom
// edge is left out. The colour byte at 8 bits, white at 16.
void DrawDebugText(i32 x, i32 y, const char* text, u8 colour);
void DrawDebugOverlay(const DebugOverlayState& s);
