/*
 * Tests the particle table, its movement rules and its drawers against a small in-memory screen. A
 * test spawns particles or fills a slot of the global Particles table by hand, runs
 * DrawLayerParticles and UpdateParticles, then reads the slot or the pixels back. The two calls
 * depend on each other: drawing records in seen whether the particle was in view, and a later
 * update uses that to decide whether it goes. The fixture resets the shared globals around each
 * test.
 */
#include "engine/particles.h"

#include "engine/effect_inputs.h"
#include "engine/level_data.h"
#include "engine/palette.h"
#include "engine/tests/effects_screen.h"
#include "engine/tile_set.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One pixel in 16.16 fixed point, the unit of positions and speeds here; 0x8000 is half a pixel.
constexpr i32 kPx = 65536;

class ParticlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEffectsInputs();
        effectsPlayer = FieldsOf(player);
        ClearParticles();
        rndSeed(3);
        WaterLine = kNoWater;
    }
    void TearDown() override
    {
        ClearParticles();
        ResetEffectsInputs();
    }
    i32 live() const
    {
        i32 n = 0;
        for (const Particle& p : Particles)
            n += p.type != PARTICLE_FREE;
        return n;
    }
    // A frame drawn, then a tick.
    void frameThenTick()
    {
        DrawLayerParticles(0);
        UpdateParticles();
    }
    EffectsPlayerValues player;
};

TEST_F(ParticlesTest, TheTableHoldsAThousandAndTwentyFourAndSearchesFromItsCursor)
{
    for (i32 i = 0; i < 1020; ++i)
        SpawnScoreParticle(0, 0, 1);
    Particles[3].type = PARTICLE_FREE;  // freed behind the cursor
    // The first 1020 spawns left the cursor at slot 1020, so these take 1020 to 1023 and do not go
    // back to slot 3: 1024 - 1 = 1023 are live.
    for (i32 i = 0; i < 4; ++i)
        SpawnScoreParticle(0, 0, 1);
    EXPECT_EQ(live(), 1023);
    SpawnScoreParticle(0, 0, 1);  // cursor at the end: fails, starts over
    EXPECT_EQ(Particles[3].type, PARTICLE_FREE);
    SpawnScoreParticle(0, 0, 1);  // from slot 0
    EXPECT_EQ(Particles[3].type, PARTICLE_SCORE);
    EXPECT_EQ(live(), kParticleCount);
    SpawnScoreParticle(0, 0, 1);
    EXPECT_EQ(live(), kParticleCount);
}

TEST_F(ParticlesTest, ScoreNumbersSpeedUpAndGoOnceAFrameFindsThemOffScreen)
{
    TestScreen screen(64, 48, 8);
    SpawnScoreParticle(20 * kPx, 40 * kPx, 4294967295u);
    Particle& p = Particles[0];
    EXPECT_STREQ(reinterpret_cast<const char*>(p.data), "42949672");  // eight digits fit
    EXPECT_LE(p.vx, -32768);
    EXPECT_LE(p.vy, -65536);
    // Position moves by the old speed, then the speed grows by a sixteenth: a vy of -65536 lifts
    // the number one pixel and becomes -69632.
    i32 vx = p.vx, vy = p.vy, x = p.x, y = p.y;
    frameThenTick();
    EXPECT_EQ(p.x, x + vx);
    EXPECT_EQ(p.y, y + vy);
    EXPECT_EQ(p.vy, vy + vy / 16);
    EXPECT_EQ(p.vx, vx + vx / 16);
    // Without a drawn frame in between, ticks never remove it.
    for (i32 i = 0; i < 60; ++i)
        UpdateParticles();
    EXPECT_EQ(p.type, PARTICLE_SCORE);
    EXPECT_LT(p.y, 0);
    frameThenTick();  // drawn above the view: gone at this tick
    EXPECT_EQ(p.type, PARTICLE_FREE);
}

TEST_F(ParticlesTest, APausedFrameCountDoesNotWrapTheSeenCount)
{
    TestScreen screen(64, 48, 8);
    SpawnScoreParticle(20 * kPx, 20 * kPx, 5);
    // In a byte that wraps, 300 draws would count 300 - 256 = 44; the count stops at 255 instead.
    for (i32 i = 0; i < 300; ++i)
        DrawLayerParticles(0);
    EXPECT_EQ(Particles[0].seen, 255);
    UpdateParticles();
    EXPECT_EQ(Particles[0].type, PARTICLE_SCORE);
}

TEST_F(ParticlesTest, DebrisBouncesOffTheFloorAndDiesWhenTheBounceIsWeak)
{
    static i32 floorY;
    floorY = 30 * kPx;
    effectsHooks.isSolidAt = [](i32, i32 y) { return y >= floorY ? 1 : 0; };
    effectsHooks.levelGravity = [] { return 0x8000; };
    ExplodeFrame(nullptr, 0, 0, 1, 0);  // no frame: nothing
    EXPECT_EQ(live(), 0);
    Particle& p = Particles[0];
    p = {};
    p.type = PARTICLE_DEBRIS;
    p.x = 10 * kPx;
    p.y = 29 * kPx;
    p.vx = 1000;
    p.vy = 0x20000;
    p.seen = 1;
    // The move to pixel 29 + 2 = 31 enters the floor at 30. Gravity adds half the hook's value,
    // 0x20000 + 0x4000 = 0x24000, and the bounce turns that into -0x12000, which also lifts y in
    // the same tick. Friction takes 256 off vx, leaving 744.
    UpdateParticles();
    EXPECT_EQ(p.x, 10 * kPx + 744);  // friction first
    EXPECT_EQ(p.vy, -((0x20000 + 0x4000) / 2));  // bounced: half the speed, upward
    EXPECT_EQ(p.y, 29 * kPx + 0x20000 - 0x12000);
    p.seen = 1;
    // From 0x1000 above the floor, a move of 0x2000 ends 0x1000 inside it. Half of 0x6000 is
    // 0x3000, under the 0x4000 that makes a quarter pixel.
    p.y = 30 * kPx - 0x1000;
    p.vy = 0x2000;  // hits the floor at 0x6000: a bounce below a quarter pixel a tick
    UpdateParticles();
    EXPECT_EQ(p.type, PARTICLE_FREE);
}

TEST_F(ParticlesTest, DripsAndBubblesPlotTheirShapes)
{
    TestScreen screen(32, 24, 8);
    DrawDripParticle(5, 5, 3, 9);  // the 3-5-3 disc
    const char* disc[3] = {".###.", "#####", ".###."};
    // The x passed in is the left end of the three-pixel rows; the wide middle row starts one
    // pixel further left, hence column 4.
    for (i32 dy = 0; dy < 3; ++dy)
        for (i32 dx = 0; dx < 5; ++dx)
            EXPECT_EQ(screen.at(u32(4 + dx), u32(5 + dy)), disc[dy][dx] == '#' ? 9u : 0u) << dx << "," << dy;
    DrawDripParticle(0, 10, 3, 9);  // at the left edge the wide row starts at 0
    EXPECT_EQ(screen.at(0, 11), 9u);
    EXPECT_TRUE(screen.guardsIntact());

    // A bubble of age 70 is a 2x2 block blended with what is there.
    std::memset(BlendTable, 0, sizeof BlendTable);
    BlendTable[70][0] = 33;
    DrawBubbleParticle(20, 20, 0, 70);
    EXPECT_EQ(screen.at(20, 20), 33u);
    EXPECT_EQ(screen.at(21, 21), 33u);
    EXPECT_EQ(screen.at(22, 20), 0u);
}

TEST_F(ParticlesTest, SixteenBitBubblesAverageWithTheBackground)
{
    SetPixelFormat16(0x565);
    HalfMask = 0x7BEF;
    BlendTable[68][46] = 7;
    PixelTable16[7] = 0xF81F;
    TestScreen screen(16, 16, 16);
    screen.fill(0x07E0);
    DrawBubbleParticle(3, 3, 0, 68);  // age 68: one pixel
    // Each colour is halved and masked so that no channel's low bit leaks into its neighbour:
    // 0x07E0 gives 0x03E0, 0xF81F gives 0x780F, and the sum is 0x7BEF.
    EXPECT_EQ(screen.at(3, 3), ((0x07E0u >> 1) & 0x7BEF) + ((0xF81Fu >> 1) & 0x7BEF));
    EXPECT_EQ(screen.at(4, 3), 0x07E0u);
}

TEST_F(ParticlesTest, DrawnParticlesFollowTheCameraAndLiveWhileOnScreen)
{
    TestScreen screen(64, 48, 8);
    player.cameraX = 100 * kPx;
    // The camera's half pixel is dropped before subtracting: 60 - 50 puts the drip on row 10,
    // while 60 - 50.5 cut to whole pixels would give row 9.
    player.cameraY = 50 * kPx + 0x8000;
    Particle& p = Particles[0];
    p = {};
    p.type = PARTICLE_DRIP;
    p.x = 110 * kPx;
    p.y = 60 * kPx;
    p.data[0] = 12;
    p.seen = 1;
    DrawLayerParticles(0);
    EXPECT_EQ(screen.at(10, 10), 12u);
    EXPECT_EQ(p.seen, 2);
    p.x = 400 * kPx;  // inside the level, outside the view
    // This tick uses up the sighting from the frame above. The next frame shows columns 100 to 163
    // and misses pixel 400, so the second tick frees the slot.
    UpdateParticles();
    DrawLayerParticles(0);
    UpdateParticles();
    EXPECT_EQ(p.type, PARTICLE_FREE);
}

TEST_F(ParticlesTest, TileShardsAreFourQuartersThatFallWithoutColliding)
{
    effectsHooks.isSolidAt = [](i32, i32) { return 1; };
    effectsHooks.levelGravity = [] { return 0x8000; };
    SpawnTileShards(2, 3, 77, 2);
    EXPECT_EQ(live(), 0);
    SpawnTileShards(2, 3, 77, 0);
    ASSERT_EQ(live(), 4);
    for (i32 k = 0; k < 4; ++k) {
        const Particle& p = Particles[k];
        EXPECT_EQ(p.type, PARTICLE_SHARD);
        // Bit 0 of k picks the column and bit 1 the row, so quarter 3 of tile (2, 3) starts at
        // (80, 112).
        EXPECT_EQ(p.x, (64 + 16 * (k & 1)) * kPx);
        EXPECT_EQ(p.y, (96 + 16 * (k >> 1)) * kPx);
        EXPECT_EQ(p.vx <= 0, (k & 1) == 0);
        EXPECT_EQ(p.vy == 0, k < 2);
    }
    i32 y = Particles[2].y, vy = Particles[2].vy;
    UpdateParticles();
    EXPECT_EQ(Particles[2].y, y + vy);
    EXPECT_EQ(Particles[2].vy, vy + 0x4000);
}

TEST_F(ParticlesTest, AShardDrawsItsQuarterOfTheTileClippedAtTheViewEdges)
{
    // Tile 77 has transparent pixels (every seventh is 0), its mirrored twin
    // 77 + 0x1000 the same pixels but is opaque.
    static u8 pixels[1024];
    for (u32 i = 0; i < 1024; ++i)
        pixels[i] = i % 7 ? static_cast<u8>(1 + i % 200) : 0;
    const u32 mirrored = 77 | 0x1000;
    ResetTileSet();
    TileSet.data[77] = TileSet.data[mirrored] = pixels;
    TileSet.flags[mirrored] = 1;
    SetPixelFormat16(0x565);
    for (u32 i = 0; i < 256; ++i) {
        SolidPixelTable32[i] = 0x1000 + i;
        SolidPixelTableHigh[i] = (0x1000 + i) << 16;
    }
    struct Case {
        u32 bits, tile;
        i32 x, y, quarter;
    } cases[] = {
        {8, 77, 3, 2, 3},        // inside: the bottom-right quarter
        {8, mirrored, -5, 30, 1},  // cut at the left and the bottom, zeros drawn
        {16, 77, 20, -9, 2},     // cut at the top and the right, from the 16-bit copy
        {16, mirrored, 2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TestScreen screen(32, 40, c.bits);
        screen.fill(0xEE);
        DrawTileShard(c.x, c.y, c.tile, c.quarter);
        const bool opaque = c.tile == mirrored;
        for (i32 y = 0; y < 40; ++y)
            for (i32 x = 0; x < 32; ++x) {
                const i32 u = x - c.x, v = y - c.y;
                u32 want = 0xEE;
                if (u >= 0 && u < 16 && v >= 0 && v < 16) {
                    // Finds the source pixel from the quarter's corner: quarter 3 at u = v = 0
                    // reads 16 * 32 + 16 = 528, which holds 1 + 528 % 200 = 129.
                    const u8 index = pixels[(16 * (c.quarter >> 1) + v) * 32 + 16 * (c.quarter & 1) + u];
                    if (opaque || index)
                        want = c.bits == 8 ? index : 0x1000 + index;
                }
                ASSERT_EQ(screen.at(u32(x), u32(y)), want) << x << "," << y;
            }
        EXPECT_TRUE(screen.guardsIntact());
    }
    EXPECT_NE(TileCopies16[77], nullptr);
    TileCopies16[77] = TileCopies16[mirrored] = nullptr;
    ResetTileSet();
}

}  // namespace
