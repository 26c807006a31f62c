// The water of a view: below the level's water line everything is redrawn
// as a wavy, refracted and tinted copy of itself, with a brighter band under
// the surface.
#pragma once

#include "platform/types.h"

constexpr i32 kWaterBand = 16;

// Draws the water into the locked back buffer (vidGameWidth x
// vidGameHeight, the current view).
void DrawWater(i32 view);

// The tables it draws through, rebuilt as their inputs change.
extern u8 WaterRemap8[256];
extern u32 WaterGradient16[64];
extern i32 WaveTable[1024];
void BuildWaterRemap8(i32 lightTarget);
void BuildWaterGradient16();
