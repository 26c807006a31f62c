// The water overlay below the level's water line.
#pragma once

#include "platform/types.h"

// Draws the water of the current view.
void DrawWater(i32 view);
