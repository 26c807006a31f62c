// The sprite draw queue and its cache of shaded sprites.
#pragma once

#include "platform/types.h"

// Empties the shaded-sprite cache (its images point into the level's frames).
void FreeShadedSprites();

// Draws the sprites queued for a layer of a view (after the playfield layer
// also the particles).
void DrawSpriteQueue(i32 layer, i32 view);
