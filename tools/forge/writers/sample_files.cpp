/*
 * Builds a small tile set, library, base object list and level in memory and hands each to its
 * writer. The pieces refer to one another by name and by index: the level names the tile set and
 * its events index its base names, base objects name library animations, and tile words index the
 * tile set. Renaming or reordering one piece therefore means changing the others. The builders
 * take no input and share no state, so their order does not matter.
 */
#include "tools/forge/writers/sample_files.h"

#include "tools/forge/writers/am_writer.h"

namespace forge {

Library sampleLibrary()
{
    Library library;
    library.images = {solidSprite(16, 24, 5, true), solidSprite(16, 24, 6, true), solidSprite(32, 8, 7)};
    LibraryFrame idle0, idle1, walk;
    idle0.image = 0;
    // The third and fourth values are minus half the image width and minus its height: -8 and -24
    // for 16x24, -16 and -8 for the 32x8 walk image. They have to follow the image sizes.
    idle0.points = {0, 0, -8, -24, 0, 0, 0, 0};
    idle0.sample = 0;
    idle1.image = 1;
    idle1.points = {0, 0, -8, -24, 0, 0, 0, 0};
    idle1.randomSounds = {1, 2, 0, 0, 0};
    idle1.soundChance = 25;
    walk.image = 2;
    walk.points = {0, 0, -16, -8, 0, 0, 0, 0};
    walk.sample = 1;
    walk.soundFlags = 1;
    library.animations = {{"Idle", 8, 1, {idle0, idle1}}, {"Walk", 12, 2, {walk}}};
    library.sounds = {{"Ding", effectSample()}, {"Splash", effectSample(Wave::noise, 512)}};
    return library;
}

std::vector<BaseObjectEntry> sampleBaseObjects()
{
    // The part before the backslash is the stem of Sample.res, the part after it an animation
    // there; "Missing" matches neither Idle nor Walk.
    return {
        {"Crate", 100, "AIBox", {valueProperty(112, 50), blobProperty(237, {'b', 'o', 'x', 0})},
         {{1, "Sample\\Idle"}, {2, "Sample\\Walk"}}},
        {"Water", 14, "", {}, {}},
        {"Sign", 15, "", {valueProperty(222, 1)}, {{1, "Sample\\Idle"}}},
        {"Ghost", 3, "", {valueProperty(1, 1)}, {{1, "Sample\\Missing"}}},
    };
}

TileSetFile sampleTileSet()
{
    TileSetFile set;
    set.title = "Sample tiles";
    for (u32 i = 0; i < 256; ++i) {
        set.palette[4 * i] = static_cast<u8>(i);
        set.palette[4 * i + 1] = static_cast<u8>(255 - i);
        // The cast keeps the low byte, so entry 37 gets 259 - 256 = 3. The fourth byte of each
        // entry stays 0.
        set.palette[4 * i + 2] = static_cast<u8>(i * 7);
    }
    Tile diagonal;
    for (u32 r = 0; r < 32; ++r)
        for (u32 k = 0; k <= r; ++k)
            diagonal.pixels[r * 32 + k] = static_cast<u8>(10 + k);
    Tile top;
    for (u32 i = 0; i < 8 * 32; ++i)
        top.pixels[i] = 9;
    set.tiles = {Tile{}, solidTile(1), solidTile(2, 16), solidTile(3), diagonal, top};
    return set;
}

Level sampleLevel()
{
    Level level;
    level.title = "Sample level";
    level.startLight = 40;
    level.ambientLight = 50;
    level.splitOrientation = 1;
    level.tileSet = "Sample";
    level.bonusLevel = "Bonus";
    level.nextLevel = "Next";
    level.detourLevel = "Detour";
    level.music = "Tune";
    level.messages[0] = "Hello";
    level.messages[15] = "Last message";
    level.sounds[0] = "Sample\\Ding";
    level.sounds[1] = "Sample\\Nothing";
    level.sounds[47] = "Sample\\Splash";
    level.tint = {10, 20, 30};

    LevelLayer& playfield = level.layers[3];
    playfield = {true, 0, 24, 12, 0x10000, 0x10000, {}};
    playfield.tiles.resize(24 * 12);
    // 24 is a multiple of 6, so rows 0 to 9 all repeat tiles 0 to 5 in the same columns; rows 10
    // and 11 are tile 1 throughout.
    for (u32 r = 0; r < 12; ++r)
        for (u32 c = 0; c < 24; ++c)
            playfield.tiles[r * 24 + c] = static_cast<u16>(r >= 10 ? 1 : (r * 24 + c) % 6);
    playfield.tiles[5 * 24 + 5] = 2 | 0x1000;
    // Words count on from firstAnimatedTile: 100 is entry 0 of animatedTiles, 101 is entry 1.
    playfield.tiles[6 * 24 + 6] = 100;
    playfield.tiles[6 * 24 + 7] = 101 | 0x1000;
    level.layers[0] = {true, 1, 5, 2, 0x18000, 0x10000, {1, 2, 3, 4, 5, 5, 4, 3, 2, 1}};
    level.layers[1] = {false, 3, 9, 9, 0x8000, 0x8000, {}};
    level.layers[2] = {true, 2, 6, 3, 0x8000, 0x4000, std::vector<u16>(18, 3)};

    level.firstAnimatedTile = 100;
    level.animatedTiles = {{2, 0, 0, 0, 10, {1, 2, 3}}, {0, 0, 1, 1, 5, {2 | 0x1000, 3}}};
    level.flipCopy.assign(4096, 0);
    level.flipCopy[2] = 1;
    level.tileTypes.assign(8192, 0);
    level.tileTypes[3] = 4;
    level.tileTypes[4] = 1;

    level.baseNames = {"Sample\\Crate", "Sample\\Water", "Sample\\Sign", "Missing\\Thing", "Sample\\Ghost"};
    // The third value indexes baseNames: 1 is the water, 3 the name without a base object.
    level.events = {
        {2, 3, 0, (4u << 5) | (8u << 10) | 4u, {valueProperty(7, 70)}},
        {20, 8, 1, 0, {}},
        {10, 5, 1, 0, {}},
        {10, 3, 1, 0, {}},
        {4, 4, 2, 0, {}},
        {6, 6, 3, 5, {valueProperty(9, 9)}},
        {7, 7, 4, 0, {}},
    };
    return level;
}

void writeSampleFiles(const std::filesystem::path& folder)
{
    saveFile(folder / "Sample.lvl", writeLevel(sampleLevel()));
    saveFile(folder / "Sample.til", writeTileSet(sampleTileSet()));
    saveFile(folder / "Sample.res", writeLibrary(sampleLibrary()));
    saveFile(folder / "Sample.bres", writeBaseObjects(sampleBaseObjects()));
}

}  // namespace forge
