/*
 * Runs the player's control and movement over a small hand-built level: walking, walls, jumps,
 * falls, ceilings, one-way and hang tiles, slopes and extreme field values. SetUp points the
 * global tile layer at arrays owned by the fixture and gives the player a base with the animations
 * he needs. Each tick writes the two input bytes, lets ControlPlayer read them and then has
 * UpdatePlayer move him, so a test is a series of ticks with checks on LocalPlayer between them.
 * TearDown must put the globals back before those arrays go away.
 */
#include "gameplay/player_movement.h"

#include "engine/tile_set.h"
#include "gameplay/player_control.h"
#include "gameplay/player_slope.h"
#include "gameplay/tests/object_table_fixture.h"
#include "gameplay/tests/player_testing.h"

#include <array>

namespace {

constexpr i32 kOne = 65536;
constexpr u8 kRight = 0x01;
constexpr u8 kLeft = 0x0f;
// Goes into the second input byte, the actions; the directions use the first.
constexpr u8 kJump = 0x08;

// A 16 x 8 tile level: floor in rows 6 and 7 (its top at y 192), a wall in
// column 10 rows 4 and 5 (x 320 to 351), a ceiling block at column 13 row 3
// (x 416 to 447, y 96 to 127) and a one-way block at column 4 row 3.
class PlayerMovementTest : public object_testing::ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        makeLevel(kColumns, kRows);
        // All bits set makes tile 1 solid across its whole area. This is the tile number that
        // setTile writes.
        full.fill(0xff);
        savedMask = TileSet.mask[1];
        TileSet.mask[1] = full.data();
        for (u32 column = 0; column < kColumns; ++column)
            setTile(column, 6), setTile(column, 7);
        setTile(10, 4), setTile(10, 5);
        setTile(13, 3);
        setTile(4, 3);
        oneWay.kind = 1;
        cells[3 * kColumns + 4].base = &oneWay;
        // A hang tile over x 224 to 255, y 96 to 127. What makes it one is the event kind 3 on its
        // cell; the tile mask is the same solid one.
        setTile(7, 3);
        hangTile.kind = 3;
        cells[3 * kColumns + 7].base = &hangTile;
        for (u32 row = 0; row < kRows; ++row) {
            for (u32 section = 0; section < kSections; ++section)
                map[row][section] = static_cast<u16>(row * kSections + section);
            mapRows[row] = map[row].data();
        }
        // Must be read before the two lines below overwrite the globals.
        saved = {LayerRows[3], TileSections};
        LayerRows[3] = mapRows.data();
        TileSections = words.data();
        InitLevelObjects();
        // An eighth of a pixel per tick, added to the speed each tick of a fall.
        LevelGravity = 8192;

        player_testing::resetPlayer();
        for (u32 id : {1u, 23u, 26u, 28u, 15u, 16u})
            character.add(id);
        character.add(31, 1, 10, {10, 40});
        character.add(10, 1, 10, {10, 40});
        Tplayer& p = LocalPlayer;
        p.m_baseObject = &character.base;
        p.m_jumpSpeed = kDefaultJumpSpeed;
        p.m_facing = 1;
        p.m_health = 12;
        p.m_attackReload = 35;
        p.m_standAnim = 26;
        // Comes after m_baseObject is set, since the animations belong to that base.
        p.SetAnimation(1);
        place(100, 192);
    }

    void TearDown() override
    {
        player_testing::resetPlayer();
        LayerRows[3] = saved.rows;
        TileSections = saved.sections;
        TileSet.mask[1] = savedMask;
        ObjectTableTest::TearDown();
    }

    // Puts the player's feet at a pixel position and lets him settle for a tick.
    void place(i32 x, i32 y)
    {
        // Only the position is set. Speed and airborne state carry over into the settling tick,
        // which is what lands the player after an earlier jump.
        LocalPlayer.m_x = x * kOne;
        LocalPlayer.m_y = y * kOne;
        tick();
    }

    void tick(u8 directions = 0, u8 actions = 0)
    {
        LocalPlayer.InputBits[0] = directions;
        LocalPlayer.InputBits[1] = actions;
        // Control comes before the move, so an input already acts on the speed and position of the
        // same tick.
        ControlPlayer(0, LocalPlayer.InputBits);
        UpdatePlayer(0);
    }

    // Sections are 4 tiles wide. Column 13, row 3 is word (3 * 4 + 3) * 4 + 1 = 61.
    void setTile(u32 column, u32 row) { words[(row * kSections + column / 4) * 4 + column % 4] = 1; }

    static constexpr u32 kColumns = 16;
    static constexpr u32 kRows = 8;
    static constexpr u32 kSections = kColumns / 4;
    std::array<u8, kTileMaskBytes> full{};
    const u8* savedMask = nullptr;
    std::array<u16, kRows * kSections * 4> words{};
    std::array<std::array<u16, kSections>, kRows> map{};
    std::array<const u16*, kRows> mapRows{};
    struct {
        const u16** rows;
        const u16* sections;
    } saved{};
    BaseObject oneWay{};
    BaseObject hangTile{};
    player_testing::PlayerBase character;
};

TEST_F(PlayerMovementTest, StandingOnTheFloorSetsTheFlags)
{
    const Tplayer& p = LocalPlayer;
    EXPECT_EQ(p.m_y, 192 * kOne);
    EXPECT_EQ(p.m_airborne, 0);
    EXPECT_EQ(p.m_leftFree, 1);
    EXPECT_EQ(p.m_rightFree, 1);
    EXPECT_EQ(p.m_ceilingFree, 1);
    EXPECT_EQ(p.m_speedY, 0);
}

TEST_F(PlayerMovementTest, WalkingAcceleratesToTheLimitAndStops)
{
    const Tplayer& p = LocalPlayer;
    // Gains 24000 a tick up to 163840, which is 2.5 pixels. The seventh step would reach 168000
    // and is cut to the limit.
    const i32 expected[] = {24000, 48000, 72000, 96000, 120000, 144000, 163840, 163840};
    i32 x = p.m_x;
    for (i32 speed : expected) {
        tick(kRight);
        x += speed;
        EXPECT_EQ(p.m_speedX, speed);
        EXPECT_EQ(p.m_x, x);
    }
    // Letting go brakes by 8000 a tick; under 8000 he stops and stands.
    for (i32 i = 1; i <= 19; ++i)
        tick();
    // 163840 - 152000 leaves 11840. One more brake gives 3840, which is under 8000, so the next
    // tick stops him fully.
    EXPECT_EQ(p.m_speedX, 163840 - 19 * 8000);
    tick();
    EXPECT_EQ(p.m_speedX, 0);
    EXPECT_EQ(p.m_animId, 26);
}

TEST_F(PlayerMovementTest, WallStopsTheWalkAndBlocksTheSide)
{
    place(250, 192);
    const Tplayer& p = LocalPlayer;
    // 120 ticks at up to 2.5 pixels would carry him far past the wall at x 320. Half his body's
    // width keeps his position at least 11 pixels short of it.
    for (i32 i = 0; i < 120; ++i)
        tick(kRight);
    EXPECT_LE(p.m_x >> 16, 309);
    EXPECT_GE(p.m_x >> 16, 300);
    EXPECT_EQ(p.m_rightFree, 0);
    EXPECT_EQ(p.m_leftFree, 1);
    EXPECT_EQ(p.m_speedX, 0);
}

TEST_F(PlayerMovementTest, HeldJumpRisesUnderTripleGravityAndATapIsCut)
{
    const Tplayer& p = LocalPlayer;
    tick(0, kJump);
    // The take-off tick shows the full jump speed; gravity is first added on the next one.
    EXPECT_EQ(p.m_speedY, -13 * kOne);
    EXPECT_EQ(p.m_y, 184 * kOne);  // the move is limited to 8 px a tick
    EXPECT_EQ(p.m_airborne, 1);
    tick(0, kJump);
    // Three times 8192 is 0.375 pixels, so the rise slows from 13 to 12.625.
    EXPECT_EQ(p.m_speedY, -13 * kOne + 3 * 8192);
    EXPECT_EQ(p.m_y, 176 * kOne);
    i32 heldTop = p.m_y;
    while (p.m_speedY < 0) {
        tick(0, kJump);
        heldTop = std::min(heldTop, p.m_y);
    }

    // Back to the floor for the second jump, which is released after one tick.
    place(100, 192);
    tick(0, kJump);
    tick();
    // Released: 0.5 px/tick off the rise, then triple gravity.
    EXPECT_EQ(p.m_speedY, -13 * kOne + kOne / 2 + 3 * 8192);
    i32 tappedTop = p.m_y;
    while (p.m_speedY < 0) {
        tick();
        tappedTop = std::min(tappedTop, p.m_y);
    }
    // Y grows downwards, so the held jump must peak more than 40 pixels above the tapped one.
    EXPECT_LT(heldTop, tappedTop - 40 * kOne);
}

TEST_F(PlayerMovementTest, FallingGainsGravityUpToTheLimitAndLands)
{
    Tplayer& p = LocalPlayer;
    p.m_y = 0;
    p.m_airborne = 1;
    tick();
    EXPECT_EQ(p.m_speedY, 8192);
    tick();
    EXPECT_EQ(p.m_speedY, 16384);
    i32 ticks = 0;
    // The count ends the loop if he never lands, so that the checks below fail instead of the test
    // hanging.
    while (p.m_airborne && ++ticks < 200)
        tick();
    EXPECT_EQ(p.m_y >> 16, 192);
    EXPECT_EQ(p.m_speedY, 0);

    // The fall speed stops at 12 px a tick.
    p.m_y = 0;
    p.m_airborne = 1;
    // Just under the limit, so one tick's gravity overshoots it and the clamp shows at once.
    p.m_speedY = 12 * kOne - 100;
    tick();
    EXPECT_EQ(p.m_speedY, 12 * kOne);

    // On the low-gravity levels the fall is limited to 3 px a tick.
    LevelGravity = 2048;
    p.m_y = 0;
    p.m_airborne = 1;
    p.m_speedY = 3 * kOne - 100;
    tick();
    EXPECT_EQ(p.m_speedY, 3 * kOne);
}

TEST_F(PlayerMovementTest, CeilingStopsTheRise)
{
    // Under the block at x 416 to 447. The box is 40 high, so his feet can rise from 192 to 168,
    // three steps of 8, before its top would enter the block.
    place(430, 192);
    const Tplayer& p = LocalPlayer;
    bool hit = false;
    for (i32 i = 0; i < 10 && !hit; ++i) {
        tick(0, kJump);
        EXPECT_GE((p.m_y >> 16) - 40, 128);  // the box top stays below the block
        hit = p.m_ceilingFree == 0;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(p.m_speedY, 0);
}

TEST_F(PlayerMovementTest, OneWayBlockLetsThePlayerUpAndHoldsHimFromAbove)
{
    place(144, 192);
    const Tplayer& p = LocalPlayer;
    i32 top = p.m_y;
    // The i == 0 lets the loop begin, as he still stands with no speed before the first jump tick.
    for (i32 i = 0; i < 200 && (p.m_speedY < 0 || p.m_airborne || i == 0); ++i) {
        tick(0, i < 30 ? kJump : 0);
        top = std::min(top, p.m_y);
    }
    EXPECT_LT(top >> 16, 96);  // he passed up through the block
    EXPECT_EQ(p.m_airborne, 0);
    EXPECT_GE(p.m_y >> 16, 96);
    EXPECT_LE(p.m_y >> 16, 128);  // and stands on it, not on the floor
}

TEST_F(PlayerMovementTest, SlopeIsAChangeOfFloorDepthAhead)
{
    const struct {
        i32 x, speedX;
        bool slope;
    } cases[] = {{270, 1, false}, {290, 1, true}, {290, -1, false}, {390, -1, true}};
    // The speed is a raw 1 or -1, far below a pixel, so only its sign matters: at x 290 the wall
    // at 320 is seen when heading right but not when heading left.
    Tplayer& p = LocalPlayer;
    for (const auto& c : cases) {
        p.m_x = c.x * kOne;
        p.m_y = 192 * kOne;
        p.m_speedX = c.speedX;
        EXPECT_EQ(IsPlayerOnSlope(), c.slope) << c.x << " " << c.speedX;
    }
    // The last case above was a slope, so false now comes from the link alone.
    p.m_linkedObject = 3;
    EXPECT_FALSE(IsPlayerOnSlope());
}

TEST_F(PlayerMovementTest, HangTileHoldsTheJumperUntilHeLetsGo)
{
    place(240, 192);
    const Tplayer& p = LocalPlayer;
    tick(0, kJump);
    // Jump is held for a single tick, and the rise alone must bring him to the tile.
    for (i32 i = 0; i < 10 && !p.m_hanging; ++i)
        tick();
    ASSERT_EQ(p.m_hanging, 1);
    EXPECT_EQ(p.m_animId, 31);
    EXPECT_EQ(p.m_speedY, 0);
    const i32 y = p.m_y;
    for (i32 i = 0; i < 5; ++i)
        tick();
    EXPECT_EQ(p.m_y, y);
    EXPECT_EQ(p.m_hanging, 1);

    // Goes on until he has both let go and landed, with a cap in case he never does.
    for (i32 i = 0; i < 100 && (p.m_hanging || p.m_airborne); ++i)
        tick(0x10);  // down lets go
    EXPECT_EQ(p.m_hanging, 0);
    EXPECT_EQ(p.m_y >> 16, 192);
}

}  // namespace

// A stored game may hold any value in the fields the move adds up: the
// player stays inside the level and no sum overflows, whatever they are.
TEST_F(PlayerMovementTest, ValuesFromAHostileSaveKeepThePlayerInsideTheLevel)
{
    // Each setter forces one group of fields to the given extreme. The name goes into the trace,
    // so a failure tells which case and value caused it.
    struct Hostile {
        const char* name;
        void (*set)(Tplayer&, i32 extreme);
    };
    const Hostile cases[] = {
        {"speeds and accelerations",
         [](Tplayer& p, i32 v) { p.m_speedX = p.m_accelX = p.m_speedY = p.m_accelY = v; }},
        {"a push with a carry", [](Tplayer& p, i32 v) { p.m_pushTicks = 5, p.m_carryDx = p.m_carryDy = p.m_speedX = v; }},
        {"a slide", [](Tplayer& p, i32 v) { p.m_sliding = 1, p.m_speedX = v; }},
        {"a position", [](Tplayer& p, i32 v) { p.m_x = p.m_y = v; }},
        {"a straight path", [](Tplayer& p, i32 v) { p.m_pathMode = 4, p.m_pathSpeed = v, p.m_x = v; }},
        {"a circle path",
         [](Tplayer& p, i32 v) {
             p.m_pathMode = 1, p.m_pathSpeed = p.m_pathAngle = p.m_pathRadius = v;
             p.m_pathCentreX = p.m_pathCentreY = v;
         }},
    };
    for (const Hostile& c : cases)
        for (i32 extreme : {INT32_MAX, INT32_MIN, INT32_MAX - 1000, INT32_MIN + 1000}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(extreme));
            // Gives each case a valid, settled start before its fields are spoiled.
            place(100, 192);
            Tplayer& p = LocalPlayer;
            c.set(p, extreme);
            // UpdatePlayer is called without ControlPlayer, so the forced values reach the move
            // untouched by input. The values 1000 short of a limit are closer to it than one
            // tick's gravity of 8192.
            for (int i = 0; i < 3; ++i)
                UpdatePlayer(0);
            // Turns any path off, so the last tick is an ordinary move from wherever the path left
            // him.
            p.m_pathMode = 0;
            tick();
            EXPECT_GE(p.m_x, 0);
            EXPECT_LE(p.m_x, LevelRightEdge);
            EXPECT_GE(p.m_y, 0);
            EXPECT_LE(p.m_y, LevelBottomEdge);
            // Also clears what the player needs to move, so base, facing, energy and animation are
            // set again for the next case.
            player_testing::resetPlayer();
            p.m_baseObject = &character.base;
            p.m_facing = 1;
            p.m_health = 12;
            p.SetAnimation(1);
        }
}
