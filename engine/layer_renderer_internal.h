// What the layer renderer's gathering, occlusion and drawing share.
#pragma once

#include "engine/layer_renderer.h"
#include "engine/level_data.h"
#include "engine/level_info.h"
#include "engine/tile_set.h"

namespace layer_renderer {

enum class TileClass : u8 { Empty, Translucent, Opaque, Transparent };

// Set by DrawLayers for the frame: translucent tiles exist only while
// hardware acceleration is off; with low detail only layers 2, 3 and 7 show.
struct FrameSwitches {
    bool translucency;
    bool lowDetail;
};
extern FrameSwitches Switches;

// Tile type that marks a tile drawn blended.
constexpr u8 kTranslucentType = 1;

inline TileClass ClassOf(u16 word)
{
    if (word == 0)
        return TileClass::Empty;
    if (Switches.translucency && LevelInfoBlock.tileTypes()[word & 0xFFF] == kTranslucentType)
        return TileClass::Translucent;
    return TileSet.flags[word] ? TileClass::Opaque : TileClass::Transparent;
}

// Whether the layer's tiles are gathered, occluded and drawn this frame.
inline bool LayerShown(int layer)
{
    if (!LayerPresent[layer] || !LayerRows[layer] || LayerWidth[layer] == 0 || LayerHeight[layer] == 0)
        return false;
    return !Switches.lowDetail || layer == 2 || layer == 3 || layer == 7;
}

// Tile word k of a section; section 0 holds nothing.
inline u16 SectionWord(u32 section, int k) { return section ? TileSections[4 * section + k] : 0; }

// The run lists of a tile's draw code start after its 32 coverage rows;
// each row is {u8 n; n pairs of u8 skip, u8 run}, and a run of 0 ends it.
constexpr u32 kRunListsAt = kTileCoverageBytes;

// Draws the shown layers 7..0 and their sprites into a back buffer.
void DrawLayers8(u8* pixels, i32 pitch, i32 view);
void DrawLayers16(u8* pixels, i32 pitch, i32 view);

}  // namespace layer_renderer
