// Screen effects that the sprite queue draws: draw types 6 to 9.
#pragma once

#include "platform/types.h"

void DrawEffectType6(i32 view, u8 param);
void DrawEffectType7(i32 view, u8 param);
void DrawEffectType8(i32 view, u8 param, i32 layer);
void DrawEffectType9(i32 view, u8 param, i32 layer);
