// The tile cache of the hardware path: each 4-tile section of the level is
// rendered once into an off-screen surface of video memory, and the layers
// are drawn by blitting the visible sections into the flip chain's back
// surface. Entries move between sections by age; sections with animated
// tiles are refreshed as time passes.
#pragma once

#include "platform/types.h"

struct VidSurface;

// The cache's default size in sections.
constexpr i32 TILE_CACHE_DEFAULT = 512;
// How many sections the cache may hold; the command line lowers it.
extern i32 TileCacheLimit;

// Releases the cache's surfaces and memory when it is active.
void ReleaseTileCache();
// Whether the cache's surfaces exist.
bool TileCacheActive();
// Creates the cache's surfaces in video memory: as many entries as
// TileCacheLimit allows and the video memory holds (possibly none). Failing
// to create the particles' 256x32 surface is fatal.
void CreateTileCache();
// Draws layers 7 to 0 of a view from the cache into the back surface, each
// followed by its queued sprites. Entered with the back surface locked and
// left locked, with vidPixels and vidPitch published again. A cache without
// entries draws the view in software instead.
void DrawLayersCached(VidSurface* back, i32 view);
// Renders the cells of the mask (bit k = cell k) of a cached section into
// its entry; nothing for a section that is not cached or out of range.
void RenderCacheSection(u32 section, u32 cells);
// After a change of a section's tiles: RenderCacheSection while the cache
// is in use by the hardware path, else nothing.
void InvalidateCacheSection(u32 section, u32 cells);

// The particles' drawer of a tile shard on the hardware path: the 16x16
// quarter of the tile at (x, y) of the view, blitted from the cache's
// surface of the eight tiles used last. False, nothing drawn, when the
// hardware path is not in use.
bool DrawTileShardCached(i32 x, i32 y, u32 tile, i32 quarter);

// What a test may ask of the cache: the number of entries made, and the
// blit method (1 or 2) and entry row of a section (0 and -1 when it is not
// cached).
u32 TileCacheEntryCount();
u8 TileCacheSectionMethod(u32 section);
i32 TileCacheSectionRow(u32 section);
