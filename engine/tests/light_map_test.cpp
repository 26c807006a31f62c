#include "engine/light_map.h"

#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/level_data.h"
#include "engine/palette.h"
#include "engine/tests/effects_screen.h"
#include "engine/wide_loops.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr i32 kPx = 65536;

class LightMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEffectsInputs();
        effectsPlayer = FieldsOf(player);
        ViewportCount = 1;
        ViewportWidth = 64;
        ViewportHeight = 48;
        WaterLine = kNoWater;
        BuildNoiseTable();
        std::memset(LightMap, 64, sizeof LightMap);
    }
    void TearDown() override { ResetEffectsInputs(); }
    EffectsPlayerValues player;
};

TEST_F(LightMapTest, NoiseTablesComeFromTheSourceMatrix)
{
    // Entry 0: a = 0, b = N[5][1] = 4, c = N[5][3] = 6.
    EXPECT_EQ(NoiseTable555[0], 2u << 20 | 13u << 10 | 3u);
    EXPECT_EQ(NoiseTable565[0], 2u << 20 | 6u << 10 | 3u);
    // Entry 63: a = N[7][7] = 4, b = N[4][0] = 0, c = N[4][2] = 3.
    EXPECT_EQ(NoiseTable555[63], 15u << 20 | 9u << 10 | 7u);
}

TEST_F(LightMapTest, TheWindowNeverLeavesTheMap)
{
    struct Case {
        u32 width, height;
        i32 views, left, top;
        i32 firstRow, firstColumn, lastRow, lastColumn;
    } cases[] = {
        {640, 480, 1, 0, 0, 0, 0, 64, 84},
        {640, 240, 2, 0, 240, 35, 0, 34, 84},
        {320, 240, 4, 320, 240, 35, 64, 34, 44},
        {640, 600, 1, 0, 0, 0, 0, 64, 84},  // taller than the map holds
    };
    for (const Case& c : cases) {
        TestScreen screen(c.width, c.height, 8, 0);
        ViewportCount = c.views;
        ViewportWidth = c.views == 4 ? 320 : 640;
        ViewportHeight = c.views > 1 ? 240 : 480;
        SelectLightWindow(c.left, c.top);
        const LightWindow& w = CurrentLightWindow();
        EXPECT_EQ(w.firstRow, c.firstRow);
        EXPECT_EQ(w.firstColumn, c.firstColumn);
        EXPECT_EQ(w.lastRow, c.lastRow);
        EXPECT_EQ(w.lastColumn, c.lastColumn);
        EXPECT_LT(w.firstRow + w.lastRow, LIGHT_MAP_ROWS);
        EXPECT_LT(w.firstColumn + w.lastColumn, LIGHT_MAP_COLUMNS);
    }
}

TEST_F(LightMapTest, AmbientCurveAndLightsStayInRange)
{
    TestScreen screen(64, 48, 8, 0);
    SelectLightWindow(0, 0);
    const LightWindow& w = CurrentLightWindow();
    const u8 before[] = {10, 38, 46, 47, 100};
    const u8 after[] = {14, 40, 40, 41, 94};
    for (i32 k = 0; k < 5; ++k)
        w.cell(k, 0) = before[k];
    SetAmbientLight(40);
    for (i32 k = 0; k < 5; ++k)
        EXPECT_EQ(w.cell(k, 0), after[k]) << k;

    std::memset(LightMap, 120, sizeof LightMap);
    AddLightRing(5, 5, 3, 500);
    AddLightCircle(5, 5, 2, 400);
    AddLightCircleClamped(5, 5, 1, 90);
    EXPECT_EQ(w.cell(5, 8), 127);  // on the ring
    EXPECT_EQ(w.cell(5, 5), 64);
    AddLightRing(5, 5, 3, -300);
    EXPECT_EQ(w.cell(5, 8), 0);
    AddWorldLight(0, 20 * kPx, 20 * kPx, -200);
    EXPECT_EQ(w.cell(5, 5), 0);  // (20 + 16 + 4) / 8
    for (i32 j = 0; j <= w.lastRow; ++j)
        for (i32 i = 0; i <= w.lastColumn; ++i)
            ASSERT_LE(w.cell(i, j), 127);
    // A circle reaching past the window's corner touches nothing outside it.
    u8 outside = LightMap[w.lastRow + 1][0];
    AddLightCircle(0, w.lastRow, 6, 0);
    EXPECT_EQ(LightMap[w.lastRow + 1][0], outside);
}

TEST_F(LightMapTest, WorldLightWeighsTheFourCornersAboutThePoint)
{
    TestScreen screen(64, 48, 8, 0);
    SelectLightWindow(0, 0);
    const LightWindow& w = CurrentLightWindow();
    // View pixel 3 + 16 + 4 = 23 across and 10 + 16 + 4 = 30 down: cell
    // (2, 3), fractions 7 and 6.
    player.cameraX = 100 * kPx;
    player.cameraY = 50 * kPx;
    AddWorldLight(0, 103 * kPx, 60 * kPx, 10);
    EXPECT_EQ(w.cell(2, 3), 64 + 10 + 13);
    EXPECT_EQ(w.cell(3, 3), 64 + 10 + 7);
    EXPECT_EQ(w.cell(2, 4), 64 + 10 + 9);
    EXPECT_EQ(w.cell(3, 4), 64 + 10 + 3);
}

TEST_F(LightMapTest, DrawLightMapRelaxesTowardTheTargetAndLightsTheObjects)
{
    TestScreen screen(160, 96, 8, 0);
    for (u32 k = 0; k < LIGHT_LEVELS_8; ++k)
        std::memset(LightTables8[k], static_cast<int>(k), 256);
    player.lightOn = 1;
    player.lightLevel = 50;
    player.lightTarget = 30;
    player.x = player.y = -1000 * kPx;  // the player's own pool far away
    static ObjectLight lamp;
    lamp = {40 * kPx, 20 * kPx, 0, 9, 12};  // a ring of radius 6
    effectsHooks.objectLights = [](ObjectLight* out, i32) {
        out[0] = lamp;
        return 1;
    };
    std::memset(LightMap, 49, sizeof LightMap);
    DrawLightMap(0);
    EXPECT_EQ(player.lightLevel, 49);
    const LightWindow& w = CurrentLightWindow();
    EXPECT_EQ(w.cell(0, 0), 49);  // not smoothed: the border
    EXPECT_EQ(w.cell(20, 14), 49);  // far from the lamp, smoothing keeps the level
    // The ring about cell (7, 4) brightens its outline; smoothing spreads it.
    EXPECT_GT(w.cell(7, 10), 49);
    EXPECT_GE(screen.at(0, 0), 49u);  // applied: the tables give the level

    // Without ambient lighting the level snaps to neutral.
    effectsHooks.ambientLighting = [] { return false; };
    DrawLightMap(0);
    EXPECT_EQ(player.lightLevel, 64);
    // Paused: the window is filled with the level less 16 instead of smoothed.
    effectsHooks.gamePaused = [] { return true; };
    DrawLightMap(0);
    EXPECT_EQ(w.cell(3, 3), 48);
    // Low detail without ambient lighting does no light work at all.
    effectsHooks.lowDetail = [] { return true; };
    w.cell(3, 3) = 5;
    DrawLightMap(0);
    EXPECT_EQ(w.cell(3, 3), 5);
}

// Held, by the pause key, by the menu's pause or while the application is
// inactive, the window is filled with the level less 16 instead of smoothed.
TEST_F(LightMapTest, AHeldGameFillsTheWindowFlat)
{
    TestScreen screen(160, 96, 8, 0);
    player.lightOn = 1;
    player.lightLevel = player.lightTarget = 50;
    player.x = player.y = -1000 * kPx;
    const u8 savedAppState = winAppState;
    struct Case {
        const char* what;
        bool paused;
        u8 appState;
        u8 cell;
    } cases[] = {
        {"playing", false, 0, 50},
        {"pause key", true, 0, 34},
        {"inactive", false, 1, 34},
        {"menu pause", false, 4, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        static bool paused;
        paused = c.paused;
        effectsHooks.gamePaused = [] { return paused; };
        winAppState = c.appState;
        std::memset(LightMap, 50, sizeof LightMap);
        DrawLightMap(0);
        EXPECT_EQ(CurrentLightWindow().cell(3, 3), c.cell);
    }
    winAppState = savedAppState;
}

TEST_F(LightMapTest, ApplyAtEightBitsInterpolatesAndDithers)
{
    TestScreen screen(36, 14, 8);  // a partial block column and a partial band
    for (u32 k = 0; k < LIGHT_LEVELS_8; ++k)
        for (u32 p = 0; p < 256; ++p)
            LightTables8[k][p] = static_cast<u8>(k + (p == 200 ? 100 : 0));
    screen.fill(7);
    SelectLightWindow(0, 0);
    const LightWindow& w = CurrentLightWindow();
    // Block (0, 0): 10 left, 50 right: level 10 + 5 per column; u = 1792.
    w.cell(2, 2) = 10, w.cell(3, 2) = 50, w.cell(2, 3) = 10, w.cell(3, 3) = 50;
    // Block (4, 1), the partial one of the partial band: all corners 0.
    w.cell(6, 3) = 0, w.cell(7, 3) = 0, w.cell(6, 4) = 0, w.cell(7, 4) = 0;
    ApplyLightMap();
    const u32 dither[2][2] = {{0, 1792 >> 8}, {(3 * 896) >> 8, 896 >> 8}};
    for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x)
            ASSERT_EQ(screen.at(x, y), 10 + 5 * x + dither[y & 1][x & 1]) << x << "," << y;
    for (u32 y = 8; y < 14; ++y)
        for (u32 x = 32; x < 36; ++x)
            EXPECT_EQ(screen.at(x, y), 0u);  // black, to the view's edges
    EXPECT_EQ(screen.at(16, 8), 7u);          // a neutral block is left alone
    EXPECT_NE(screen.at(9, 1), 7u);           // block (1, 0) shares lit corners
    EXPECT_TRUE(screen.guardsIntact());
}

TEST_F(LightMapTest, ApplyAtSixteenBitsUsesTheChannelTablesAndTheNoise)
{
    for (u32 t = 0; t < 3; ++t)
        for (u32 a = 0; a < 64; ++a)
            for (u32 v = 0; v < 64; ++v)
                LightAddTables[t][a][v] = (a * v / 4) << (10 * t);
    for (u32 code : {0x565u, 0x555u}) {
        SCOPED_TRACE(code);
        SetPixelFormat16(code);
        vidPixelFormat.code = code;
        TestScreen screen(24, 8, 16);
        const u32 red = 20, green = 40 >> (code == 0x565 ? 0 : 1), blue = 9;
        const u32 redShift = code == 0x565 ? 11 : 10;
        screen.fill(red << redShift | green << 5 | blue);
        std::memset(LightMap, 64, sizeof LightMap);
        SelectLightWindow(0, 0);
        const LightWindow& w = CurrentLightWindow();
        for (i32 i = 2; i <= 3; ++i)
            for (i32 j = 2; j <= 3; ++j)
                w.cell(i, j) = 81;  // a flat 40 after halving
        ApplyLightMap();
        const u32* noise = code == 0x565 ? NoiseTable565 : NoiseTable555;
        const u32 g5 = code == 0x565 ? green >> 1 : green;
        for (u32 y = 0; y < 8; ++y)
            for (u32 x = 0; x < 8; ++x) {
                const u32 n = noise[y * 8 + x];
                const u32 nb = (40 * blue / 4 + (n & 0x3FF)) >> 4;
                const u32 gf = 40 * g5 / 4 + (n >> 10 & 0x3FF);
                const u32 ng = code == 0x565 ? gf >> 3 : gf >> 4;
                const u32 nr = (40 * red / 4 + (n >> 20 & 0x3FF)) >> 4;
                ASSERT_EQ(screen.at(x, y), nr << redShift | ng << 5 | nb) << x << "," << y;
            }
        EXPECT_EQ(screen.at(16, 0), red << redShift | green << 5 | blue);
    }
}

// Each form of the loops lights the blocks alike at every depth,
// over a map of flat runs of odd and even lengths (some of two levels that
// halve alike, flat at 16 bits alone), slopes, neutral and black cells, in a
// view whose right column and bottom band of blocks are partial.
TEST_F(LightMapTest, EachFormOfTheLoopsLightsTheBlocksAlike)
{
    std::mt19937 random(5);
    for (auto& table : LightTables8)
        for (u8& entry : table)
            entry = static_cast<u8>(random());
    for (auto& channel : LightAddTables)
        for (auto& row : channel)
            for (u32& add : row)
                add = random() % (LIGHT_ADD_MAX + 1);
    // Neutral, black, one level, levels apart, and one level or the next;
    // a row as the one above it makes the blocks between them flat, and a
    // few cells changed in either row end their runs.
    for (i32 j = 0; j < LIGHT_MAP_ROWS; ++j) {
        if (j > 0 && random() % 2) {
            for (i32 i = 0; i < LIGHT_MAP_COLUMNS; ++i) {
                LightMap[j][i] = LightMap[j - 1][i];
                if (const u32 change = random() % 8; change < 2)
                    LightMap[j - change][i] = static_cast<u8>(random() % 128);
            }
            continue;
        }
        for (i32 i = 0; i < LIGHT_MAP_COLUMNS;) {
            const u32 kind = random() % 5;
            // Neutral and the level above it halve alike, yet a block of
            // neutral corners alone is left as it is.
            const bool neutral = kind == 0 || (kind == 4 && random() % 2);
            const u8 level = neutral ? 64 : kind == 1 ? 0 : static_cast<u8>(random() % 127 & ~1u);
            for (i32 k = static_cast<i32>(1 + random() % 7); k > 0 && i < LIGHT_MAP_COLUMNS; --k, ++i)
                LightMap[j][i] = static_cast<u8>(kind == 3 ? random() % 128 : kind == 4 ? level + random() % 2 : level);
        }
    }
    for (u32 depth : {8u, 0x565u, 0x555u}) {
        SCOPED_TRACE(depth);
        if (depth != 8)
            SetPixelFormat16(depth);
        TestScreen screen(316, 124, depth == 8 ? 8 : 16);
        SelectLightWindow(0, 0);
        for (u32 y = 0; y < screen.height(); ++y)
            for (u32 x = 0; x < screen.width(); ++x)
                screen.set(x, y, random());
        const size_t bytes = size_t{screen.pitch()} * screen.height();
        const std::vector<u8> before(screen.data(), screen.data() + bytes);
        std::vector<u8> byLoop;
        for (LoopForm form : {LoopForm::Plain, LoopForm::Wide}) {
            if (!LoopFormAvailable(form))
                continue;
            UseLoopForm(form);
            std::copy(before.begin(), before.end(), screen.data());
            ApplyLightMap();
            ASSERT_TRUE(screen.guardsIntact());
            const std::vector<u8> lit(screen.data(), screen.data() + bytes);
            if (form == LoopForm::Plain)
                byLoop = lit;
            else
                EXPECT_TRUE(lit == byLoop);
        }
        EXPECT_TRUE(byLoop != before);
    }
    UseLoopForm(LoopForm::Wide);
}

TEST_F(LightMapTest, PlayerLightOrbitsSixteenPointsAndFarSpreadsLightNothing)
{
    TestScreen screen(320, 200, 8, 0);
    SelectLightWindow(0, 0);
    const LightWindow& w = CurrentLightWindow();
    effectsHooks.gameTicks = [] { return 5u; };
    // Level 64: radius 8 plus the swing. At tick 5 points 1, 5 and 9 meet in
    // cell (15, 14) and cap at 127; points 2 and 6 share (18, 15), adding 20
    // and 36; point 3 alone lights (20, 12) by 24.
    AddPlayerLight(0, 100 * kPx, 80 * kPx, 64);
    EXPECT_EQ(w.cell(15, 14), 127);
    EXPECT_EQ(w.cell(18, 15), 64 + 20 + 36);
    EXPECT_EQ(w.cell(20, 12), 64 + 24);
    EXPECT_EQ(w.cell(15, 15), 64);

    // A level past 2768 spreads the points millions of pixels out: the sums
    // need 64 bits, and no cell of the window is touched.
    std::memset(LightMap, 64, sizeof LightMap);
    player.cameraX = 0x7FFF0000;
    AddPlayerLight(0, 0x7FFF0000, 80 * kPx, 300000);
    for (i32 j = 0; j <= w.lastRow; ++j)
        for (i32 i = 0; i <= w.lastColumn; ++i)
            ASSERT_EQ(w.cell(i, j), 64) << i << "," << j;
}

TEST_F(LightMapTest, TheTrailLightsEverySecondRecordedPosition)
{
    TestScreen screen(320, 120, 8, 0);
    static u32 tick;
    tick = 20;
    effectsHooks.gameTicks = [] { return tick; };
    player.x = player.y = -1000 * kPx;  // the player's own pool far away
    player.presence = 1;
    player.motionGlow = 8;
    player.speedX = 100 * kPx;
    // Walked: entries (20 - 8 - 2) AND 63 = 10, 12, 14, 16, with amounts 0,
    // 4, 8 and 12; the odd entries between them are passed over.
    for (u32 k = 10; k <= 17; ++k)
        RecordPlayerTrail(0, (k % 2 ? 250 : 60) * kPx, 50 * kPx, k);
    DrawLightMap(0);
    const LightWindow& w = CurrentLightWindow();
    // (60 + 16 + 4) / 8 = 10, (50 + 20) / 8 = 8: the corner cells of the point.
    EXPECT_GT(w.cell(10, 8), 80);
    EXPECT_GT(w.cell(11, 9), 80);
    for (i32 j = 4; j <= 12; ++j)
        for (i32 i = 30; i <= 36; ++i)
            ASSERT_EQ(w.cell(i, j), 64) << i << "," << j;  // about (250, 50)

    // Standing still leaves no trail.
    std::memset(LightMap, 64, sizeof LightMap);
    player.speedX = 0;
    DrawLightMap(0);
    EXPECT_EQ(w.cell(10, 8), 64);
}

}  // namespace
