// Placeholder until the sprite draw queue lands: nothing is cached.
#include "engine/sprite_queue.h"

void FreeShadedSprites() {}
void ResetSpriteQueue() {}
void DrawObject(i32) {}
void FillBackBuffer(u8) {}
