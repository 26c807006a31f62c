/*
 * Checks the layer renderer against a plain painter's-algorithm drawing of the same view, at each
 * depth in kDepths. A test builds a level and tile set, writes both to a data folder, loads them,
 * sets the scroll and calls DrawLayers, then compares whole buffers byte by byte. State passes
 * through globals, so masks, offsets and grids read afterwards belong to the last draw, and a test
 * that loads several levels unloads each before the next. The tests of a second fixture read the
 * gathered offsets and sections directly, and one pins a frame by checksum.
 */
#include "engine/animated_tiles.h"
#include "engine/display.h"
#include "engine/layer_renderer.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/little_endian.h"
#include "engine/load_report.h"
#include "engine/palette.h"
#include "engine/tests/data_folder.h"
#include "engine/tests/naive_painter.h"
#include "engine/tests/random_world.h"
#include "engine/tile_set.h"
#include "platform/input.h"
#include "platform/video.h"
#include "tests/support/fnv1a.h"
#include "tests/support/scoped_override.h"
#include "tools/forge/writers/level_writer.h"
#include "tools/forge/writers/tile_set_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace random_world;

using naive_painter::floorDiv;
using naive_painter::floorMod;

// A screen with guard bytes around it and a padded pitch, filled with a
// pattern so that every stray write shows.
struct Screen {
    // Bytes kept before the first row and after the last, so writes just above or below the
    // picture land inside the vector and can be seen.
    static constexpr size_t kGuard = 256;
    u32 width, height, bytesPerPixel;
    i32 pitch;
    std::vector<u8> bytes;

    Screen(u32 w, u32 h, u32 bpp) : width(w), height(h), bytesPerPixel(bpp / 8)
    {
        pitch = static_cast<i32>(w * bytesPerPixel + 24);
        bytes.resize(2 * kGuard + size_t(pitch) * h);
        // Both screens of a comparison start with the same pattern, so bytes that neither one
        // writes compare equal, pixels no layer covers included.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<u8>(i * 7 + 3);
    }
    u8* pixels() { return bytes.data() + kGuard; }
    u8* at(i32 x, i32 y) { return pixels() + ptrdiff_t(y) * pitch + ptrdiff_t(x) * bytesPerPixel; }
};

// Where two screens first differ, or "" when they are the same.
std::string firstDifference(const Screen& drawn, const Screen& painted)
{
    for (size_t i = 0; i < drawn.bytes.size(); ++i)
        if (drawn.bytes[i] != painted.bytes[i]) {
            // Counted from the first pixel, so the front guard is negative and needs floor
            // division: with pitch 344, index 0 is at -256, which is row -1, column byte 88.
            const i64 at = i64(i) - i64(Screen::kGuard);
            return "byte " + std::to_string(at) + " (row " + std::to_string(floorDiv(at, drawn.pitch)) + ", column byte " +
                   std::to_string(floorMod(at, drawn.pitch)) + ")";
        }
    return "";
}

class LayerRenderer : public ::testing::TestWithParam<Depth> {
protected:
    void SetUp() override
    {
        vidGameWidth = 320;
        vidGameHeight = 240;
    }
    void TearDown() override
    {
        FramePixels = nullptr;
        vidBitsPerPixel = 0;
    }

    void load(const forge::Level& level, const forge::TileSetFile& tiles)
    {
        folder.write("Level.lvl", forge::writeLevel(level));
        folder.write("Tiles.til", forge::writeTileSet(tiles));
        ASSERT_EQ(LoadLevel(folder.path("Level").c_str()), 0) << LastLoadFailure();
        ASSERT_EQ(LoadTileSet("Tiles"), 0) << LastLoadFailure();
        // The tile set file carries the palette, so the depth, whose step applies the palette,
        // comes last.
        useDepth(GetParam());
    }
    void useDepth(const Depth& depth)
    {
        vidBitsPerPixel = depth.bpp;
        vidPixelFormat = depth.format;
        ClearTileWorkTable();
        ApplyPalette();
    }

    // FramePixels points into the local screen only during the draw. The masks, offsets and grid
    // that DrawLayers leaves in globals outlast it and are what hiddenTiles() and rowsThatShow()
    // read.
    Screen render(const ViewRect& rect)
    {
        Screen screen(vidGameWidth, vidGameHeight, vidBitsPerPixel);
        FramePixels = screen.pixels();
        FramePitch = screen.pitch;
        DrawLayers(0, rect);
        FramePixels = nullptr;
        return screen;
    }
    Screen paint(const ViewRect& rect, bool lowDetail = false)
    {
        Screen screen(vidGameWidth, vidGameHeight, vidBitsPerPixel);
        naive_painter::Painter(screen.pixels(), screen.pitch, screen.bytesPerPixel, rect, lowDetail).paint();
        return screen;
    }

    testing_support::ScopedOverride<DisplayHooks, u32, u32> keep{displayHooks, vidGameWidth, vidGameHeight};
    DataFolder folder;
};

// Tiles wholly inside the view that the occlusion pass hid.
u32 hiddenTiles()
{
    u32 hidden = 0;
    // For a 320 x 240 view SectionRows is (240 + 63) >> 5 = 9 and SectionColumns is (320 + 255) >>
    // 7 = 4. The row loop includes its limit and the column loop does not, so 10 rows of 4
    // sections are visited.
    for (int l = 0; l < 8; ++l)
        for (int r = 0; r <= SectionRows; ++r)
            for (int c = 0; c < SectionColumns; ++c)
                for (int k = 0; k < 4; ++k) {
                    const i32 x = LayerOffsetX[l] + 128 * c + 32 * k;
                    const i32 y = LayerOffsetY[l] + 32 * r;
                    const u32 section = LayerSectionGrid[l][r][c];
                    // Tiles cut by an edge are left out, as their mask can be 0 for lying outside
                    // the view rather than for being covered.
                    const bool inside = x >= 0 && y >= 0 && x + 32 <= ViewDrawWidth && y + 32 <= ViewDrawHeight;
                    if (inside && section && TileSections[4 * section + k] && LayerRowMasks[l][r][c][k] == 0)
                        ++hidden;
                }
    return hidden;
}

TEST_P(LayerRenderer, RandomLevelsLookExactlyAsThePaintersAlgorithmDrawsThem)
{
    u32 hidden = 0;
    for (u32 seed = 1; seed <= 24; ++seed) {
        const RandomWorld world = randomWorld(seed);
        load(world.level, world.tiles);
        std::mt19937 random(seed * 977);
        UpdateAnimatedTiles();
        for (int view = 0; view < 4; ++view) {
            const bool lowDetail = seed % 6 == 0;
            displayHooks.lowDetail = lowDetail ? [] { return true; } : [] { return false; };
            // Views at the edges and inside the screen, some of odd size.
            const i32 x0 = static_cast<i32>(random() % 3 == 0 ? 0 : random() % 40);
            const i32 y0 = static_cast<i32>(random() % 3 == 0 ? 0 : random() % 40);
            // The right edge is 261 to 320 and the bottom 181 to 240, while left and top are at
            // most 39, so the view is never empty.
            const ViewRect rect{x0, y0, static_cast<i32>(320 - random() % 60), static_cast<i32>(240 - random() % 60)};
            const i32 cameraX = static_cast<i32>(random() % 3000) - 1200;
            const i32 cameraY = static_cast<i32>(random() % 2000) - 800;
            // Scroll is 16.16 fixed point. The camera runs from -1200 to 1799 across and -800 to
            // 1199 down, so negative positions are drawn too; only X gets a fraction.
            SetLayerScroll(cameraX * 65536 + static_cast<i32>(random() % 65536), cameraY * 65536);
            const Screen drawn = render(rect);
            hidden += hiddenTiles();
            ASSERT_EQ(firstDifference(drawn, paint(rect, lowDetail)), "")
                << GetParam().name << " seed " << seed << " view " << view << " camera " << cameraX << "," << cameraY;
        }
        UnloadLevel();
    }
    EXPECT_GT(hidden, 100u) << "the levels leave the occlusion pass nothing to hide";
}

// The rows of every gathered tile that show a pixel, found pixel by pixel
// over the view front to back: a row of a tile that covers shows where one
// of its covering pixels is not covered by a nearer layer yet, a row of a
// translucent tile wherever a pixel under it is not.
using RowMasks = std::vector<u32>;

u32& maskOf(RowMasks& masks, int layer, i32 g, i32 c, int k)
{
    // Same order as LayerRowMasks[layer][g][c][k], flattened: k moves by 1, c by 4 and g by 4 *
    // kGridColumns.
    return masks[((size_t(layer) * kGridRows + size_t(g)) * kGridColumns + size_t(c)) * 4 + size_t(k)];
}

// Uses the view size, offsets and grid of the last DrawLayers but not its masks, so the result can
// be held against them. Positions outside the view are skipped, which leaves the masks of tiles
// wholly outside at 0.
RowMasks rowsThatShow()
{
    RowMasks masks(size_t{8} * kGridRows * kGridColumns * 4, 0);
    const i32 width = ViewDrawWidth, height = ViewDrawHeight;
    std::vector<bool> covered(size_t(width) * size_t(height), false);
    for (int layer = 0; layer < 8; ++layer) {
        // Collected apart and merged after the layer is done, so a pixel is tested only against
        // nearer layers, not against its own.
        std::vector<size_t> coveredNow;
        for (i32 g = 0; g <= SectionRows; ++g)
            for (i32 c = 0; c < SectionColumns; ++c)
                for (int k = 0; k < 4; ++k) {
                    const u32 section = LayerSectionGrid[layer][g][c];
                    const u16 word = section ? TileSections[4 * section + k] : 0;
                    if (!word)
                        continue;
                    // The type is looked up with the low 12 bits, the flags and code with the
                    // whole word. Translucent wins over the opaque flag.
                    const bool translucent = LevelInfoBlock.tileTypes()[word & 0xFFF] == kTranslucent;
                    const bool opaque = TileSet.flags[word] && !translucent;
                    const i32 x = LayerOffsetX[layer] + 128 * c + 32 * k;
                    const i32 y = LayerOffsetY[layer] + 32 * g;
                    for (i32 r = 0; r < 32; ++r) {
                        // One little-endian word per row, with bit 0 the leftmost column. An
                        // opaque tile counts as all 32 bits set, without its code being read.
                        const u32 coverage = opaque ? ~0u : loadU32(TileSet.code[word] + 4 * r);
                        for (i32 column = 0; column < 32; ++column) {
                            const i32 px = x + column, py = y + r;
                            const bool drawn = translucent || (coverage >> column & 1);
                            if (!drawn || px < 0 || py < 0 || px >= width || py >= height)
                                continue;
                            const size_t at = size_t(py) * size_t(width) + size_t(px);
                            if (!covered[at])
                                maskOf(masks, layer, g, c, k) |= 0x80000000u >> r;
                            if (!translucent)
                                coveredNow.push_back(at);
                        }
                    }
                }
        for (size_t at : coveredNow)
            covered[at] = true;
    }
    return masks;
}

TEST_P(LayerRenderer, TheOcclusionPassKeepsExactlyTheRowsThatShowAPixel)
{
    for (u32 seed = 1; seed <= 12; ++seed) {
        const RandomWorld world = randomWorld(seed);
        load(world.level, world.tiles);
        std::mt19937 random(seed * 131);
        UpdateAnimatedTiles();
        for (int view = 0; view < 4; ++view) {
            const i32 x0 = static_cast<i32>(random() % 40);
            const ViewRect rect{x0, 0, static_cast<i32>(320 - random() % 60), static_cast<i32>(240 - random() % 60)};
            SetLayerScroll((static_cast<i32>(random() % 3000) - 1200) * 65536, (static_cast<i32>(random() % 2000) - 800) * 65536);
            // The picture is dropped; the call is made for the masks it leaves.
            render(rect);
            RowMasks expected = rowsThatShow();
            for (int l = 0; l < 8; ++l)
                for (i32 g = 0; g <= SectionRows; ++g)
                    for (i32 c = 0; c < SectionColumns; ++c)
                        for (int k = 0; k < 4; ++k)
                            ASSERT_EQ(LayerRowMasks[l][g][c][k], maskOf(expected, l, g, c, k))
                                << "seed " << seed << " view " << view << " layer " << l << " tile " << g << "," << c << "," << k;
        }
        UnloadLevel();
    }
}

// Layer 0 opaque over the whole view; layers 1 and 2 behind it with tiles
// of their own: a level of a few layers, all of the same size.
forge::Level stackedLevel(u16 front, u16 middle, u16 back, u32 frontFlags = 1)
{
    forge::Level level;
    level.tileSet = "Tiles";
    const u16 words[3] = {front, middle, back};
    for (int l = 0; l < 3; ++l) {
        // 12 x 10 tiles are 384 x 320 pixels, and 0x10000 is a speed of 1. Flag 1 repeats the
        // columns and flag 2 the rows; 3 does both.
        level.layers[l] = {true, l == 0 ? frontFlags : 3, 12, 10, 0x10000, 0x10000, {}};
        level.layers[l].tiles.assign(120, words[l]);
    }
    // Word 0 draws nothing, so this layer adds no pixel. Its speed still matters: with layer 3 at
    // 0 across, the other layers would not scroll sideways.
    level.layers[3] = {true, 3, 12, 10, 0x10000, 0x10000, std::vector<u16>(120, 0)};
    level.tileTypes.assign(8192, 0);
    return level;
}

forge::TileSetFile stackedTiles()
{
    forge::TileSetFile set;
    for (u32 i = 0; i < 1024; ++i)
        set.palette[i] = static_cast<u8>(i * 37);
    // A word is an index here: 0 is empty, 1 and 5 fill all 32 columns, 2 fills the left 16, 3 the
    // left 8 and 4 the left 20.
    set.tiles = {forge::Tile{}, forge::solidTile(20), forge::solidTile(30, 16), forge::solidTile(40, 8),
                 forge::solidTile(50, 20), forge::solidTile(60)};
    return set;
}

TEST_P(LayerRenderer, AnOpaqueFrontLayerHidesEveryTileBehindIt)
{
    // The middle layer's tiles plain, then translucent: hidden either way.
    for (const bool translucent : {false, true}) {
        forge::Level level = stackedLevel(1, 2, 5);
        if (translucent)
            level.tileTypes[2] = kTranslucent;
        load(level, stackedTiles());
        // 37 + 320 and 11 + 240 stay within the front layer's 384 x 320 pixels, so no part of the
        // view is left open.
        SetLayerScroll(37 << 16, 11 << 16);
        const ViewRect rect{0, 0, 320, 240};
        const Screen drawn = render(rect);
        for (int l = 1; l < 8; ++l)
            for (int r = 0; r < kGridRows; ++r)
                for (int c = 0; c < kGridColumns; ++c)
                    for (int k = 0; k < 4; ++k)
                        ASSERT_EQ(LayerRowMasks[l][r][c][k], 0u) << translucent << " " << l << " " << r << " " << c << " " << k;
        EXPECT_EQ(firstDifference(drawn, paint(rect)), "") << translucent;
        UnloadLevel();
    }
}

TEST_P(LayerRenderer, ATransparentTileHidesOnlyTheRowsItCoversWhole)
{
    // In front the left 16 columns of every tile; behind them, 8 columns
    // (hidden) and 20 columns (visible) on the layers after.
    struct Case {
        u16 behind;
        u32 rows;
    } cases[] = {{3, 0}, {4, ~0u}, {5, ~0u}};
    // Columns 0 to 15 are covered. Tile 3 ends at column 7, so no row shows; tile 4 reaches column
    // 19, so columns 16 to 19 show in all 32 rows and the mask is ~0u.
    for (const Case& c : cases) {
        load(stackedLevel(2, c.behind, 0, 3), stackedTiles());
        SetLayerScroll(0, 0);
        const ViewRect rect{0, 0, 320, 240};
        const Screen drawn = render(rect);
        EXPECT_EQ(LayerRowMasks[1][2][1][3], c.rows) << c.behind;
        EXPECT_EQ(firstDifference(drawn, paint(rect)), "") << c.behind;
        UnloadLevel();
    }
}

TEST_P(LayerRenderer, ATranslucentTileIsBlendedAndHidesNothing)
{
    forge::Level level = stackedLevel(1, 1, 0, 3);
    level.tileTypes[1] = kTranslucent;
    // Replaces the words of the layer behind, which would otherwise be translucent too.
    level.layers[1].tiles.assign(120, 5);
    load(level, stackedTiles());
    SetLayerScroll(0, 0);
    const ViewRect rect{0, 0, 320, 240};
    const Screen drawn = render(rect);
    EXPECT_EQ(LayerRowMasks[0][1][1][1], ~0u);
    EXPECT_EQ(LayerRowMasks[1][1][1][1], ~0u);
    EXPECT_EQ(firstDifference(drawn, paint(rect)), "");
    if (vidBitsPerPixel == 8) {
        EXPECT_EQ(drawn.bytes[Screen::kGuard + 5], BlendTable[20][60]);
    } else {
        // Byte 10 is pixel 5 at two bytes each. The mask drops the bits that the shift by 2 moves
        // from one colour field into the next.
        EXPECT_EQ(loadU16(drawn.bytes.data() + Screen::kGuard + 10),
                  static_cast<u16>(DarkPixelTable[20] + ((SolidPixelTable16[60] >> 2) & QuarterMask)));
    }

    // With hardware acceleration on, the tile is opaque by its flags.
    displayHooks.hardwareAcceleration = [] { return true; };
    // Same level, no reload: the hook alone turns the tile from blended to covering, so the layer
    // behind gets mask 0.
    const Screen solid = render(rect);
    EXPECT_EQ(LayerRowMasks[1][1][1][1], 0u);
    if (vidBitsPerPixel == 8) {
        EXPECT_EQ(solid.bytes[Screen::kGuard + 5], 20);
    }
}

TEST_P(LayerRenderer, TranslucentTilesOverARepeatingBackgroundBlendOverWhatEachOneCovers)
{
    // In front a translucent tile of many colours with holes in some rows;
    // behind it the same opaque tile in every cell, aligned with the front
    // one, but for one pixel changed in two cells of one row and a wholly
    // other tile in two cells of another row.
    forge::TileSetFile tiles = stackedTiles();
    forge::Tile front, back;
    for (u32 i = 0; i < 1024; ++i) {
        const u32 r = i / 32, k = i % 32;
        // Colour 0 is a hole: rows 2, 7, 12 and so on have them at columns 0 to 2, 9 to 11, 18 to
        // 20 and 27 to 29. The other values are 16 to 105, never 0.
        front.pixels[i] = r % 5 == 2 && k % 9 < 3 ? 0 : static_cast<u8>(16 + (i * 7 + r) % 90);
        back.pixels[i] = static_cast<u8>(16 + (i * 13 + r * 5) % 200);
    }
    forge::Tile changed = back;
    // Row 17, column 11 goes from 116 to 117. It lies under a hole of the front tile (17 % 5 is 2
    // and 11 % 9 is 2), so the changed pixel itself must show.
    changed.pixels[32 * 17 + 11] ^= 1;
    tiles.tiles.insert(tiles.tiles.end(), {front, back, changed});
    const u16 frontWord = 6, backWord = 7, changedWord = 8, otherWord = 3;
    forge::Level level = stackedLevel(frontWord, backWord, 0, 3);
    level.tileTypes[frontWord] = kTranslucent;
    for (u32 column : {2, 9}) {
        // The layer is 12 words wide, so these are rows 4 and 6, columns 2 and 9. Unchanged cells
        // lie between them, so the repeat is broken and taken up again within a row.
        level.layers[1].tiles[12 * 4 + column] = changedWord;
        level.layers[1].tiles[12 * 6 + column] = otherWord;
    }
    load(level, tiles);
    for (const i32 scroll : {0, 5, 31}) {
        SetLayerScroll(scroll << 16, (scroll / 2) << 16);
        for (const ViewRect& rect : {ViewRect{0, 0, 320, 240}, ViewRect{3, 7, 301, 229}})
            EXPECT_EQ(firstDifference(render(rect), paint(rect)), "") << scroll << " " << rect.x0;
    }
}

u64 testClockMs = 0;
u64 readTestClock() { return testClockMs; }

TEST_P(LayerRenderer, AnAnimatedTranslucentTileBlendsTheFrameItShowsNow)
{
    // In front an animated word whose frames are two translucent tiles of
    // other colours, one of them mirrored; behind it an opaque layer.
    forge::Level level = stackedLevel(200, 5, 0, 3);
    // An animated word takes the type of the word it shows, mirror bit and all.
    level.tileTypes[1] = level.tileTypes[4 | kMirrorBit] = kTranslucent;
    level.flipCopy.assign(4096, 0);
    level.flipCopy[4] = 1;
    level.firstAnimatedTile = 200;
    level.animatedTiles = {{0, 0, 0, 0, 10, {1, static_cast<u16>(4 | kMirrorBit)}}};
    load(level, stackedTiles());
    SetLayerScroll(5 << 16, 3 << 16);
    const ViewRect rect{0, 0, 320, 240};
    winSetClockSource(readTestClock, 1000);
    // The clock moves first, then the tiles, then the draw. Nothing is reloaded in between, so
    // pixels blended for the earlier frame must not be used again.
    for (const u64 ms : {0, 100, 200, 300}) {
        testClockMs = ms;
        UpdateAnimatedTiles();
        EXPECT_EQ(firstDifference(render(rect), paint(rect)), "") << ms << " ms";
    }
    winSetClockSource(nullptr, 0);
}

// gtest allows only letters, digits and underscores in the name, and it must differ for each
// depth.
INSTANTIATE_TEST_SUITE_P(Depths, LayerRenderer, ::testing::ValuesIn(kDepths),
                         [](const auto& info) { return std::string("Bits") + info.param.name; });

// Gathering only: a level whose layers are described by the cases.
class LayerGather : public ::testing::Test {
protected:
    void SetUp() override { vidGameWidth = 320, vidGameHeight = 240; }

    testing_support::ScopedOverride<DisplayHooks> keep{displayHooks};
    void load(const forge::Level& level, const forge::TileSetFile& tiles = stackedTiles())
    {
        folder.write("Level.lvl", forge::writeLevel(level));
        folder.write("Tiles.til", forge::writeTileSet(tiles));
        ASSERT_EQ(LoadLevel(folder.path("Level").c_str()), 0) << LastLoadFailure();
        ASSERT_EQ(LoadTileSet("Tiles"), 0) << LastLoadFailure();
    }
    DataFolder folder;
};

// A playfield 16 tiles (4 sections) wide, each section its own tiles.
forge::Level sectionLevel(u32 flags, i32 speedX3 = 0x10000)
{
    forge::Level level;
    level.tileSet = "Tiles";
    level.layers[3] = {true, flags, 16, 4, speedX3, 0x10000, {}};
    // Row 0 gets sections of the words 1, 2, 3, 4 and row 1 of 2, 3, 4, 5, each section four equal
    // tiles wide.
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 16; ++c)
            level.layers[3].tiles.push_back(static_cast<u16>(1 + (c / 4 + r) % 5));
    level.layers[5] = {true, 0, 4, 4, 0x8000, 0x4000, std::vector<u16>(16, 1)};
    return level;
}

TEST_F(LayerGather, ScrollFollowsEachLayersSpeed)
{
    load(sectionLevel(0));
    SetLayerScroll(1000 << 16, -(300 << 16) - 7);
    EXPECT_EQ(LayerScrollX[3], 1000 << 16);
    EXPECT_EQ(LayerScrollX[5], 500 << 16);
    // 19660807 / 4 is 4915201.75, so the result is -4915201; an arithmetic shift by 2 would round
    // down to -4915202.
    EXPECT_EQ(LayerScrollY[5], static_cast<i32>((-(300 << 16) - 7) * 0.25));  // truncated toward zero
    UnloadLevel();
    // Layer 3's speed across is 0 now, and that holds every layer at 0, layer 5 with its half
    // speed included.
    load(sectionLevel(0, 0));
    SetLayerScroll(1000 << 16, 0);
    for (int l = 0; l < 8; ++l)
        EXPECT_EQ(LayerScrollX[l], 0) << l;
}

TEST_F(LayerGather, RepeatingLayersWrapAndOthersShowNothingPastTheirEdges)
{
    // Section numbers are 1 + 4 * row + column, with 0 for none. Scroll X -40 is column -1 plus 88
    // pixels: offset -88, and flag 1 wraps column -1 to 3, number 4. Scroll Y -33 is row -2 plus
    // 31 pixels: offset -31, and flag 2 wraps row -2 to 2, numbers 9 and 10.
    struct Case {
        u32 flags;
        i32 scrollX, scrollY;
        i32 offsetX, offsetY;
        u32 first, second;  // sections of grid row 0, columns 0 and 1
    } cases[] = {
        {0, 0, 0, 0, 0, 1, 2},
        {0, -40, 0, -88, 0, 0, 1},     // left of the layer: nothing
        {1, -40, 0, -88, 0, 4, 1},     // repeating: the last section column
        {1, 3 * 128 + 5, 0, -5, 0, 4, 1},
        {2, 0, -33, 0, -31, 9, 10},   // repeating rows: the last row
        {0, 0, -33, 0, -31, 0, 0},
    };
    for (const Case& c : cases) {
        load(sectionLevel(c.flags));
        // Written straight to the layer after loading, so its speed plays no part.
        LayerScrollX[3] = c.scrollX * 65536;
        LayerScrollY[3] = c.scrollY * 65536;
        DrawLayers(0, {0, 0, 320, 240});
        EXPECT_EQ(LayerOffsetX[3], c.offsetX) << c.flags << " " << c.scrollX;
        EXPECT_EQ(LayerOffsetY[3], c.offsetY) << c.flags << " " << c.scrollY;
        auto sectionAt = [](u32 row, u32 column) { return u32{LayerRows[3][row][column]}; };
        auto expect = [&](u32 want) { return want ? sectionAt((want - 1) / 4, (want - 1) % 4) : 0u; };
        EXPECT_EQ(LayerSectionGrid[3][0][0], expect(c.first)) << c.flags << " " << c.scrollX << " " << c.scrollY;
        EXPECT_EQ(LayerSectionGrid[3][0][1], expect(c.second)) << c.flags << " " << c.scrollX << " " << c.scrollY;
        UnloadLevel();
    }
}

TEST_F(LayerGather, ViewGeometryAndLowDetail)
{
    load(sectionLevel(3));
    DrawLayers(0, {10, 20, 10 + 301, 20 + 199});
    EXPECT_EQ(ViewLeft, 10);
    EXPECT_EQ(ViewTop, 20);
    // The odd last column and row are dropped: 301 x 199 becomes 300 x 198, which gives 555 >> 7 =
    // 4 section columns and 261 >> 5 = 8 section rows.
    EXPECT_EQ(ViewDrawWidth, 300);
    EXPECT_EQ(ViewDrawHeight, 198);
    EXPECT_EQ(SectionColumns, (300 + 255) >> 7);
    EXPECT_EQ(SectionRows, (198 + 63) >> 5);
    // Shows that layer 5 is gathered at full detail, so the zeros below come from the hook.
    EXPECT_NE(LayerSectionGrid[5][0][0], 0u);
    // A view past the screen is cut to it.
    DrawLayers(0, {-50, 200, 2000, 900});
    EXPECT_EQ(ViewLeft, 0);
    EXPECT_EQ(ViewDrawWidth, 320);
    EXPECT_EQ(ViewDrawHeight, 40);

    displayHooks.lowDetail = [] { return true; };
    DrawLayers(0, {0, 0, 320, 240});
    EXPECT_NE(LayerSectionGrid[3][0][0], 0u);
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c)
            EXPECT_EQ(LayerSectionGrid[5][r][c], 0u);
}

TEST_F(LayerGather, OneViewOfAFixedLevelKeepsItsFrameChecksum)
{
    RandomWorld world = randomWorld(99);
    world.level.animatedTiles.clear();
    // Words for animated tiles have no entries now, so each becomes tile 1, and the frame does not
    // depend on the clock.
    for (auto& layer : world.level.layers)
        for (u16& word : layer.tiles)
            if ((word & 0xFFF) >= kFirstAnimated)
                word = 1;
    load(world.level, world.tiles);
    u32 sums[2];
    for (int i = 0; i < 2; ++i) {
        vidBitsPerPixel = i ? 16 : 8;
        vidPixelFormat = format565();
        ClearTileWorkTable();
        ApplyPalette();
        Screen screen(320, 240, vidBitsPerPixel);
        FramePixels = screen.pixels();
        FramePitch = screen.pitch;
        SetLayerScroll(123 << 16, 45 << 16);
        DrawLayers(0, {0, 0, 320, 240});
        FramePixels = nullptr;
        // The sum takes in the guards and spare bytes too, so a stray write changes it, as would
        // another fill pattern.
        sums[i] = testing_support::Fnv1a32(screen.bytes);
    }
    vidBitsPerPixel = 0;
    EXPECT_EQ(sums[0], 3907022321u);
    EXPECT_EQ(sums[1], 2846379099u);
}

}  // namespace
