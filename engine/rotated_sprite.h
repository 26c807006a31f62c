// Rotated and scaled sprites: draw type 3 of the sprite queue.
#pragma once

#include "platform/types.h"

// Draws the queued type-3 entry with this index.
void DrawRotatedSprite(i32 entryIndex);
