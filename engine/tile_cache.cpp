// The tile cache: section records, the entries of the cache surfaces, the
// rendering of sections into them, eviction by age and the blits of a frame.
#include "engine/tile_cache.h"

#include "engine/animated_tiles.h"
#include "engine/display.h"
#include "engine/layer_renderer_internal.h"
#include "engine/palette.h"
#include "engine/particles.h"
#include "engine/pool_room.h"
#include "engine/sprite_queue.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/video.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

i32 TileCacheLimit = TILE_CACHE_DEFAULT;

using namespace layer_renderer;

namespace {

// The cache keeps its records in a sub-pool of its own: releasing it must
// not take the 16-bit tile copies (sub-pool 3) with it, and forgetting the
// copies must not take the cache.
constexpr u8 kCachePool = 14;
constexpr u32 kNoTile = 0xFFFF;
constexpr u32 kNoStamp = 0xFFFFFFFF;
constexpr u32 kAllCells = 15;
constexpr i32 kSectionWidth = 128;
constexpr i32 kSectionHeight = 32;
// Eviction frees sections unused for 4 seconds, then for 750 ms less on
// each pass that frees nothing.
constexpr i64 kEvictAge = 4000;
constexpr i64 kEvictStep = 750;

struct SectionRecord {
    u16 tiles[4];           // tile word last rendered into each cell
    u32 lastUsed;           // frame time of the last frame that drew it
    u32 animationStamp;     // time of the last render that met an animated tile
    VidSurface* surface;    // null when not cached
    i32 row;                // first pixel row of its entry; -1 when not cached
    u8 animated;            // bit k: cell k holds an animated tile word
    u8 flagged;             // bit k: cell k's tile is opaque
    u8 method;              // blit method: 1 all four cells opaque, else 2
};

struct CacheEntry {
    VidSurface* surface;
    i32 row;
};

bool active = false;
u32 frameTime = 0;
SectionRecord* sections = nullptr;
u32 sectionCount = 0;
CacheEntry* freeEntries = nullptr;
u32 freeCount = 0;
u32 entryCount = 0;
VidSurface** surfaces = nullptr;
u32 surfaceCount = 0;
// The particles' surface: eight 32x32 slots of recent tiles, and their tags.
VidSurface* shardSurface = nullptr;
u32 shardTags[8];  // tile word held by each slot; all ones when none
u32 lastShardSlot = 7;
// Where vidPixels stood within the back surface while it is unlocked.
ptrdiff_t publishedOffset = 0;

VidSurface* createSurface(u32 width, u32 height)
{
    VidMode shape{};
    shape.placement = 1;  // video memory
    shape.width = width;
    shape.height = height;
    return vidCreateSurface(&shape);
}

bool hardwarePath()
{
    return HardwareAvailable && displayHooks.hardwareAcceleration() && vidRequestedMode.access == VAM_DIRECT;
}

void unpublish(VidSurface* back)
{
    const u8* pixels = back->pixels;
    const size_t bytes = size_t(back->pitch) * back->height;
    publishedOffset = pixels && vidPixels >= pixels && vidPixels < pixels + bytes ? vidPixels - pixels : 0;
    if (pixels)
        vidUnlock(back);
    vidPixels = nullptr;
    vidPitch = 0;
}

bool publish(VidSurface* back)
{
    if (!back->pixels && !vidLock(back))
        return false;
    vidPixels = back->pixels + publishedOffset;
    vidPitch = back->pitch;
    return true;
}

// A tile's 32x32 image into column 32 x cell of a locked surface, right to
// left when mirrored; a missing image leaves the cell transparent.
template <class Pixel>
void copyTile(u8* at, i32 pitch, u32 cell, const u8* data, bool mirrored, bool opaque)
{
    for (i32 r = 0; r < 32; ++r) {
        auto* out = reinterpret_cast<Pixel*>(at + ptrdiff_t(r) * pitch) + 32 * cell;
        if (!data) {
            std::memset(out, 0, 32 * sizeof(Pixel));
            continue;
        }
        const u8* in = data + 32 * r;
        for (i32 k = 0; k < 32; ++k) {
            const u8 index = in[mirrored ? 31 - k : k];
            if constexpr (sizeof(Pixel) == 1)
                out[k] = index;
            else
                // Index 0 stays the colour key in a transparent tile.
                out[k] = opaque || index ? SolidPixelTable16[index] : 0;
        }
    }
}

void copyTile(VidSurface* surface, u8* at, u32 cell, const u8* data, bool mirrored, bool opaque)
{
    if (surface->bpp == 16)
        copyTile<u16>(at, surface->pitch, cell, data, mirrored, opaque);
    else
        copyTile<u8>(at, surface->pitch, cell, data, mirrored, opaque);
}

void freeSection(SectionRecord& record)
{
    freeEntries[freeCount++] = {record.surface, record.row};
    record.surface = nullptr;
    record.row = -1;
}

// Frees the sections unused the longest, at least one while any is cached.
void evict()
{
    for (i64 age = kEvictAge;; age -= kEvictStep) {
        for (u32 s = 1; s < sectionCount; ++s) {
            SectionRecord& record = sections[s];
            if (record.surface && i64{u32(frameTime - record.lastUsed)} >= age)
                freeSection(record);
        }
        if (freeCount || age < 0)
            return;
    }
}

// Gives an uncached section an entry and renders it; false when there is
// no entry to give.
bool takeEntry(u32 s)
{
    if (freeCount == 0)
        evict();
    if (freeCount == 0)
        return false;
    SectionRecord& record = sections[s];
    const CacheEntry entry = freeEntries[--freeCount];
    record.surface = entry.surface;
    record.row = entry.row;
    record.lastUsed = frameTime;
    record.animated = 0;
    record.animationStamp = kNoStamp;
    std::fill(std::begin(record.tiles), std::end(record.tiles), kNoTile);
    RenderCacheSection(s, kAllCells);
    return true;
}

// Makes sure the section has an entry that holds its current tiles; false
// when it cannot be drawn from the cache this frame.
bool prepareSection(u32 s)
{
    if (!sections[s].surface) {
        if (!takeEntry(s))
            return false;
    } else if (sections[s].surface->lost) {
        // The video memory was lost: every entry must be rendered again.
        // The records are new after the rebuild, so the section misses.
        ReleaseTileCache();
        CreateTileCache();
        if (!active || !takeEntry(s))
            return false;
    }
    SectionRecord& record = sections[s];
    record.lastUsed = frameTime;
    if (record.animated && frameTime != record.animationStamp)
        RenderCacheSection(s, record.animated);
    return true;
}

void blitSection(VidSurface* back, u32 s, i32 x, i32 y)
{
    const SectionRecord& record = sections[s];
    i32 sourceX = 0, sourceY = 0, width = kSectionWidth, height = kSectionHeight;
    if (x < 0) {
        sourceX = -x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sourceY = -y;
        height += y;
        y = 0;
    }
    width = std::min(width, ViewDrawWidth - x);
    height = std::min(height, ViewDrawHeight - y);
    if (width <= 0 || height <= 0)
        return;
    host::WinRect to{ViewLeft + x, ViewTop + y, ViewLeft + x + width, ViewTop + y + height};
    host::WinRect from{sourceX, record.row + sourceY, sourceX + width, record.row + sourceY + height};
    VidBlit blit{back, &to, record.surface, &from, record.method};
    if (vidCurrentMode.kind == VIDMODE_DDRAW && vidBlitMethods[record.method])
        vidBlitMethods[record.method](&blit);
    else
        vidPresent(&blit);
}

bool anyCellVisible(const u32 (&masks)[4]) { return masks[0] | masks[1] | masks[2] | masks[3]; }

void drawLayerSections(VidSurface* back, int layer)
{
    const auto& grid = LayerSectionGrid[layer];
    const auto& masks = LayerRowMasks[layer];
    for (i32 g = 0; g <= SectionRows; ++g) {
        const i32 y = LayerOffsetY[layer] + kSectionHeight * g;
        if (y >= ViewDrawHeight)
            break;
        for (i32 c = 0; c < SectionColumns; ++c) {
            const i32 x = LayerOffsetX[layer] + kSectionWidth * c;
            if (x >= ViewDrawWidth)
                break;
            const u32 s = grid[g][c];
            if (s == 0 || s >= sectionCount || !anyCellVisible(masks[g][c]))
                continue;
            if (active && prepareSection(s))
                blitSection(back, s, x, y);
        }
    }
}

}  // namespace

bool TileCacheActive() { return active; }

void CreateTileCache()
{
    if (active)
        return;
    shardSurface = createSurface(256, 32);
    if (!shardSurface) {
        char message[256];
        std::snprintf(message, sizeof message,
                      "Cannot create a tiles cache surface sized 256x32 in the video memory.\n\nReason: %s",
                      vidGetErrorText());
        displayHooks.fatalError(message);
        return;
    }
    vidSetColorKey(shardSurface, 0);
    std::memset(shardTags, 0xFF, sizeof shardTags);
    lastShardSlot = 7;
    freeCount = entryCount = surfaceCount = 0;

    const u32 limit = static_cast<u32>(std::clamp(TileCacheLimit, 0, 65536));
    const u32 rows = vidGameHeight / kSectionHeight;
    sectionCount = TileSectionCount;
    const u64 bytes = u64{sectionCount} * sizeof(SectionRecord) + u64{limit} * (sizeof(CacheEntry) + sizeof(VidSurface*));
    if (rows == 0 || sectionCount == 0 || !PoolHasRoom(bytes)) {
        sectionCount = 0;
    } else {
        sections = static_cast<SectionRecord*>(memPoolAlloc(kCachePool, sectionCount * u32{sizeof(SectionRecord)}));
        for (u32 s = 0; s < sectionCount; ++s)
            sections[s].row = -1;
        if (limit) {
            freeEntries = static_cast<CacheEntry*>(memPoolAlloc(kCachePool, limit * u32{sizeof(CacheEntry)}));
            surfaces = static_cast<VidSurface**>(memPoolAlloc(kCachePool, limit * u32{sizeof(VidSurface*)}));
        }
        // Failing creations only end the loop: they leave no error text.
        vidErrorQuiet = 1;
        while (entryCount < limit) {
            VidSurface* surface = createSurface(kSectionWidth, rows * kSectionHeight);
            if (!surface)
                break;
            surfaces[surfaceCount++] = surface;
            for (u32 k = 0; k < rows && entryCount < limit; ++k)
                freeEntries[entryCount++] = {surface, static_cast<i32>(k * kSectionHeight)};
            vidSetColorKey(surface, 0);
        }
        vidErrorQuiet = 0;
    }
    freeCount = entryCount;
    active = true;
    logPrintf("CACHE: Created section cache with %u entries", entryCount);
}

void ReleaseTileCache()
{
    if (!active)
        return;
    for (u32 i = 0; i < surfaceCount; ++i)
        vidReleaseSurface(surfaces[i]);
    vidReleaseSurface(shardSurface);
    shardSurface = nullptr;
    memPoolFreeAll(kCachePool);
    sections = nullptr;
    freeEntries = nullptr;
    surfaces = nullptr;
    sectionCount = freeCount = entryCount = surfaceCount = 0;
    active = false;
}

void RenderCacheSection(u32 s, u32 cells)
{
    if (!active || s >= sectionCount || !sections[s].surface)
        return;
    SectionRecord& record = sections[s];
    VidSurface* surface = record.surface;
    if (!vidLock(surface))
        return;
    u8* entry = surface->pixels + ptrdiff_t(record.row) * surface->pitch;
    for (int k = 0; k < 4; ++k) {
        const u8 bit = static_cast<u8>(1u << k);
        if (!(cells & bit))
            continue;
        u32 word = SectionWord(s, k);
        const u32 tile = word & ~u32{kMirrorBit};
        if (IsAnimatedTile(tile)) {
            record.animationStamp = frameTime;
            record.animated |= bit;
            word = AnimatedTileShown(tile) | (word & kMirrorBit);
        } else {
            record.animated &= static_cast<u8>(~bit);
        }
        if (word == record.tiles[k])
            continue;
        record.tiles[k] = static_cast<u16>(word);
        // A cell with no image is transparent, never opaque.
        const u32 plain = word & (kPlainTileCount - 1);
        const u8* data = plain && TileSet.data[plain] != BlankTileData() ? TileSet.data[plain] : nullptr;
        const bool opaque = data && TileSet.flags[plain];
        record.flagged = static_cast<u8>(opaque ? record.flagged | bit : record.flagged & ~bit);
        copyTile(surface, entry, static_cast<u32>(k), data, word & kMirrorBit, opaque);
    }
    record.method = record.flagged == kAllCells ? 1 : 2;
    vidUnlock(surface);
}

void InvalidateCacheSection(u32 s, u32 cells)
{
    if (active && hardwarePath())
        RenderCacheSection(s, cells);
}

void DrawLayersCached(VidSurface* back, i32 view)
{
    if (!back)
        return;
    if (entryCount == 0) {
        // No video memory for entries: the view is drawn in software.
        if (!publish(back))
            return;
        if (vidBitsPerPixel == 16)
            DrawLayers16(back->pixels, back->pitch, view);
        else
            DrawLayers8(back->pixels, back->pitch, view);
        return;
    }
    unpublish(back);
    frameTime = winGetTimeMs();
    for (int layer = kLayerCount - 1; layer >= 0; --layer) {
        if (!LayerPresent[layer])
            continue;
        if (LayerShown(layer))
            drawLayerSections(back, layer);
        if (publish(back))
            DrawSpriteQueue(layer, view);
        unpublish(back);
    }
    publish(back);
}

bool DrawTileShardCached(i32 x, i32 y, u32 tile, i32 quarter)
{
    VidSurface* back = vidGetSurface(VID_FLIP_CHAIN, 1);
    if (!active || !hardwarePath() || !back)
        return false;
    const u32 word = tile & (kTileWordCount - 1);
    unpublish(back);
    if (shardSurface->lost) {
        std::memset(shardTags, 0xFF, sizeof shardTags);
        shardSurface->lost = 0;
    }
    u32 slot = static_cast<u32>(std::find(std::begin(shardTags), std::end(shardTags), word) - std::begin(shardTags));
    if (slot == 8 && vidLock(shardSurface)) {
        slot = lastShardSlot = (lastShardSlot + 1) % 8;
        shardTags[slot] = word;
        const u8* data = TileSet.data[word] != BlankTileData() ? TileSet.data[word] : nullptr;
        copyTile(shardSurface, shardSurface->pixels, slot, data, false, data && TileSet.flags[word]);
        vidUnlock(shardSurface);
    }
    // The 16x16 quarter of the slot's tile, clipped to the view.
    const ShardClip clip = ClipShard(x, y, quarter, ViewDrawWidth, ViewDrawHeight);
    if (slot < 8 && !clip.empty()) {
        const i32 sourceX = 32 * static_cast<i32>(slot) + clip.sourceX;
        host::WinRect to{ViewLeft + clip.x, ViewTop + clip.y, ViewLeft + clip.x + clip.width,
                         ViewTop + clip.y + clip.height};
        host::WinRect from{sourceX, clip.sourceY, sourceX + clip.width, clip.sourceY + clip.height};
        VidBlit blit{back, &to, shardSurface, &from, 2};
        if (vidCurrentMode.kind == VIDMODE_DDRAW && vidBlitMethods[2])
            vidBlitMethods[2](&blit);
        else
            vidPresent(&blit);
    }
    publish(back);
    return true;
}

u32 TileCacheEntryCount() { return entryCount; }
u8 TileCacheSectionMethod(u32 s) { return active && s < sectionCount && sections[s].surface ? sections[s].method : 0; }
i32 TileCacheSectionRow(u32 s) { return active && s < sectionCount ? sections[s].row : -1; }
