// Placeholder until rotated sprites land: type-3 entries draw nothing.
#include "engine/rotated_sprite.h"

void DrawRotatedSprite(i32) {}
const i32 SineTable[1024] = {};
