// Rotated and scaled sprites: draw type 3 of the sprite queue.
#pragma once

#include "platform/types.h"

// Draws the queued type-3 entry with this index.
void DrawRotatedSprite(i32 entryIndex);

// 65536 x sin(2 pi k / 1024), truncated toward zero; a full turn is 1024 steps.
extern const i32 SineTable[1024];
