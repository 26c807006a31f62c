/*
 * Exercises level loading end to end: a test builds a level in memory with the forge writers,
 * stores it in a data folder, calls LoadLevel on it and compares the engine's globals with what
 * was stored. Those globals (info block, layers, event map, water points, animated tiles) are
 * shared by the tests, so a check holds only after the test's own load, and several loads follow
 * one another with no UnloadLevel between them. Refused files are built in two ways: by changing
 * bytes of a finished file, or by changing the level or its unpacked streams before packing, which
 * decides how far the loader gets before it refuses.
 */
#include "engine/animated_tiles.h"
#include "engine/base_object.h"
#include "engine/display.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/level_header.h"
#include "engine/load_report.h"
#include "engine/name_table.h"
#include "engine/sprite_library.h"
#include "engine/tests/data_folder.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "tools/forge/writers/header_file.h"
#include "tools/forge/writers/sample_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using forge::Bytes;

namespace {

// A data folder with the sample library, base objects and tile set, in
// which levels are written as "Level.lvl".
struct LevelFolder : DataFolder {
    // The companion files must exist before the first load, since the sample level names them. A
    // test that wants one damaged or missing overwrites or removes it after construction and
    // before calling load.
    LevelFolder()
    {
        write("Sample.res", forge::writeLibrary(forge::sampleLibrary()));
        write("Sample.bres", forge::writeBaseObjects(forge::sampleBaseObjects()));
    }
    // Returns LoadLevel's own code, 0 on success, so tests can compare it directly with the error
    // constants. The path is passed without its extension, which leaves adding ".lvl" to the
    // loader.
    i32 load(const Bytes& level) const
    {
        // Each call replaces the previous "Level.lvl", so a second load in the same folder reads
        // the new bytes.
        write("Level.lvl", level);
        return LoadLevel(path("Level").c_str());
    }
    i32 load(const forge::Level& level) const { return load(forge::writeLevel(level)); }
};

// Changes the unpacked streams and packs them again, so the sizes and checksum fit the changed
// contents and the load reaches the content checks instead of stopping at a CRC error. The
// parameter is a plain function pointer, so a lambda passed here cannot capture anything.
forge::Bytes changedStreams(const forge::Level& level, void (*change)(forge::LevelStreams&))
{
    forge::LevelStreams streams = forge::levelStreams(level);
    change(streams);
    return forge::packLevel(streams);
}

}  // namespace

TEST(Level, LoadsTheInfoBlock)
{
    LevelFolder folder;
    ASSERT_EQ(folder.load(forge::sampleLevel()), 0) << LastLoadFailure();
    const LevelInfo& info = LevelInfoBlock;
    EXPECT_STREQ(info.tileSetName(), "Sample");
    EXPECT_STREQ(info.bonusLevelName(), "Bonus");
    EXPECT_STREQ(info.nextLevelName(), "Next");
    EXPECT_STREQ(info.detourLevelName(), "Detour");
    EXPECT_STREQ(info.musicName(), "Tune");
    // Indices far from 0 are read as well as index 0, because a wrong record size would still give
    // the right text for the first entry.
    EXPECT_STREQ(info.message(0), "Hello");
    EXPECT_STREQ(info.message(15), "Last message");
    EXPECT_STREQ(info.soundName(47), "Sample\\Splash");
    EXPECT_EQ(info.tint()[2], 30);
    EXPECT_EQ(info.tileTypes()[3], 4);
    EXPECT_EQ(info.flipCopyFlags()[2], 1);
    EXPECT_EQ(LevelLight.level, 40);
    EXPECT_EQ(LevelLight.target, 50);
    EXPECT_EQ(LevelLight.alternate, 50);
    EXPECT_EQ(LevelLight.on, 1);
    EXPECT_EQ(SplitOrientation, 1);

    // The slots hold the same pointers a lookup by name gives. A null slot does not shift the
    // later ones: slot 1 is null and slot 47 still holds its own sound.
    EXPECT_EQ(LevelSounds[0], FindSound("Sample\\Ding", 0));
    EXPECT_NE(LevelSounds[0], nullptr);
    EXPECT_EQ(LevelSounds[1], nullptr);
    EXPECT_EQ(LevelSounds[47], FindSound("Sample\\Splash", 0));
}

TEST(Level, LoadsTheLayersTheirMapsAndSections)
{
    LevelFolder folder;
    const forge::Level level = forge::sampleLevel();
    ASSERT_EQ(folder.load(level), 0);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        const forge::LevelLayer& stored = level.layers[layer];
        EXPECT_EQ(LayerPresent[layer] != 0, stored.present) << layer;
        EXPECT_EQ(LayerWidth[layer], stored.width) << layer;
        EXPECT_EQ(LayerHeight[layer], stored.height) << layer;
        // Bit 0 of the stored flags is the horizontal wrap and bit 1 the vertical one, so flags of
        // 2 give wrap X 0 and wrap Y 1.
        EXPECT_EQ(LayerWrapX[layer], stored.flags & 1) << layer;
        EXPECT_EQ(LayerWrapY[layer], (stored.flags >> 1) & 1) << layer;
        EXPECT_EQ(LayerSpeedX[layer], stored.speedX) << layer;
        EXPECT_EQ(LayerSpeedY[layer], stored.speedY) << layer;
        // Rows are divided into sections of four tiles, rounded up: a width of 24 gives 27 / 4 = 6
        // sections, and a width of 5 gives 8 / 4 = 2.
        EXPECT_EQ(LayerSectionsPerRow[layer], (stored.width + 3) / 4) << layer;
        // An absent layer has a null row table, so the loop must move on before LayerTile would
        // read through it.
        if (!stored.present) {
            EXPECT_EQ(LayerRows[layer], nullptr) << layer;
            continue;
        }
        // Stored tiles are in row order, so column c of row r is at r * width + c. A present layer
        // stored with no tiles is expected to read as 0 throughout.
        for (u32 r = 0; r < stored.height; ++r)
            for (u32 c = 0; c < stored.width; ++c)
                ASSERT_EQ(LayerTile(layer, c, r), stored.tiles.empty() ? 0 : stored.tiles[r * stored.width + c])
                    << layer << " " << c << " " << r;
    }
    // Layer 1 is absent and takes no map bytes: layer 2 follows layer 0.
    EXPECT_EQ(LayerMaps[2], LayerMaps[0] + 2 * 2);
    EXPECT_EQ(LayerMaps[3], LayerMaps[2] + 3 * 2);
}

TEST(Level, PlayfieldTilesChangeInTheirSectionWithinTheLayer)
{
    LevelFolder folder;
    const forge::Level level = forge::sampleLevel();
    ASSERT_EQ(folder.load(level), 0);
    // Columns run from 0 to width - 1, which makes width and height themselves the first positions
    // outside. The test writes to column 1, hence the check that the layer is wider than one tile.
    const u32 width = LayerWidth[kPlayfieldLayer], height = LayerHeight[kPlayfieldLayer];
    ASSERT_GT(width, 1u);
    u16 word = 0;
    ASSERT_TRUE(GetPlayfieldTile(1, 0, &word));
    EXPECT_EQ(word, LayerTile(kPlayfieldLayer, 1, 0));
    ASSERT_TRUE(SetPlayfieldTile(1, 0, 77));
    EXPECT_EQ(LayerTile(kPlayfieldLayer, 1, 0), 77);
    ASSERT_TRUE(GetPlayfieldTile(1, 0, &word));
    EXPECT_EQ(word, 77);

    // Outside the layer, or a word that names no tile: nothing changes.
    EXPECT_FALSE(SetPlayfieldTile(width, 0, 5));
    EXPECT_FALSE(SetPlayfieldTile(0, height, 5));
    EXPECT_FALSE(GetPlayfieldTile(0, height, &word));
    // kTileWordCount is one past the largest tile word, so it is the smallest value that must be
    // refused.
    EXPECT_FALSE(SetPlayfieldTile(1, 0, kTileWordCount));
    EXPECT_EQ(LayerTile(kPlayfieldLayer, 1, 0), 77);
    // With no level loaded even the corner tile (0, 0) is refused.
    UnloadLevel();
    EXPECT_FALSE(SetPlayfieldTile(0, 0, 5));
}

TEST(Level, PlacesEventsOnTheEventMap)
{
    LevelFolder folder;
    ASSERT_EQ(folder.load(forge::sampleLevel()), 0);
    ASSERT_NE(EventMap, nullptr);
    EXPECT_EQ(EventMapWidth, 24u);
    EXPECT_EQ(EventMapHeight, 12u);
    EXPECT_EQ(LevelEventCount, 7u);

    const EventCell& crate = EventMap[3][2];
    EXPECT_EQ(crate.base, FindBaseObject("Sample\\Crate"));
    ASSERT_NE(crate.base, nullptr);
    // Three fields share the value: 4 << 5 is 128, 8 << 10 is 8192, and with the low 4 the sum is
    // 8324.
    EXPECT_EQ(crate.value, (4u << 5) | (8u << 10) | 4u);
    ASSERT_NE(crate.properties.Find(7), nullptr);
    EXPECT_EQ(crate.properties.Find(7)->value(), 70u);
    EXPECT_EQ(EventMap[4][4].base, FindBaseObject("Sample\\Sign"));

    // Events whose base object is missing or left out are removed; a
    // property block stays attached.
    const EventCell& missing = EventMap[6][6];
    EXPECT_EQ(missing.base, nullptr);
    EXPECT_EQ(missing.value, 0u);
    ASSERT_NE(missing.properties.Find(9), nullptr);
    EXPECT_EQ(EventMap[7][7].base, nullptr);
    EXPECT_EQ(EventMap[0][0].base, nullptr);
}

TEST(Level, WaterPointsSortByColumn)
{
    LevelFolder folder;
    ASSERT_EQ(folder.load(forge::sampleLevel()), 0);
    ASSERT_EQ(WaterPointCount, 3);
    EXPECT_EQ(WaterPointX[0], 10);
    EXPECT_EQ(WaterPointY[0], 5);  // equal columns keep file order
    EXPECT_EQ(WaterPointX[1], 10);
    EXPECT_EQ(WaterPointY[1], 3);
    EXPECT_EQ(WaterPointX[2], 20);
    EXPECT_EQ(WaterLine, 8 << 21);
    EXPECT_EQ(WaterLineRest, 8 << 21);
    EXPECT_EQ(WaterVisible, 1);
}

TEST(Level, IsUnderWaterTakesTheRangeOfTheColumn)
{
    LevelFolder folder;
    forge::Level level = forge::sampleLevel();
    // Events of base index 1 are the water points. They are given here in descending column order,
    // so the lookup is right only if loading sorts them.
    level.events = {{20, 8, 1, 0, {}}, {10, 5, 1, 0, {}}};
    ASSERT_EQ(folder.load(level), 0);
    // A point's row applies from its own column up to the next point's, and the first point also
    // covers the columns to its left. Here columns 0 to 19 use row 5 and columns from 20 on use
    // row 8. The surface row itself is not under water: (15, 5) is false and (15, 6) is true.
    struct Case {
        i32 x, y;
        bool under;
    } cases[] = {{15, 5, false}, {15, 6, true}, {25, 8, false}, {25, 9, true}, {3, 6, true}, {3, 5, false},
                 {20, 8, false}, {19, 6, true}};
    for (const Case& c : cases)
        EXPECT_EQ(IsUnderWater(c.x, c.y), c.under) << c.x << " " << c.y;

    // Loading again without unloading must drop the earlier water. With no points left, even row
    // 1000 counts as dry.
    level.events.clear();
    ASSERT_EQ(folder.load(level), 0);
    EXPECT_EQ(WaterLine, kNoWater);
    EXPECT_FALSE(IsUnderWater(0, 1000));
}

TEST(Level, PropertyZeroHidesTheWater)
{
    LevelFolder folder;
    forge::Level level = forge::sampleLevel();
    // The added event is a water point that carries property 0 with value 0. It switches the
    // water's visibility off but still counts as a point, so the sample's 3 become 4.
    level.events.push_back({1, 1, 1, 0, {forge::valueProperty(0, 0)}});
    ASSERT_EQ(folder.load(level), 0);
    EXPECT_EQ(WaterVisible, 0);
    EXPECT_EQ(WaterPointCount, 4);
}

TEST(Level, NamesWithOrWithoutExtensionAndAnyEighthSignatureByte)
{
    LevelFolder folder;
    Bytes file = forge::writeLevel(forge::sampleLevel());
    // The checksum is not refreshed after this change, so the load succeeds only if neither the
    // signature test nor the CRC takes in this byte.
    file[7] = 0x55;
    folder.write("Level.lvl", file);
    EXPECT_EQ(LoadLevel(folder.path("Level.lvl").c_str()), 0);
    // No "Level.xyz" exists in the folder: the load succeeds because the given extension is
    // replaced by that of the level file.
    EXPECT_EQ(LoadLevel(folder.path("Level.xyz").c_str()), 0);
}

// One case per error code, each with its log line.
TEST(Level, ErrorCodes)
{
    const forge::Level sample = forge::sampleLevel();
    const Bytes good = forge::writeLevel(sample);
    // Sets one byte anywhere in the finished file, body included, and leaves the stored CRC as it
    // was. That is what makes the flipped bit near the end a CRC error.
    auto withHeader = [&](size_t at, u8 value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    // Recomputes the CRC after a change, so the file passes the checksum and the fault has to be
    // found by a later step. The damaged zlib stream still reports kCrcError, although its
    // checksum matches.
    auto refreshed = [](Bytes b) {
        forge::refreshHeaderCrc(b);
        return b;
    };
    forge::Level version = sample;
    version.version = 0x0101;
    // The size fields come in pairs of u32 from offset 50, packed size first: stream i has its
    // packed size at 50 + 8 * i and its unpacked size 4 bytes further. So offset 54 is the
    // unpacked size of stream 0, and 50 + 8 * 3 = 74 the packed size of stream 3.
    struct Case {
        const char* what;
        Bytes bytes;  // empty: no file
        i32 code;
    } cases[] = {
        {"missing file", {}, kFileNotFound},
        {"signature", withHeader(3, 'X'), kHeaderCorrupt},
        {"version", forge::writeLevel(version), kIncorrectVersion},
        {"one byte short", Bytes(good.begin(), good.end() - 1), kPrematureEnd},
        {"shorter than the header", Bytes(good.begin(), good.begin() + 40), kPrematureEnd},
        {"one bit flipped", withHeader(good.size() - 10, good[good.size() - 10] ^ 0x10), kCrcError},
        {"damaged zlib stream with a right CRC",
         refreshed([&] { Bytes b = good; b[82 + 10] ^= 0xFF; return b; }()), kCrcError},
        {"unpacked size larger than the stream", refreshed(withU32(good, 54, forge::levelStreams(sample).streams[0].size() + 1)),
         kDecompressionError},
        {"streams longer than the file", refreshed(withU32(good, 50 + 8 * 3, 1u << 20)), kFileCorrupt},
    };
    // A fresh folder for each case keeps a level written by one case from being found by another,
    // which the missing-file case depends on.
    for (const Case& c : cases) {
        LevelFolder folder;
        i32 code = c.bytes.empty() ? LoadLevel(folder.path("Level").c_str()) : folder.load(c.bytes);
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(LastLoadFailure(), "Warning! LoadLevel(" + folder.path("Level") + "): " + PackedFileErrorText(c.code))
            << c.what;
        EXPECT_EQ(EventMap, nullptr) << c.what;
        EXPECT_EQ(LayerPresent[kPlayfieldLayer], 0) << c.what;
    }
}

// Damaged contents give -9 before anything is loaded or placed.
TEST(Level, DamagedContentsAreRefused)
{
    const forge::Level sample = forge::sampleLevel();
    // Applies the change to a copy of the sample and writes it in the normal way, so the file is
    // well formed and only its contents are wrong. Faults that a forge::Level cannot express go
    // through changedStreams instead.
    auto with = [&](void (*change)(forge::Level&)) {
        forge::Level level = sample;
        change(level);
        return forge::writeLevel(level);
    };
    // Many cases sit just past a limit. The event map is 24 by 12, so column 24 and row 12 are the
    // first outside it, 8192 follows the largest tile word 8191, and 129 animated tiles are one
    // too many.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"event right of the map", with([](auto& l) { l.events.push_back({24, 0, 0, 0, {}}); })},
        {"event below the map", with([](auto& l) { l.events.push_back({0, 12, 0, 0, {}}); })},
        {"base index past the names", with([](auto& l) { l.events.push_back({0, 0, 5, 0, {}}); })},
        {"too many water points", with([](auto& l) {
             // i % 24 keeps the columns on the map, so the refusal must come from the number of
             // points and not from their positions.
             for (u16 i = 0; i < 257; ++i)
                 l.events.push_back({static_cast<u16>(i % 24), 0, 1, 0, {}});
         })},
        {"more than 128 animated tiles", with([](auto& l) { l.animatedTiles.resize(129, l.animatedTiles[0]); })},
        {"animated tile without frames", with([](auto& l) { l.animatedTiles[1].frames.clear(); })},
        {"animated frame word past 8191", with([](auto& l) { l.animatedTiles[0].frames[1] = 8192; })},
        {"animated sequence over 255", with([](auto& l) { l.animatedTiles[0].hold = 253; })},
        {"random holds that may pass 255", with([](auto& l) { l.animatedTiles[0].randomHold = 60; })},
        {"animated words past the plain tiles", with([](auto& l) { l.firstAnimatedTile = 4095; })},
        {"section word past 8191", with([](auto& l) { l.layers[3].tiles[0] = 8192; })},
        {"no playfield layer", with([](auto& l) { l.layers[3].present = false; l.events.clear(); })},
        {"present layer without width", with([](auto& l) { l.layers[2] = {true, 0, 0, 3, 0, 0, {}}; })},
        {"truncated last event", changedStreams(sample, [](auto& s) { s.streams[1].resize(s.streams[1].size() + 5); })},
        {"property block past the stream", changedStreams(sample, [](auto& s) {
             // Appends an event by hand: three zero u16 fields, then a u32 whose top bit announces
             // a property block, then the block's size. The size says 200 but no data follows it.
             forge::putU16(s.streams[1], 0), forge::putU16(s.streams[1], 0), forge::putU16(s.streams[1], 0);
             forge::putU32(s.streams[1], 0x80000000u), forge::putU32(s.streams[1], 200);
         })},
        {"property block of size 5", changedStreams(sample, [](auto& s) {
             forge::putU16(s.streams[1], 0), forge::putU16(s.streams[1], 0), forge::putU16(s.streams[1], 0);
             forge::putU32(s.streams[1], 0x80000000u), forge::putU32(s.streams[1], 5), forge::putU8(s.streams[1], 0);
         })},
        {"names past the stream", changedStreams(sample, [](auto& s) { forge::setU16(s.streams[1], 0, 999); })},
        {"info larger than its record", changedStreams(sample, [](auto& s) { s.streams[0].resize(90865); })},
        {"map section past the sections", changedStreams(sample, [](auto& s) { forge::setU16(s.streams[3], 0, 9999); })},
        {"maps shorter than the layers", changedStreams(sample, [](auto& s) { s.streams[3].pop_back(); })},
    };
    for (const Case& c : cases) {
        LevelFolder folder;
        EXPECT_EQ(folder.load(c.bytes), kFileCorrupt) << c.what;
        EXPECT_EQ(EventMap, nullptr) << c.what;
        EXPECT_EQ(AnimatedTileCount, 0u) << c.what;
    }
}

// A base-object file that the level names and that is there but does not
// read ends the load, naming the file: the level's events, its exits among
// them, would be lost. A file that is not there drops its events only.
TEST(Level, ALevelWhoseBaseObjectFileIsDamagedIsRefused)
{
    const Bytes objects = forge::writeBaseObjects(forge::sampleBaseObjects());
    struct Case {
        const char* what;
        // Empty bytes still write a file here, one of length zero, unlike in ErrorCodes where they
        // mean that no file is written.
        Bytes bytes;
    } cases[] = {
        {"emptied", {}},
        {"cut", Bytes(objects.begin(), objects.begin() + objects.size() / 2)},
        {"damaged", [&] { Bytes b = objects; b[0] = 'X'; return b; }()},
    };
    for (const Case& c : cases) {
        LevelFolder folder;
        // Replaces the intact file written by the constructor, so this must come before the load.
        folder.write("Sample.bres", c.bytes);
        EXPECT_EQ(folder.load(forge::sampleLevel()), kBaseObjectsDamaged) << c.what;
        // The damaged file is reported by its bare name, without the folder.
        EXPECT_EQ(DamagedBaseObjectFile(), "Sample.bres") << c.what;
        EXPECT_EQ(LastLoadFailure(), "Warning! LoadLevel(" + folder.path("Level") +
                                         "): A base-object file it names is damaged: Sample.bres")
            << c.what;
        EXPECT_EQ(EventMap, nullptr) << c.what;
    }
    LevelFolder folder;
    std::filesystem::remove(folder.path("Sample.bres"));
    EXPECT_EQ(folder.load(forge::sampleLevel()), 0);
    // The loop above left a file name here, so this also checks that a later load clears it.
    EXPECT_EQ(DamagedBaseObjectFile(), "");
    EXPECT_EQ(EventMap[3][2].base, nullptr);
}

TEST(Level, UnloadAfterAFailedLoadFreesWhatItLoaded)
{
    LevelFolder folder;
    forge::Level level = forge::sampleLevel();
    for (u16 i = 0; i < 257; ++i)
        level.events.push_back({static_cast<u16>(i % 24), 0, 1, 0, {}});
    ASSERT_EQ(folder.load(level), kFileCorrupt);  // found after the base objects loaded
    // Shows that the failed load did leave something behind; without this the zero counts after
    // UnloadLevel would prove nothing.
    EXPECT_GT(BaseObjectFiles.count, 0);
    UnloadLevel();
    EXPECT_EQ(BaseObjectFiles.count, 0);
    EXPECT_EQ(ResourceLibraries.count, 0);
    EXPECT_EQ(FrameTableCount, 0u);
    // A second unload finds nothing loaded and must cope with that.
    UnloadLevel();
}

TEST(Level, LoadingTwiceDoesNotGrowThePool)
{
    if (memGetPoolSize() == 0)
        GTEST_SKIP() << "the memory pool cannot tell its free space";
    LevelFolder folder;
    // The first load and unload come before the measurement, so memory that is taken once and kept
    // is not mistaken for growth.
    ASSERT_EQ(folder.load(forge::sampleLevel()), 0);
    UnloadLevel();
    const u32 free = memGetFreeTotal();
    ASSERT_EQ(folder.load(forge::sampleLevel()), 0);
    UnloadLevel();
    EXPECT_EQ(memGetFreeTotal(), free);
}

TEST(AnimatedTiles, ExpandHoldsAndPingPong)
{
    LevelFolder folder;
    forge::Level level = forge::sampleLevel();
    // Both tiles have frames 11, 12, 13 and a hold of 2, which repeats the last entry twice more.
    // The first plays forward only and gives 5 entries; the second also runs back and gives 9,
    // with 13 three times at the turn and 11 three times at the end.
    level.animatedTiles = {{2, 0, 0, 0, 10, {11, 12, 13}}, {2, 0, 1, 1, 10, {11, 12, 13}}};
    ASSERT_EQ(folder.load(level), 0);
    auto sequence = [](u32 word) {
        std::vector<u16> entries;
        // GetAnimatedTileLength gives the last index, not the count, hence the <=: a sequence of 5
        // entries has length 4.
        for (i32 i = 0; i <= GetAnimatedTileLength(word); ++i)
            entries.push_back(GetAnimatedTileFrame(word, static_cast<u32>(i)));
        return entries;
    };
    EXPECT_EQ(sequence(100), (std::vector<u16>{11, 12, 13, 13, 13}));
    EXPECT_EQ(sequence(101), (std::vector<u16>{11, 12, 13, 13, 13, 12, 11, 11, 11}));
    // An index past the end gives the last entry. Words on either side of the animated ones, here
    // 99 and 102, give 0 for the frame.
    EXPECT_EQ(GetAnimatedTileFrame(100, 999), 13);
    EXPECT_EQ(GetAnimatedTileFrame(99, 0), 0);
    EXPECT_EQ(GetAnimatedTileLength(99), 0);
    EXPECT_EQ(GetAnimatedTileFrame(102, 0), 0);
    EXPECT_TRUE(IsAnimatedTile(101));
    EXPECT_FALSE(IsAnimatedTile(102));
}

TEST(AnimatedTiles, RandomHoldsBuildFourCycles)
{
    LevelFolder folder;
    forge::Level level = forge::sampleLevel();
    level.animatedTiles = {{5, 4, 0, 0, 10, {21, 22}}};
    // Loading draws from this table, so the table and its index must be set before the load for
    // the holds to be predictable.
    std::memset(rndTable, 0, sizeof rndTable);
    rndIndex = 0;
    ASSERT_EQ(folder.load(level), 0);
    // A draw of 0 varies the hold by (0 - 16383) * 4 / 16384 = -3.
    std::vector<u16> expected;
    // The division drops the fraction, so -65532 / 16384 is -3 and the hold of 5 becomes 2: frame
    // 22 appears once and is repeated twice. Four such rounds of 4 entries make 16, hence the last
    // index of 15 below.
    for (int round = 0; round < 4; ++round)
        expected.insert(expected.end(), {21, 22, 22, 22});
    ASSERT_EQ(GetAnimatedTileLength(100), 15);
    for (u32 i = 0; i < expected.size(); ++i)
        EXPECT_EQ(GetAnimatedTileFrame(100, i), expected[i]) << i;
    // Pins how far loading moves the shared random index; a change in the number of draws would
    // show here.
    EXPECT_EQ(rndIndex, 16u);
}

TEST(AnimatedTiles, NoneLeavesEveryPlainWordPlain)
{
    LevelFolder folder;
    forge::Level level = forge::sampleLevel();
    level.animatedTiles.clear();
    // Layer 3 is the playfield, 24 tiles wide, so these are columns 6 and 7 of row 6, at indices
    // 150 and 151.
    level.layers[3].tiles[6 * 24 + 6] = 0;
    level.layers[3].tiles[6 * 24 + 7] = 0;
    ASSERT_EQ(folder.load(level), 0);
    EXPECT_EQ(AnimatedTileCount, 0u);
    EXPECT_FALSE(IsAnimatedTile(0));
    // Word 100 is the first animated one in the tests above. With a count of 0 it must be plain
    // again, whatever an earlier level left behind.
    EXPECT_FALSE(IsAnimatedTile(100));
}
