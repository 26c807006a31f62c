// The sprite draw queue and its cache of shaded sprites.
#pragma once

// Empties the shaded-sprite cache (its images point into the level's frames).
void FreeShadedSprites();
