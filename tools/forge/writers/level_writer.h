// Writes level files (".lvl", "LEVL"): the info block, the events, the layer
// sections and maps (built from each layer's tiles, equal sections shared,
// section 0 the empty one).
#pragma once

#include "tools/forge/writers/bytes.h"
#include "tools/forge/writers/property_block.h"

#include <array>
#include <string>

namespace forge {

struct LevelLayer {
    bool present = false;
    u32 flags = 0;  // bit 0 repeat horizontally, bit 1 vertically
    u32 width = 0;
    u32 height = 0;
    i32 speedX = 0x10000;
    i32 speedY = 0x10000;
    std::vector<u16> tiles;  // width x height tile words, row after row; empty: all 0
};

struct LevelAnimatedTile {
    u16 hold = 0;
    u16 randomHold = 0;
    u16 pingPongHold = 0;
    u8 pingPong = 0;
    u8 speed = 10;
    std::vector<u16> frames;
};

struct LevelEvent {
    u16 x = 0;
    u16 y = 0;
    u16 base = 0;  // index into Level::baseNames
    u32 value = 0;
    std::vector<Property> properties;  // non-empty: bit 31 and a block after the record
};

struct Level {
    std::string title = "Level";
    u16 version = 0x0100;
    u8 startLight = 64;
    u8 ambientLight = 64;
    u8 splitOrientation = 0;
    std::string tileSet, bonusLevel, nextLevel, detourLevel, music;
    std::array<std::string, 16> messages;
    std::array<std::string, 48> sounds;
    std::array<LevelLayer, 8> layers;
    std::array<u8, 3> tint{};
    u16 firstAnimatedTile = 0;
    std::vector<u8> flipCopy;   // per tile 0..4095; empty: none
    std::vector<u8> tileTypes;  // per tile word 0..8191; empty: all 0
    std::vector<LevelAnimatedTile> animatedTiles;
    std::vector<std::string> baseNames;  // "file\object"
    std::vector<LevelEvent> events;
};

struct LevelStreams {
    std::string title;
    u16 version = 0x0100;
    std::array<Bytes, 4> streams;  // info, events, sections, maps
};

LevelStreams levelStreams(const Level& level);
Bytes packLevel(const LevelStreams& streams);
inline Bytes writeLevel(const Level& level) { return packLevel(levelStreams(level)); }

// Offsets in the info stream, for tests that change single fields.
constexpr size_t kInfoAnimatedCountAt = 11;
constexpr size_t kInfoLayerPresentAt = 11515;
constexpr size_t kInfoLayerWidthAt = 11555;
constexpr size_t kInfoLayerHeightAt = 11587;
constexpr size_t kInfoFirstAnimatedAt = 11883;
constexpr size_t kInfoAnimatedTilesAt = 73325;

}  // namespace forge
