// Placeholder until the tile cache lands: there is never a cache to release.
#include "engine/tile_cache.h"

void ReleaseTileCache() {}
bool TileCacheActive() { return false; }
void CreateTileCache() {}
void DrawLayersCached(VidSurface*, i32) {}
