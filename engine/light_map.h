// The light map: a coarse grid of light levels over each view.
#pragma once

#include "platform/types.h"

// Builds and applies the light of one view.
void DrawLightMap(i32 view);
