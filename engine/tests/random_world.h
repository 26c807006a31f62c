// Random levels for the tests of the layer drawers: eight layers of random
// sizes, repetition and speeds over random tiles (opaque, transparent with
// holes, translucent, mirrored and animated), and the screen depths they are
// drawn at.
#pragma once

#include "engine/level_info.h"
#include "platform/video.h"
#include "tools/forge/writers/level_writer.h"
#include "tools/forge/writers/tile_set_writer.h"

#include <ostream>
#include <random>

namespace random_world {

constexpr u8 kTranslucent = 1;

inline VidPixelFormat format565()
{
    VidPixelFormat f = {};
    f.code = 0x565;
    f.blueBits = 5, f.blueMask = 0x001F;
    f.greenShift = 5, f.greenBits = 6, f.greenMask = 0x07E0;
    f.redShift = 11, f.redBits = 5, f.redMask = 0xF800;
    return f;
}

inline VidPixelFormat format555()
{
    VidPixelFormat f = {};
    f.code = 0x555;
    f.blueBits = 5, f.blueMask = 0x001F;
    f.greenShift = 5, f.greenBits = 5, f.greenMask = 0x03E0;
    f.redShift = 10, f.redBits = 5, f.redMask = 0x7C00;
    return f;
}

struct Depth {
    const char* name;
    u32 bpp;
    VidPixelFormat format;
};
inline const Depth kDepths[] = {{"8", 8, {}}, {"565", 16, format565()}, {"555", 16, format555()}};
inline void PrintTo(const Depth& depth, std::ostream* out) { *out << depth.name; }

inline forge::TileSetFile randomTiles(std::mt19937& random, u32 count)
{
    forge::TileSetFile set;
    for (u32 i = 0; i < 1024; ++i)
        set.palette[i] = static_cast<u8>(random());
    set.tiles.resize(count);
    for (u32 t = 1; t < count; ++t) {
        forge::Tile& tile = set.tiles[t];
        const u32 kind = random() % 4;
        for (u32 r = 0; r < 32; ++r) {
            // Transparent tiles get holes of every shape, some rows empty.
            const u32 from = kind == 0 ? 0 : random() % 40;
            const u32 to = kind == 0 ? 32 : from + random() % 40;
            for (u32 k = 0; k < 32; ++k) {
                bool drawn = k >= from && k < to && (kind != 3 || random() % 5);
                tile.pixels[32 * r + k] = drawn ? static_cast<u8>(1 + random() % 255) : 0;
            }
        }
    }
    return set;
}

struct RandomWorld {
    forge::Level level;
    forge::TileSetFile tiles;
};

constexpr u32 kTileCount = 40;
constexpr u16 kFirstAnimated = 200;

// Eight layers of random sizes, repetition and speeds; tiles plain,
// mirrored, translucent and animated; some layers absent.
inline RandomWorld randomWorld(u32 seed)
{
    std::mt19937 random(seed);
    RandomWorld world;
    world.tiles = randomTiles(random, kTileCount);
    forge::Level& level = world.level;
    level.tileSet = "Tiles";
    level.flipCopy.assign(4096, 0);
    level.tileTypes.assign(8192, 0);
    for (u32 t = 1; t < kTileCount; ++t) {
        level.flipCopy[t] = random() % 2;
        if (random() % 6 == 0)
            level.tileTypes[t] = kTranslucent;
    }
    level.firstAnimatedTile = kFirstAnimated;
    level.animatedTiles = {{0, 0, 0, 0, 10, {3, 4, static_cast<u16>(5 | kMirrorBit)}},
                           {0, 0, 0, 1, 25, {7, 8}}};
    for (int l = 0; l < 8; ++l) {
        forge::LevelLayer& layer = level.layers[l];
        layer.present = l == 3 || random() % 5 != 0;
        layer.flags = random() % 4;
        layer.width = 1 + random() % 30;
        layer.height = 1 + random() % 20;
        layer.speedX = l == 3 ? 0x10000 : static_cast<i32>(random() % 0x20000) - 0x4000;
        layer.speedY = l == 3 ? 0x10000 : static_cast<i32>(random() % 0x20000) - 0x4000;
        layer.tiles.resize(layer.width * layer.height);
        // Near layers sparse, far layers dense: occlusion has work to do.
        const u32 emptyChance = 8 - l;
        for (u16& word : layer.tiles) {
            const u32 pick = random() % 16;
            if (pick < emptyChance)
                word = 0;
            else if (pick == 15)
                word = static_cast<u16>(kFirstAnimated + random() % 2 + (random() % 2 ? kMirrorBit : 0));
            else {
                const u32 t = 1 + random() % (kTileCount - 1);
                word = static_cast<u16>(t | (level.flipCopy[t] && random() % 2 ? kMirrorBit : 0));
            }
        }
    }
    return world;
}

}  // namespace random_world
