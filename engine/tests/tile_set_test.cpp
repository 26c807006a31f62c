/*
 * Checks the loading of a packed tile set against tiles built in the test. A level is loaded
 * first, because it says which tiles get mirrored copies and which words are animated; the tile
 * set is then written to a file and loaded into the global TileSet. The tests read back pixels,
 * run lists, coverage masks and flags from there. Damaged files must give the right error code and
 * leave the set empty.
 */
#include "engine/animated_tiles.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/level_header.h"
#include "engine/little_endian.h"
#include "engine/load_report.h"
#include "engine/palette.h"
#include "engine/tests/data_folder.h"
#include "engine/tile_set.h"
#include "tools/forge/writers/header_file.h"
#include "tools/forge/writers/sample_files.h"

#include <gtest/gtest.h>

#include <cstring>

using forge::Bytes;

namespace {

// The sample level (for its flip-copy flags and animated tiles) and a tile
// set written as "Tiles.til".
struct TileFolder : DataFolder {
    // A gtest ASSERT cannot be used in a constructor, so the result of LoadLevel is kept in loaded
    // for the test to check. The level has to be loaded before load() is called, since it decides
    // the mirrored copies and the animated words.
    explicit TileFolder(const forge::Level& level = forge::sampleLevel())
    {
        forge::writeSampleFiles(path("."));
        write("Level.lvl", forge::writeLevel(level));
        loaded = LoadLevel(path("Level").c_str());
    }
    // Replaces Tiles.til on each call and returns the code of LoadTileSet, 0 on success.
    i32 load(const Bytes& tiles) const
    {
        write("Tiles.til", tiles);
        return LoadTileSet("Tiles");
    }
    i32 loaded;
};

// The stored code of a tile: its coverage rows and its run lists.
struct StoredCode {
    // One word for each row; bit x stands for column x, so a lone pixel in column 31 gives
    // 0x80000000.
    std::array<u32, 32> coverage{};
    // Each row is a count byte followed by that many pairs of skip and run length: {1, 0, 16}
    // skips nothing and draws 16 pixels.
    std::vector<Bytes> rows;
};

// Splits a code into 32 coverage words (128 bytes) and the 32 run lists behind them. The lists
// vary in length and have no index, so each is found only by walking over those before it. The
// code must be whole, as the count bytes alone decide how far this reads.
StoredCode readCode(const u8* code)
{
    StoredCode out;
    for (int r = 0; r < 32; ++r)
        out.coverage[r] = loadU32(code + 4 * r);
    const u8* at = code + 128;
    for (int r = 0; r < 32; ++r) {
        // The count byte plus two bytes a pair: a count of 2 takes 5 bytes, and an empty row is
        // the single byte 0.
        out.rows.emplace_back(at, at + 1 + 2 * at[0]);
        at += 1 + 2 * at[0];
    }
    return out;
}

}  // namespace

// Compares what was loaded with the very streams that were packed, so the expected code comes from
// the forge and not from the loader.
TEST(TileSet, LoadsPaletteFlagsPixelsCodeAndMasks)
{
    TileFolder folder;
    ASSERT_EQ(folder.loaded, 0);
    const forge::TileSetFile set = forge::sampleTileSet();
    const forge::TileSetStreams streams = forge::tileSetStreams(set);
    ASSERT_EQ(folder.load(forge::packTileSet(streams)), 0) << LastLoadFailure();
    EXPECT_EQ(TileSet.tileCount, 6u);
    EXPECT_EQ(std::memcmp(TileSet.palette, set.palette.data(), 1024), 0);
    // The colour tables pin entry 0 to black and entry 255 to white.
    EXPECT_EQ(std::memcmp(CurrentPalette + 4, set.palette.data() + 4, 254 * 4), 0);
    // The OR of the three colour bytes is 0 only if each is 0; the AND below is 0xFF only if each
    // is 0xFF.
    EXPECT_EQ(CurrentPalette[0] | CurrentPalette[1] | CurrentPalette[2], 0);
    EXPECT_EQ(CurrentPalette[4 * 255] & CurrentPalette[4 * 255 + 1] & CurrentPalette[4 * 255 + 2], 0xFF);
    EXPECT_NE(TileSet.flags[1], 0);
    EXPECT_EQ(TileSet.flags[2], 0);
    for (u32 t = 0; t < 6; ++t) {
        EXPECT_EQ(std::memcmp(TileSet.data[t], set.tiles[t].pixels.data(), 1024), 0) << t;
        // Stream 0 holds the headers, with a table of four-byte offsets into the code in stream 2.
        const u8* code = streams.streams[2].data() + loadU32(streams.streams[0].data() + forge::kTileCodeOffsetsAt + 4 * t);
        StoredCode expected = readCode(code), loaded = readCode(TileSet.code[t]);
        EXPECT_EQ(loaded.coverage, expected.coverage) << t;
        EXPECT_EQ(loaded.rows, expected.rows) << t;
        EXPECT_EQ(std::memcmp(TileSet.mask[t], expected.coverage.data(), 128), 0) << t;
    }
    EXPECT_EQ(readCode(TileSet.code[2]).rows[0], (Bytes{1, 0, 16}));
    // Words without a tile draw as the blank tile; their masks are the stored ones.
    EXPECT_EQ(TileSet.data[6], BlankTileData());
    EXPECT_EQ(TileSet.code[4095], BlankTileCode());
    // Compares addresses, not contents: a word past the six tiles shares the mask of tile 0.
    EXPECT_EQ(TileSet.mask[6], TileSet.mask[0]);
}

// Covers a tile with a copy asked for, one without, and one that the level asks for but the set
// does not have.
TEST(TileSet, BuildsTheMirroredCopiesTheLevelAsksFor)
{
    forge::Level level = forge::sampleLevel();
    level.flipCopy[4] = 1;
    level.flipCopy[10] = 1;  // past the tile count: skipped
    TileFolder folder(level);
    ASSERT_EQ(folder.loaded, 0);
    forge::TileSetFile set = forge::sampleTileSet();
    forge::Tile& tile = set.tiles[4];
    tile = {};
    // Columns 3 to 6 and 17 to 21 of row 0 are filled, each with its own column number. Read from
    // the other end they land in columns 25 to 28 and 10 to 14, so the mirrored list is skip 10,
    // draw 5, skip 10, draw 4.
    for (u32 k : {3, 4, 5, 6, 17, 18, 19, 20, 21})
        tile.pixels[k] = static_cast<u8>(k);
    // Column 0 of row 1, which moves to column 31: byte 63 of the mirrored pixels and the top bit
    // of the coverage.
    tile.pixels[32] = 99;
    ASSERT_EQ(folder.load(forge::writeTileSet(set)), 0);

    const u32 m = 4 | kMirrorBit;
    StoredCode mirrored = readCode(TileSet.code[m]);
    EXPECT_EQ(readCode(TileSet.code[4]).rows[0], (Bytes{2, 3, 4, 10, 5}));
    EXPECT_EQ(mirrored.rows[0], (Bytes{2, 10, 5, 10, 4}));
    EXPECT_EQ(mirrored.coverage[1], 0x80000000u);
    EXPECT_EQ(mirrored.rows[2], (Bytes{0}));
    for (u32 k = 0; k < 32; ++k)
        EXPECT_EQ(TileSet.data[m][k], tile.pixels[31 - k]) << k;
    EXPECT_EQ(TileSet.data[m][63], 99);
    EXPECT_EQ(TileSet.flags[m], TileSet.flags[4]);
    EXPECT_EQ(loadU32(TileSet.mask[m] + 4), 0x80000000u);  // the stored mirrored mask

    // Tile 2 has columns 0 to 15 filled in row 0, so its copy covers 16 to 31.
    StoredCode half = readCode(TileSet.code[2 | kMirrorBit]);
    EXPECT_EQ(half.coverage[0], 0xFFFF0000u);
    EXPECT_EQ(half.rows[0], (Bytes{1, 16, 16}));
    EXPECT_EQ(TileSet.data[3 | kMirrorBit], BlankTileData());
    EXPECT_EQ(TileSet.data[10 | kMirrorBit], BlankTileData());
}

// Every row of a tile full of different pixels and holes comes back read
// from its end, pixels and coverage bits alike.
TEST(TileSet, MirroredCopiesTurnEveryRowRound)
{
    forge::Level level = forge::sampleLevel();
    level.flipCopy[4] = 1;
    TileFolder folder(level);
    ASSERT_EQ(folder.loaded, 0);
    forge::TileSetFile set = forge::sampleTileSet();
    // The holes shift from row to row, as 32 is not a multiple of 7: columns 3, 10, 17 in row 0
    // but 6, 13, 20 in row 1. Since 37 is odd, the other pixels of a row all differ, and a swapped
    // pair would show.
    for (u32 k = 0; k < kTilePixels; ++k)
        set.tiles[4].pixels[k] = k % 7 == 3 ? 0 : static_cast<u8>(k * 37 + k / 32);
    ASSERT_EQ(folder.load(forge::writeTileSet(set)), 0);

    const u8* pixels = TileSet.data[4 | kMirrorBit];
    const StoredCode plain = readCode(TileSet.code[4]), mirrored = readCode(TileSet.code[4 | kMirrorBit]);
    for (u32 row = 0; row < 32; ++row) {
        for (u32 column = 0; column < 32; ++column)
            ASSERT_EQ(pixels[32 * row + column], set.tiles[4].pixels[32 * row + 31 - column]) << row << " " << column;
        for (u32 bit = 0; bit < 32; ++bit)
            ASSERT_EQ(mirrored.coverage[row] >> bit & 1, plain.coverage[row] >> (31 - bit) & 1) << row << " " << bit;
    }
}

// An animated word has no image of its own: its entries point at those of its current frame.
TEST(TileSet, AnimatedWordsTakeTheEntriesOfTheirFrame)
{
    forge::Level level = forge::sampleLevel();
    level.animatedTiles = {{0, 0, 0, 0, 0, {2 | kMirrorBit, 3}}, {0, 0, 0, 0, 0, {4}}};
    TileFolder folder(level);
    ASSERT_EQ(folder.loaded, 0);
    ASSERT_EQ(folder.load(forge::writeTileSet(forge::sampleTileSet())), 0);
    UpdateAnimatedTiles();
    // Speed 0 keeps the first frame.
    EXPECT_EQ(TileSet.data[100], TileSet.data[2 | kMirrorBit]);
    // The frame is already mirrored, and the mirror bit on the word does not turn it back: both
    // forms of word 100 use the mirrored copy of tile 2.
    EXPECT_EQ(TileSet.code[100 | kMirrorBit], TileSet.code[2 | kMirrorBit]);
    EXPECT_EQ(TileSet.mask[101], TileSet.mask[4]);
    EXPECT_EQ(TileSet.mask[101 | kMirrorBit], TileSet.mask[4 | kMirrorBit]);
    EXPECT_EQ(TileSet.flags[101], TileSet.flags[4]);
    EXPECT_EQ(LevelInfoBlock.tileTypes()[101], LevelInfoBlock.tileTypes()[4]);
    // Pins the value, so that two types left at 0 cannot pass as a copy.
    EXPECT_EQ(LevelInfoBlock.tileTypes()[101], 1);
}

TEST(TileSet, ErrorCodes)
{
    const forge::TileSetStreams good = forge::tileSetStreams(forge::sampleTileSet());
    const Bytes file = forge::packTileSet(good);
    // Changes the unpacked streams and packs them again, so the fault lies in the contents and not
    // in the packing.
    auto damaged = [&](auto change) {
        forge::TileSetStreams streams = good;
        change(streams);
        return forge::packTileSet(streams);
    };
    // Makes the CRC right again after a change to the packed bytes; otherwise the CRC check would
    // answer before the check under test.
    auto refreshed = [](Bytes b) {
        forge::refreshHeaderCrc(b);
        return b;
    };
    // In the packed file, pairs of packed and unpacked sizes start at byte 50, 8 bytes a stream,
    // so the first stream starts at 50 + 8 * 4 = 82. In the code stream, a tile with no pixels
    // takes 128 + 32 = 160 bytes, so 160 + 129 is the first skip of the tile after it.
    struct Case {
        const char* what;
        Bytes bytes;
        i32 code;
    } cases[] = {
        {"last signature byte", [&] { Bytes b = file; b[7] = 0xAE; return b; }(), kHeaderCorrupt},
        {"length", Bytes(file.begin(), file.end() - 1), kPrematureEnd},
        {"shorter than the header", Bytes(file.begin(), file.begin() + 20), kPrematureEnd},
        {"damaged last byte", [&] { Bytes b = file; b.back() ^= 1; return b; }(), kCrcError},
        {"damaged zlib stream with a right CRC", refreshed([&] { Bytes b = file; b[82 + 8] ^= 0xFF; return b; }()), kCrcError},
        {"unpacked size other than announced", refreshed(withU32(file, 54, 107000)), kDecompressionError},
        {"streams longer than the file", refreshed(withU32(file, 50 + 8 * 3, 1u << 24)), kFileCorrupt},
        {"headers larger than their record", damaged([](auto& s) { s.streams[0].resize(107525); }), kFileCorrupt},
        {"more than 4096 tiles", damaged([](auto& s) { forge::setU32(s.streams[0], forge::kTileCountAt, 4097); }), kFileCorrupt},
        {"data offset past the pixels",
         damaged([](auto& s) { forge::setU32(s.streams[0], forge::kTileDataOffsetsAt + 4 * 5, 5 * 1024 + 1); }), kFileCorrupt},
        {"code offset past the code",
         damaged([](auto& s) { forge::setU32(s.streams[0], forge::kTileCodeOffsetsAt + 4 * 5, 1u << 20); }), kFileCorrupt},
        {"run list longer than the code", damaged([](auto& s) { s.streams[2].resize(s.streams[2].size() - 1); }), kFileCorrupt},
        {"run list of 33 pairs", damaged([](auto& s) { s.streams[2][128] = 33; }), kFileCorrupt},
        {"runs past 32 pixels", damaged([](auto& s) { s.streams[2][160 + 129] = 1; }), kFileCorrupt},
        {"mask past the masks",
         damaged([](auto& s) { forge::setU32(s.streams[0], forge::kTileMaskOffsetsAt + 4 * (0x1000 + 5), 12 * 128 - 1); }),
         kFileCorrupt},
    };
    for (const Case& c : cases) {
        TileFolder folder;
        ASSERT_EQ(folder.loaded, 0);
        EXPECT_EQ(folder.load(c.bytes), c.code) << c.what;
        // The log line names the file.
        EXPECT_EQ(LastLoadFailure(), std::string("TILESET: Tiles.til: ") + PackedFileErrorText(c.code)) << c.what;
        // A failed load must not leave a half-filled set behind.
        EXPECT_EQ(TileSet.tileCount, 0u) << c.what;
        EXPECT_EQ(TileSet.data[1], BlankTileData()) << c.what;
    }
}

// A row of sixteen one-pixel runs has the longest run list: its pairs are
// counted to the last, within the code stream and at its very end.
TEST(TileSet, TheLongestRunListsAreCountedToTheirLastPair)
{
    forge::TileSetFile set = forge::sampleTileSet();
    struct Case {
        u32 tile, row;
    } cases[] = {{1, 0}, {static_cast<u32>(set.tiles.size() - 1), 31}};
    // Holes in even columns and pixels in odd ones give 16 pairs of skip 1, run 1: a list of 33
    // bytes.
    for (const Case& c : cases)
        for (u32 x = 0; x < 32; ++x)
            set.tiles[c.tile].pixels[32 * c.row + x] = x % 2 ? 9 : 0;
    const forge::TileSetStreams good = forge::tileSetStreams(set);
    for (const Case& c : cases) {
        // Starts behind the coverage words; the loop below then steps over the lists of the
        // earlier rows.
        u32 list = loadU32(good.streams[0].data() + forge::kTileCodeOffsetsAt + 4 * c.tile) + 128;
        for (u32 row = 0; row < c.row; ++row)
            list += 1 + 2 * good.streams[2][list];
        ASSERT_EQ(good.streams[2][list], 16) << c.tile;
        {
            // The inner scope ends this folder before the one for the damaged set is made.
            TileFolder folder;
            ASSERT_EQ(folder.load(forge::packTileSet(good)), 0) << c.tile;
            EXPECT_EQ(readCode(TileSet.code[c.tile]).rows[c.row],
                      Bytes(good.streams[2].begin() + list, good.streams[2].begin() + list + 33))
                << c.tile;
        }
        forge::TileSetStreams streams = good;
        // Bytes 31 and 32 of the list are its 16th pair. With that run raised to 2, the row adds
        // up to 16 skipped and 17 drawn.
        ++streams.streams[2][list + 32];  // the last run covers a 33rd pixel
        TileFolder folder;
        EXPECT_EQ(folder.load(forge::packTileSet(streams)), kFileCorrupt) << c.tile;
    }
}

// A name that leads out of the folder gives the same result as a missing file, while an unusual
// extension does not stop the load.
TEST(TileSet, MissingFilesAndNamesOutsideTheFolder)
{
    TileFolder folder;
    EXPECT_EQ(LoadTileSet("Nothing"), 1);
    EXPECT_EQ(LastLoadFailure(), "File not found: Nothing.til");
    EXPECT_EQ(LoadTileSet("../Sample.til"), 1);
    EXPECT_EQ(LoadTileSet("/etc/Sample"), 1);
    EXPECT_EQ(LoadTileSet("Sample.xyz"), 0);
}

// The set is loaded and seen to differ from the blank tile first, so the blank entries afterwards
// are the work of UnloadLevel. Mirrored entries must go back to the blank tile as well.
TEST(TileSet, UnloadingTheLevelForgetsTheTiles)
{
    TileFolder folder;
    ASSERT_EQ(LoadTileSet("Sample"), 0);
    EXPECT_NE(TileSet.data[1], BlankTileData());
    UnloadLevel();
    EXPECT_EQ(TileSet.tileCount, 0u);
    EXPECT_EQ(TileSet.data[1], BlankTileData());
    EXPECT_EQ(TileSet.code[2 | kMirrorBit], BlankTileCode());
}
