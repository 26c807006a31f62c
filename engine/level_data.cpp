/*
 * Holds the loaded level's tables as globals and offers the water test, the playfield tile access
 * and the calls that clear or free those tables. SetupLayers copies sizes, speeds and wrap flags
 * out of LevelInfoBlock but leaves the map pointers null; the loader links them later, and until
 * then the tile accessors return false. UnloadLevel frees what the tables point to and then calls
 * ResetLevelData, which only clears. That order matters, because the reset drops the very pointers
 * and counts that the freeing walks.
 */
#include "engine/level_data.h"

#include "engine/animated_tiles.h"
#include "engine/frame_image.h"
#include "engine/layer_renderer.h"
#include "engine/loader_hooks.h"
#include "engine/name_table.h"
#include "engine/particles.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "engine/tile_cache.h"
#include "engine/tile_set.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/window.h"

#include <cstring>

u8 LayerPresent[kLayerCount];
u32 LayerWidth[kLayerCount];
u32 LayerHeight[kLayerCount];
u8 LayerWrapX[kLayerCount];
u8 LayerWrapY[kLayerCount];
i32 LayerSpeedX[kLayerCount];
i32 LayerSpeedY[kLayerCount];
u32 LayerSectionsPerRow[kLayerCount];
const u16* LayerMaps[kLayerCount];
const u16** LayerRows[kLayerCount];

const u16* TileSections;
u32 TileSectionCount;
u32 TileSectionsBytes;

EventCell** EventMap;
u32 EventMapWidth;
u32 EventMapHeight;
u32 LevelEventCount;

i32 WaterPointX[kMaxWaterPoints];
i32 WaterPointY[kMaxWaterPoints];
i32 WaterPointCount;
i32 WaterLine = kNoWater;
i32 WaterLineRest = kNoWater;
u8 WaterVisible;

AudSample* LevelSounds[kLevelSoundCount];
LevelLightValues LevelLight;

void SetupLayers()
{
    std::memset(LayerSectionGrid, 0xFF, sizeof LayerSectionGrid);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const LevelInfo& info = LevelInfoBlock;
        LayerSpeedX[layer] = info.layerSpeedX(layer);
        LayerSpeedY[layer] = info.layerSpeedY(layer);
        LayerPresent[layer] = info.layerPresent(layer);
        LayerHeight[layer] = info.layerHeight(layer);
        LayerWidth[layer] = info.layerWidth(layer);
        // Bit 0 of the layer flags is horizontal wrap and bit 1 vertical wrap, so flags of 3 wrap
        // both ways.
        LayerWrapX[layer] = info.layerFlags(layer) & 1;
        LayerWrapY[layer] = (info.layerFlags(layer) >> 1) & 1;
        // Rounds up, so a partly filled last section still counts: a width of 5 gives 8 / 4 = 2
        // sections. The sum is taken in 64 bits so that a width near the u32 limit can't wrap to a
        // small count.
        LayerSectionsPerRow[layer] = static_cast<u32>((u64(LayerWidth[layer]) + 3) / 4);
        LayerRows[layer] = nullptr;
        LayerMaps[layer] = nullptr;
        LayerScrollX[layer] = 0;
        LayerScrollY[layer] = 0;
    }
}

// Uses the last point at or left of x, which needs the points sorted by x. With points at columns
// 10 and 20, x = 15 takes the first and x = 20 the second; anything left of 10 also takes the
// first. A y equal to the point's row is not under water.
bool IsUnderWater(i32 x, i32 y)
{
    const i32 m = WaterPointCount;
    if (m == 0)
        return false;
    i32 i = 0;
    while (i + 1 < m && x >= WaterPointX[i + 1])
        ++i;
    return y > WaterPointY[i];
}

void ResetLevelData()
{
    std::memset(&LevelInfoBlock, 0, sizeof LevelInfoBlock);
    std::memset(LayerPresent, 0, sizeof LayerPresent);
    std::memset(LayerWidth, 0, sizeof LayerWidth);
    std::memset(LayerHeight, 0, sizeof LayerHeight);
    std::memset(LayerWrapX, 0, sizeof LayerWrapX);
    std::memset(LayerWrapY, 0, sizeof LayerWrapY);
    std::memset(LayerSpeedX, 0, sizeof LayerSpeedX);
    std::memset(LayerSpeedY, 0, sizeof LayerSpeedY);
    std::memset(LayerSectionsPerRow, 0, sizeof LayerSectionsPerRow);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        LayerMaps[layer] = nullptr;
        LayerRows[layer] = nullptr;
    }
    TileSections = nullptr;
    TileSectionCount = 0;
    TileSectionsBytes = 0;
    EventMap = nullptr;
    EventMapWidth = EventMapHeight = 0;
    LevelEventCount = 0;
    WaterPointCount = 0;
    WaterLine = WaterLineRest = kNoWater;
    WaterVisible = 0;
    std::memset(LevelSounds, 0, sizeof LevelSounds);
    ResetAnimatedTiles();
}

void UnloadLevel()
{
    trainTrackHooks.clear();
    ReleaseTileCache();
    std::memset(LevelSounds, 0, sizeof LevelSounds);
    // Only the frames counted were ever filled.
    for (u32 k = 0; k < FrameTableCount; ++k)
        FrameTable[k].image = nullptr;
    BaseObjectFiles.Clear();
    // The cells lie in pool 0, so their property lists must be freed before the pool loop below
    // releases the cells themselves.
    if (EventMap)
        for (u32 row = 0; row < EventMapHeight; ++row)
            for (u32 column = 0; column < EventMapWidth; ++column)
                EventMap[row][column].properties.Free();
    EventMap = nullptr;
    ResourceLibraries.Clear();
    loaderHooks.removeLevelObjects();
    for (u8 pool = 0; pool <= 13; ++pool)
        if (pool != 1)
            memPoolFreeAll(pool);
    ResetLevelData();
    ResetTileSet();
    FreeShadedSprites();
    ForgetFrameBitmaps();
    FrameTableCount = 0;
    ClearParticles();
    winSetCaptionImages(nullptr, 0);
    winSetTitle(platformHooks.appInfo && platformHooks.appInfo->name ? platformHooks.appInfo->name : "");
    loaderHooks.releaseObjectTable();
}

namespace {

// The index into TileSections of the playfield's word at a cell, or -1.
i64 playfieldWordIndex(u32 column, u32 row)
{
    constexpr int layer = kPlayfieldLayer;
    if (!LayerPresent[layer] || !LayerRows[layer] || !TileSections || column >= LayerWidth[layer] ||
        row >= LayerHeight[layer])
        return -1;
    // A map entry stands for four tiles side by side, hence column / 4.
    const u16 section = LayerRows[layer][row][column / 4];
    if (section >= TileSectionCount)
        return -1;
    // Column 6 in section 9 gives 4 * 9 + 2 = 38.
    return i64{4} * section + column % 4;
}

}  // namespace

bool GetPlayfieldTile(u32 column, u32 row, u16* word)
{
    const i64 at = playfieldWordIndex(column, row);
    if (at < 0)
        return false;
    *word = TileSections[at];
    return true;
}

bool SetPlayfieldTile(u32 column, u32 row, u16 word)
{
    const i64 at = playfieldWordIndex(column, row);
    // The limit on the word keeps the rule that sectionsAreValid established at load, on which
    // lookups by tile word rely.
    if (at < 0 || word >= kTileWordCount)
        return false;
    // The sections live in the level's pool block; only this writer changes them.
    const_cast<u16*>(TileSections)[at] = word;
    // Turns the index back into a section number and a one-bit mask for the changed tile: index 38
    // at column 6 gives section 9 and mask 4.
    InvalidateCacheSection(static_cast<u32>(at / 4), 1u << (column % 4));
    return true;
}
