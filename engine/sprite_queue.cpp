// Placeholder until the sprite draw queue lands: nothing is cached or drawn.
#include "engine/sprite_queue.h"

void FreeShadedSprites() {}
void DrawSpriteQueue(i32, i32) {}
