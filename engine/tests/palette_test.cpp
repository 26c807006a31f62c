#include "engine/palette.h"

#include "engine/wide_loops.h"
#include "platform/video.h"
#include "tests/support/fnv1a.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

void setEntry(u32 i, u8 r, u8 g, u8 b)
{
    CurrentPalette[4 * i] = r;
    CurrentPalette[4 * i + 1] = g;
    CurrentPalette[4 * i + 2] = b;
}

void randomPalette(u32 seed)
{
    std::mt19937 random(seed);
    for (u8& byte : CurrentPalette)
        byte = static_cast<u8>(random());
}

u32 distance(u32 i, u32 r, u32 g, u32 b)
{
    auto sq = [](int d) { return u32(d * d); };
    return sq(int(CurrentPalette[4 * i]) - int(r)) + sq(int(CurrentPalette[4 * i + 1]) - int(g)) +
           sq(int(CurrentPalette[4 * i + 2]) - int(b));
}

TEST(Palette, NearestColourFindsAnExactCandidateAndNeverTheReservedEntries)
{
    randomPalette(7);
    BuildColourTables();
    EXPECT_EQ(std::memcmp(CurrentPalette, "\0\0\0\0", 4), 0);
    EXPECT_EQ(CurrentPalette[4 * 255], 0xFF);
    for (u32 i = 10; i < 246; ++i) {
        u8 found = NearestColour(CurrentPalette[4 * i], CurrentPalette[4 * i + 1], CurrentPalette[4 * i + 2]);
        // The first candidate within the close-enough distance wins, so an
        // exact colour may be matched to a near neighbour.
        EXPECT_LT(distance(found, CurrentPalette[4 * i], CurrentPalette[4 * i + 1], CurrentPalette[4 * i + 2]),
                  108u);
        EXPECT_TRUE(found == 0 || (found >= 10 && found < 246)) << int(found);
    }
}

TEST(Palette, AClusteredPaletteStillSearchesAWindowOfCandidates)
{
    // Every candidate a dark grey except one white: the white's search
    // window is clamped to the end of the sorted list and still finds it.
    for (u32 i = 0; i < 256; ++i)
        setEntry(i, 8, 8, 8);
    setEntry(200, 250, 250, 250);
    BuildColourTables();
    EXPECT_EQ(NearestColour(255, 255, 255), 200);
    EXPECT_EQ(CachedNearestColour(255, 255, 255), 200);
    EXPECT_EQ(ColourCache[(255 >> 3) << 10 | (255 >> 3) << 5 | (255 >> 3)], 200);
}

TEST(Palette, TablesFollowTheirFormulas)
{
    randomPalette(11);
    BuildPaletteTables();
    for (u32 j = 128; j < LIGHT_LEVELS_8; ++j)
        EXPECT_EQ(std::memcmp(LightTables8[j], LightTables8[127], 256), 0);
    for (u32 i = 0; i < 256; ++i) {
        EXPECT_EQ(LightTables8[0][i], CachedNearestColour(0, 0, 0));
        EXPECT_EQ(BlendTable[0][i], i);
        EXPECT_EQ(BlendTable[1][i], i == 0 ? 1 : i);  // column 0 is the row number
        if (i < 16) {
            EXPECT_EQ(BlendTable[i][0], i);  // the mixed rows replace column 0
        }
        EXPECT_EQ(BlendTable[15][i], 15);
        EXPECT_GE(LumaRampRemap[i], 32);
        EXPECT_LE(LumaRampRemap[i], 39);
    }
    EXPECT_EQ(BlendTable[5][7], 0);
    EXPECT_EQ(ShadeIndexTable[0], 39);
    EXPECT_EQ(ShadeIndexTable[255], 32);
    u32 p = 100, j = 50;
    EXPECT_EQ(BlendTable[p][j], CachedNearestColour((CurrentPalette[4 * j] + 2 * CurrentPalette[4 * p]) / 3,
                                                    (CurrentPalette[4 * j + 1] + 2 * CurrentPalette[4 * p + 1]) / 3,
                                                    (CurrentPalette[4 * j + 2] + 2 * CurrentPalette[4 * p + 2]) / 3));
}

// Everything BuildPaletteTables leaves behind.
std::vector<u8> paletteTables()
{
    std::vector<u8> all;
    auto add = [&all](const void* table, size_t bytes) {
        const u8* p = static_cast<const u8*>(table);
        all.insert(all.end(), p, p + bytes);
    };
    add(CurrentPalette, sizeof CurrentPalette);
    add(ColourCache, sizeof ColourCache);
    add(TintTables, sizeof TintTables);
    add(LightTables8, sizeof LightTables8);
    add(BlendTable, sizeof BlendTable);
    add(LumaRampRemap, sizeof LumaRampRemap);
    add(ShadeIndexTable, sizeof ShadeIndexTable);
    add(LuminanceTable, sizeof LuminanceTable);
    add(LuminanceQuarter, sizeof LuminanceQuarter);
    add(LuminanceEighth, sizeof LuminanceEighth);
    // And the searches that later callers make.
    for (u32 c = 0; c < 64; ++c)
        all.push_back(NearestColour(c * 4, 255 - c * 4, (c * 37) % 256));
    return all;
}

std::vector<u8> tablesOf(u32 seed, int changedEntry = -1)
{
    randomPalette(seed);
    if (changedEntry >= 0)
        setEntry(static_cast<u32>(changedEntry), 255, 0, 255);
    BuildPaletteTables();
    return paletteTables();
}

// Levels of one tile set share a palette, so its tables are kept and reused:
// reused or built afresh, they are the same; a palette that differs in one
// entry gets its own.
TEST(Palette, APaletteSeenBeforeGetsTheSameTablesAsAFreshBuild)
{
    const std::vector<u8> first = tablesOf(21);
    for (u32 other = 30; other < 38; ++other)  // more palettes than are kept
        tablesOf(other);
    const std::vector<u8> fresh = tablesOf(21);
    EXPECT_TRUE(first == fresh);
    tablesOf(22);
    EXPECT_TRUE(tablesOf(21) == fresh);

    const std::vector<u8> changed = tablesOf(21, 100);
    EXPECT_FALSE(changed == fresh);
    for (u32 other = 30; other < 38; ++other)
        tablesOf(other);
    EXPECT_TRUE(tablesOf(21, 100) == changed);
    EXPECT_TRUE(tablesOf(21) == fresh);
}

// The tables of a few palettes, and the search over a grid of colours,
// against what the search gave when these figures were taken: the choice
// among candidates (the first close enough, else the first of the nearest)
// holds bit for bit however the search is made. The palettes give close
// matches, ties among repeated entries, and searches where nothing is close.
TEST(Palette, TablesOfFixedPalettesAreTheOnesTheSearchHasAlwaysGiven)
{
    struct Case {
        const char* what;
        void (*make)();
        u64 hash;
    } cases[] = {
        {"random entries", [] { randomPalette(41); }, 1834674447995927144ull},
        {"eight colours repeated",
         [] {
             std::mt19937 random(5);
             for (u32 i = 0; i < 256; ++i) {
                 const u32 c = random() % 8;
                 setEntry(i, static_cast<u8>(c * 36), static_cast<u8>(255 - c * 30), static_cast<u8>(c * 97 % 256));
             }
         },
         11331916502283500852ull},
        {"greys two apart",
         [] {
             for (u32 i = 0; i < 256; ++i)
                 setEntry(i, static_cast<u8>(i / 2 * 2), static_cast<u8>(i / 2 * 2), static_cast<u8>(i / 2 * 2));
         },
         5052299645064279557ull},
        {"a dark cluster and one white",
         [] {
             for (u32 i = 0; i < 256; ++i)
                 setEntry(i, static_cast<u8>(8 + i % 3), 8, static_cast<u8>(8 + i % 5));
             setEntry(200, 250, 250, 250);
         },
         16776960356126154983ull},
    };
    for (LoopForm form : {LoopForm::Plain, LoopForm::Wide}) {
        if (!LoopFormAvailable(form))
            continue;
        UseLoopForm(form);
        for (const Case& c : cases) {
            // Other palettes first, so that the tables are made afresh
            // rather than given back from those kept.
            for (u32 other = 50; other < 55; ++other) {
                randomPalette(other);
                BuildPaletteTables();
            }
            std::memset(CurrentPalette, 0, sizeof CurrentPalette);
            c.make();
            BuildPaletteTables();
            std::vector<u8> all = paletteTables();
            for (u32 r = 0; r < 256; r += 5)
                for (u32 g = 0; g < 256; g += 7)
                    for (u32 b = 0; b < 256; b += 3)
                        all.push_back(NearestColour(r, g, b));
            EXPECT_EQ(testing_support::Fnv1a64(all), c.hash) << c.what << (form == LoopForm::Wide ? ", wide" : ", plain");
        }
    }
    UseLoopForm(LoopForm::Wide);
}

TEST(Palette, PlayerRemapMovesTheFourRangesAndAZeroWordIsTheIdentity)
{
    MakePlayerRemap(0, 0);
    for (u32 i = 0; i < 256; ++i)
        EXPECT_EQ(PlayerRemapTables[i], i);
    MakePlayerRemap(0, 64 | 72 << 8 | 250 << 16 | 16u << 24);
    EXPECT_EQ(PlayerRemapTables[15], 15);
    EXPECT_EQ(PlayerRemapTables[16], 64);
    EXPECT_EQ(PlayerRemapTables[31], 79);
    EXPECT_EQ(PlayerRemapTables[32], 250);
    EXPECT_EQ(PlayerRemapTables[39], 255);  // clamped, not wrapped
    EXPECT_EQ(PlayerRemapTables[47], 23);
    EXPECT_EQ(PlayerRemapTables[48], 48);
}

TEST(Palette, SixteenBitSolidTablesKeepBlackVisible)
{
    vidBitsPerPixel = 16;
    vidPixelFormat = {};
    vidPixelFormat.code = 0x565;
    vidPixelFormat.greenShift = 5;
    vidPixelFormat.redShift = 11;
    randomPalette(3);
    setEntry(0, 0, 0, 0);
    setEntry(20, 4, 2, 4);  // below one step of every channel
    setEntry(21, 0xFF, 0x80, 0x08);
    ApplyPalette();
    EXPECT_EQ(PixelTable16[20], 0);
    EXPECT_EQ(SolidPixelTable16[0], 0);
    EXPECT_EQ(SolidPixelTable16[20], 1);
    EXPECT_EQ(PixelTable16[21], 0xF800 | (0x80 >> 2) << 5 | 1);
    EXPECT_EQ(SolidPixelTableHigh[21], u32{PixelTable16[21]} << 16);
    vidBitsPerPixel = 0;
}

}  // namespace

namespace {

TEST(Palette, SixteenBitShadingTablesAtFiveSixFive)
{
    vidBitsPerPixel = 16;
    vidPixelFormat = {};
    vidPixelFormat.code = 0x565;
    vidPixelFormat.blueBits = 5;
    vidPixelFormat.blueMask = 0x001F;
    vidPixelFormat.greenShift = 5;
    vidPixelFormat.greenBits = 6;
    vidPixelFormat.greenMask = 0x07E0;
    vidPixelFormat.redShift = 11;
    vidPixelFormat.redBits = 5;
    vidPixelFormat.redMask = 0xF800;
    randomPalette(5);
    ApplyPalette();
    EXPECT_EQ(HalfMask, 0x7BEFu);
    EXPECT_EQ(QuarterMask, 0x39E7u);
    EXPECT_EQ(AverageMask, 0xF7DEu);
    EXPECT_EQ(std::memcmp(LightPixelTables16[32], PixelTable16, sizeof PixelTable16), 0);
    for (u32 i = 0; i < 256; ++i)
        EXPECT_EQ(HalfPixelTable[i], (u32{PixelTable16[i]} >> 1) & 0x7BEF);
    // The increments stop at the field's budget instead of spilling over.
    EXPECT_EQ(LightAddTables[0][63][31], u32{LIGHT_ADD_MAX});
    EXPECT_EQ(LightAddTables[0][10][7], 35u);
    EXPECT_EQ(LightAddTables[2][40][3], u32{(81 / 2 + 60) << 20});
    EXPECT_EQ(ShadeTable16[0], (0u << 11 | (32u >> 2) << 5 | (32u >> 3)) & 0xF7DE);
    vidBitsPerPixel = 0;
}

}  // namespace
