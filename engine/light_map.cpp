// Placeholder until the light map lands: views are drawn unlit.
#include "engine/light_map.h"

void DrawLightMap(i32) {}
