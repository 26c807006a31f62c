// The tile cache of the hardware path.
#pragma once

#include "platform/types.h"

struct VidSurface;

// Releases the cache's surfaces and memory when it is active.
void ReleaseTileCache();
// Whether the cache's surfaces exist.
bool TileCacheActive();
// Creates the cache's surfaces in video memory.
void CreateTileCache();
// Draws layers 7 to 0 of a view from the cache into the locked back surface,
// each followed by its queued sprites.
void DrawLayersCached(VidSurface* back, i32 view);
