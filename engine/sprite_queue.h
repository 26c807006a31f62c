// The sprite draw queue and its cache of shaded sprites.
#pragma once

#include "platform/types.h"

// Empties the shaded-sprite cache (its images point into the level's frames).
void FreeShadedSprites();

// Empties the queue; the game tick does it before each tick that is drawn.
void ResetSpriteQueue();
// Queues the current frame of the object in the slot on the playfield layer.
void DrawObject(i32 slot);
// Fills the locked back buffer's game area with the byte value.
void FillBackBuffer(u8 value);
