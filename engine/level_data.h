// What a loaded level leaves for the rest of the engine and the game: the
// layer tables, the event map, the water points and the level sounds.
// Everything lives in memory sub-pool 0 until UnloadLevel.
#pragma once

#include "engine/level_info.h"
#include "engine/property_list.h"
#include "platform/types.h"

struct AudSample;
struct BaseObject;

// Renderer tables, filled from the info block by SetupLayers. A layer that
// is not present keeps its stored size but has no map (null rows).
extern u8 LayerPresent[kLayerCount];
extern u32 LayerWidth[kLayerCount];   // tiles
extern u32 LayerHeight[kLayerCount];  // tiles
extern u8 LayerWrapX[kLayerCount];
extern u8 LayerWrapY[kLayerCount];
extern i32 LayerSpeedX[kLayerCount];
extern i32 LayerSpeedY[kLayerCount];
extern u32 LayerSectionsPerRow[kLayerCount];  // (width + 3) / 4
extern const u16* LayerMaps[kLayerCount];     // section numbers, row after row
extern const u16** LayerRows[kLayerCount];    // per row a pointer into the map

// Sections of four tile words side by side; every word is below 8192 and
// every section number of the maps is below TileSectionCount.
extern const u16* TileSections;
extern u32 TileSectionCount;
extern u32 TileSectionsBytes;

// The tile word at a column and row of a present layer (both within its size).
inline u16 LayerTile(int layer, u32 column, u32 row)
{
    return TileSections[4u * LayerRows[layer][row][column / 4] + column % 4];
}

// Changes the tile word at a column and row of the playfield layer, in the
// section that the layer's map names there (every place of the map that
// shares the section changes with it), and re-renders the cached section.
// False, changing nothing, outside the layer, for a section the tables do
// not hold, or for a word that is no tile.
bool SetPlayfieldTile(u32 column, u32 row, u16 word);
// The playfield's tile word at a column and row; false outside the layer.
bool GetPlayfieldTile(u32 column, u32 row, u16* word);

// One cell per tile of the playfield layer.
struct EventCell {
    u32 value;  // bits 5-9 pixel x, 10-14 pixel y, bit 2 lit, bit 4 spawned
    BaseObject* base;
    PropertyList properties;  // attached in place inside the events stream
};
extern EventCell** EventMap;  // [row][column], null when no level is loaded
extern u32 EventMapWidth;
extern u32 EventMapHeight;
// Event records the loader read.
extern u32 LevelEventCount;

constexpr int kMaxWaterPoints = 256;
constexpr i32 kNoWater = 0x7fffffff;
extern i32 WaterPointX[kMaxWaterPoints];  // tiles, sorted by x
extern i32 WaterPointY[kMaxWaterPoints];
extern i32 WaterPointCount;
extern i32 WaterLine;      // 16.16 pixels, kNoWater without water points
extern i32 WaterLineRest;
extern u8 WaterVisible;

// Sample of each level sound name; frames and triggers number them from 1.
extern AudSample* LevelSounds[kLevelSoundCount];

// The light values that the player set-up takes at level start.
struct LevelLightValues {
    u8 level;      // starting light of the player's view
    u8 target;     // ambient light
    u8 alternate;  // ambient light
    u8 on;         // ambient-light switch
};
extern LevelLightValues LevelLight;

void SetupLayers();
bool IsUnderWater(i32 x, i32 y);

// Forgets every table of the loaded level, without freeing: the state of no
// level, which a failed load also leaves.
void ResetLevelData();

// Frees everything that belongs to the level.
void UnloadLevel();
