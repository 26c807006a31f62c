/*
 * These tests check that tiles converted to 16-bit pixels hold exactly the colours that the
 * palette and pixel format give, and that each finished copy is filed in TileCopies16 under the
 * right tile word. The fixture builds a level and a tile set in memory, and load() writes them
 * out, loads them through the engine, sets a 16-bit format by hand and applies the palette. Each
 * parameterised test runs once for 565 and once for 555. The caption test stands apart, with its
 * own files and no pixel format, and checks a strip of 24-bit colours.
 */
#include "engine/animated_tiles.h"
#include "engine/layer_renderer.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/load_report.h"
#include "engine/palette.h"
#include "engine/tests/data_folder.h"
#include "engine/tile_set.h"
#include "engine/true_colour_tiles.h"
#include "platform/video.h"
#include "tools/forge/writers/level_writer.h"
#include "tools/forge/writers/tile_set_writer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Format {
    const char* name;
    u32 code, redShift, greenShift, greenBits;
};

class TrueColourTiles : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override
    {
        // The seed is fixed, so a failing word and pixel number point at the same data on the next
        // run.
        std::mt19937 random(5);
        for (u32 i = 0; i < 1024; ++i)
            tiles.palette[i] = static_cast<u8>(random());
        for (u32 t = 0; t < 6; ++t) {
            forge::Tile tile;
            for (u8& pixel : tile.pixels)
                pixel = static_cast<u8>(random());
            tiles.tiles.push_back(tile);
        }
        level.tileSet = "Tiles";
        level.layers[3] = {true, 0, 4, 4, 0x10000, 0x10000, std::vector<u16>(16, 1)};
        level.tileTypes.assign(8192, 0);
        level.flipCopy.assign(4096, 0);
        // Tile 2 is the one the tests use with kMirrorBit, so it is the one marked here.
        level.flipCopy[2] = 1;
        level.firstAnimatedTile = 100;
        // Word 100 is the animated tile, and its two frames are the ordinary tiles 2 and 3.
        level.animatedTiles = {{0, 0, 0, 0, 10, {2, 3}}};
    }
    // The depth is a global that load() sets to 16, and it must not carry over into the next test.
    void TearDown() override { vidBitsPerPixel = 0; }

    void load()
    {
        folder.write("Level.lvl", forge::writeLevel(level));
        folder.write("Tiles.til", forge::writeTileSet(tiles));
        ASSERT_EQ(LoadLevel(folder.path("Level").c_str()), 0) << LastLoadFailure();
        ASSERT_EQ(LoadTileSet("Tiles"), 0) << LastLoadFailure();
        const Format& f = GetParam();
        vidBitsPerPixel = 16;
        vidPixelFormat = {};
        vidPixelFormat.code = f.code;
        vidPixelFormat.blueBits = 5, vidPixelFormat.blueMask = 0x1F;
        vidPixelFormat.greenShift = f.greenShift, vidPixelFormat.greenBits = f.greenBits;
        // For 565 this is 63 << 5 = 0x7E0, for 555 it is 31 << 5 = 0x3E0.
        vidPixelFormat.greenMask = ((1u << f.greenBits) - 1) << f.greenShift;
        vidPixelFormat.redShift = f.redShift, vidPixelFormat.redBits = 5;
        vidPixelFormat.redMask = 0x1Fu << f.redShift;
        // The tests expect to find no copies at the start, and the format must be complete before
        // ApplyPalette, because the expected pixels combine that format with CurrentPalette.
        ClearTileWorkTable();
        ApplyPalette();
    }

    forge::TileSetFile tiles;
    forge::Level level;
    DataFolder folder;
};

// The 16-bit pixel of a palette index, straight from the pixel format.
u16 expectedPixel(u8 index, const Format& f)
{
    const u8* entry = CurrentPalette + 4 * index;
    // The top bits of red, green and blue are kept. An entry of 255, 128, 64 gives 31, 32, 8 in
    // 565, which is 0xFC08, and 31, 16, 8 in 555, which is 0x7E08.
    const u32 pixel = (u32{entry[0]} >> 3) << f.redShift | (u32{entry[1]} >> (8 - f.greenBits)) << f.greenShift |
                      (u32{entry[2]} >> 3);
    // A non-zero index whose colour rounds down to 0, such as 7, 3, 7, becomes 1, so that it
    // cannot be confused with a pixel value of 0. Index 0 keeps whatever its colour gives.
    return static_cast<u16>(index > 0 && pixel == 0 ? 1 : pixel);
}

TEST_P(TrueColourTiles, CopiesArePixelForPixelTheSolidPixels)
{
    load();
    for (u32 word : {1u, 5u, 2u | kMirrorBit}) {
        ASSERT_EQ(TileCopies16[word], nullptr);
        const u16* copy = ConvertTileTo16(word);
        EXPECT_EQ(TileCopies16[word], copy);
        for (u32 i = 0; i < 1024; i += 2) {
            const u8* pixels = TileSet.data[word];
            // One table holds the left pixel in the low half and the other the right pixel in the
            // high half, so OR joins two neighbours into one 32-bit value.
            const u32 pair = SolidPixelTable32[pixels[i]] | SolidPixelTableHigh[pixels[i + 1]];
            ASSERT_EQ(copy[i] | u32{copy[i + 1]} << 16, pair) << word << " " << i;
            ASSERT_EQ(copy[i], expectedPixel(pixels[i], GetParam())) << word << " " << i;
        }
    }
    // The mirrored copy reads its row backwards.
    EXPECT_EQ(TileCopies16[2 | kMirrorBit][31], expectedPixel(TileSet.data[2][0], GetParam()));

    // A mode change or a new tile set forgets every copy.
    ClearTileWorkTable();
    for (u16* copy : TileCopies16)
        ASSERT_EQ(copy, nullptr);
}

TEST_P(TrueColourTiles, AnAnimatedWordsCopyStaysWithTheTileItShows)
{
    load();
    UpdateAnimatedTiles();
    const u32 shown = AnimatedTileShown(100);
    // Either frame is accepted, so the test does not depend on the time at which the update runs.
    ASSERT_TRUE(shown == 2 || shown == 3);
    const u16* copy = ConvertTileTo16(100);
    EXPECT_EQ(TileCopies16[shown], copy);
    EXPECT_EQ(copy[7], expectedPixel(TileSet.data[shown][7], GetParam()));
    // Every later update hands the word the copy of the tile it shows, so
    // the copy is made once.
    UpdateAnimatedTiles();
    EXPECT_EQ(TileCopies16[shown], copy);
    // The shown tile is asked for again, since the second update may have moved on to the other
    // frame.
    EXPECT_EQ(TileCopies16[100], TileCopies16[AnimatedTileShown(100)]);
}

INSTANTIATE_TEST_SUITE_P(Formats, TrueColourTiles,
                         ::testing::Values(Format{"565", 0x565, 11, 5, 6}, Format{"555", 0x555, 10, 5, 5}),
                         [](const auto& info) { return std::string("Bits") + info.param.name; });

TEST(CaptionTiles, TheStripHoldsTheMarkedTilesInOrder)
{
    DataFolder folder;
    forge::TileSetFile tiles;
    for (u32 i = 0; i < 1024; ++i)
        tiles.palette[i] = static_cast<u8>(i * 13 + 1);
    // Tile k is filled with colour 10 x k, so a colour in the strip tells which tile it came from.
    for (u8 colour : {0, 10, 20, 30, 40})
        tiles.tiles.push_back(forge::solidTile(colour, 12));
    forge::Level level;
    level.tileSet = "Tiles";
    level.layers[3] = {true, 0, 4, 4, 0x10000, 0x10000, {}};
    level.tileTypes.assign(8192, 0);
    level.tileTypes[1] = 1;  // translucent only
    level.tileTypes[2] = 4;
    // 9 contains the bit of type 1 as well, so being translucent does not keep a marked tile out
    // of the strip.
    level.tileTypes[4] = 9;
    folder.write("Level.lvl", forge::writeLevel(level));
    folder.write("Tiles.til", forge::writeTileSet(tiles));
    ASSERT_EQ(LoadLevel(folder.path("Level").c_str()), 0);
    ASSERT_EQ(LoadTileSet("Tiles"), 0);

    const std::vector<u32> strip = CaptionTileStrip();
    // Two tiles lie side by side, which makes a strip row 64 pixels long and starts the second
    // tile at column 32.
    ASSERT_EQ(strip.size(), 2u * 32 * 32);
    auto colour = [&](u8 index) {
        const u8* e = TileSet.palette + 4 * index;
        return u32{e[0]} << 16 | u32{e[1]} << 8 | e[2];
    };
    EXPECT_EQ(strip[0], colour(20));
    EXPECT_EQ(strip[12], colour(0));           // the undrawn columns are index 0
    EXPECT_EQ(strip[31 * 64 + 32], colour(40));  // last row, second tile
    // Column 50 is column 18 of the second tile, past its 12 drawn columns.
    EXPECT_EQ(strip[31 * 64 + 50], colour(0));
}

}  // namespace
