// Placeholder until the screen effects land: they draw nothing.
#include "engine/screen_effects.h"

void DrawEffectType6(i32, u8) {}
void DrawEffectType7(i32, u8) {}
void DrawEffectType8(i32, u8, i32) {}
void DrawEffectType9(i32, u8, i32) {}
