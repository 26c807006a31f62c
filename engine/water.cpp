// Placeholder until the water lands: nothing is drawn below the water line.
#include "engine/water.h"

void DrawWater(i32) {}
