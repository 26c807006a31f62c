// Placeholder renderer state until the tile layer renderer lands.
#include "engine/layer_renderer.h"

#include "engine/palette.h"

#include <cstring>

u32 LayerSectionGrid[8][32][8];
i32 LayerScrollX[8];
i32 LayerScrollY[8];

void ClearTileWorkTable() { std::memset(TileCopies16, 0, sizeof TileCopies16); }

void SetLayerScroll(i32, i32) {}
void DrawLayers(i32, const ViewRect&) {}
