// The camera of the local player's view on a level of 100 x 40 tiles with a
// 320 x 200 view.
#include "gameplay/camera.h"

#include "engine/display.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One pixel in the 16.16 fixed-point form that positions and speeds use.
constexpr i32 kPixel = 0x10000;

// Sets up a known view, level and exit state for each test. A test edits the plain player struct,
// copies it over with place(), runs UpdateCamera and reads the camera fields of LocalPlayer.
class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWidth = ViewportWidth;
        savedHeight = ViewportHeight;
        ViewportWidth = 320;
        ViewportHeight = 200;
        setLevel(100, 40);
        player = {};
        LevelExitState = 0;
        LevelExitCounter = 0;
        // A fixed seed makes random draws, such as a shake may use, repeat from run to run.
        rndSeed(0);
    }

    void TearDown() override
    {
        ViewportWidth = savedWidth;
        ViewportHeight = savedHeight;
        setLevel(0, 0);
        // Rebuilds the record in place, so camera, shake and limit values from one test do not
        // reach the next.
        std::destroy_at(&LocalPlayer);
        std::construct_at(&LocalPlayer);
    }

    static void setLevel(i32 columns, i32 rows)
    {
        // A tile is 32 pixels, hence the shift by 16 + 5. The edge is the last pixel inside: 100
        // columns give 3200 - 1 = 3199 pixels.
        LevelRightEdge = (columns << 21) - kPixel;
        LevelBottomEdge = (rows << 21) - kPixel;
    }

    // The player record's fields that the camera reads, set on LocalPlayer.
    struct Player {
        i32 x = 0, y = 0, speedX = 0, inputX = 0, facing = 1, lookOffset = 0;
    } player;

    // Must be called after every change to player, since UpdateCamera sees LocalPlayer and not
    // this struct.
    void place()
    {
        Tplayer& p = LocalPlayer;
        p.m_x = player.x;
        p.m_y = player.y;
        p.m_speedX = player.speedX;
        p.m_inputX = player.inputX;
        p.m_facing = static_cast<i8>(player.facing);
        p.m_lookOffset = player.lookOffset;
    }

    // With snapTicks at 1 the next update goes straight to its target; with 0 it eases there from
    // CameraSmoothX and CameraSmoothY.
    static void resetCamera(i32 snapTicks)
    {
        Tplayer& p = LocalPlayer;
        p.CameraX = p.CameraY = p.CameraSmoothX = p.CameraSmoothY = 0;
        p.CameraLookAhead = 0;
        p.CameraSnapTicks = snapTicks;
        p.ShakeTicks = p.ShakeX = p.ShakeY = 0;
        p.m_leftLimit = p.m_cameraLeftLimit = 0;
    }

    i32 savedWidth = 0, savedHeight = 0;
};

TEST_F(CameraTest, CentresOnThePlayerInsideTheLevel)
{
    struct Case {
        const char* what;
        i32 columns, rows;
        i32 x, y;  // player, pixels
        i32 cameraX, cameraY;  // pixels
    };
    // At the right edge the player at 3190 would want camera x 3030, but the view must end at the
    // level's edge, so it stops at 3199 - 320 = 2879.
    const Case cases[] = {
        {"middle", 100, 40, 1000, 600, 1000 - 160, 600 - 100},
        {"left and top edges", 100, 40, 20, 10, 0, 0},
        {"right and bottom edges", 100, 40, 3190, 1270, 3200 - 1 - 320, 1280 - 1 - 200},
        // A level narrower and lower than the view stays at its left and top.
        {"narrow level", 5, 3, 100, 50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setLevel(c.columns, c.rows);
        resetCamera(1);
        player.x = c.x * kPixel;
        player.y = c.y * kPixel;
        place();
        UpdateCamera(0);
        EXPECT_EQ(LocalPlayer.CameraX, c.cameraX * kPixel);
        EXPECT_EQ(LocalPlayer.CameraY, c.cameraY * kPixel);
        EXPECT_EQ(LocalPlayer.CameraSmoothX, LocalPlayer.CameraX);
        // One update uses up the snap, so a test that needs another must set CameraSnapTicks
        // again.
        EXPECT_EQ(LocalPlayer.CameraSnapTicks, 0);
    }
}

TEST_F(CameraTest, SmoothingTakesHalfTheWayEachTick)
{
    resetCamera(0);
    // The targets are 1000 and 300 pixels, so the first tick lands midway at 750 and 200, and the
    // second takes x from 750 to 875.
    LocalPlayer.CameraSmoothX = 500 * kPixel;
    LocalPlayer.CameraSmoothY = 100 * kPixel;
    player.x = (1000 + 160) * kPixel;
    // The extra 1/65536 of a pixel makes the distance odd, so that halving has a remainder to
    // drop.
    player.y = (300 + 100) * kPixel + 1;
    place();
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.CameraX, 750 * kPixel);
    EXPECT_EQ(LocalPlayer.CameraY, 200 * kPixel);  // each half truncated
    EXPECT_EQ(LocalPlayer.CameraSmoothX, 750 * kPixel);
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.CameraX, 875 * kPixel);
}

TEST_F(CameraTest, TheViewLeadsARunningPlayerBySpeedPerTick)
{
    resetCamera(1);
    player.x = 20 * kPixel;
    player.y = 600 * kPixel;
    place();
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.CameraX, 0);  // standing still at the left edge

    // Running right at 3 pixels a tick with right held.
    player.speedX = 3 * kPixel;
    player.inputX = 1;
    place();
    struct Step {
        i32 lookAhead;
    };
    // The lead grows by one pixel a tick and then holds at 3 pixels, which is the running speed
    // here.
    const Step steps[] = {{kPixel}, {2 * kPixel}, {3 * kPixel}, {3 * kPixel}};
    for (const Step& step : steps) {
        UpdateCamera(0);
        EXPECT_EQ(LocalPlayer.CameraLookAhead, step.lookAhead);
    }
    // Small speeds do not start a look-ahead; letting go eases it back at
    // twice the rate while facing the way of motion.
    resetCamera(1);
    player.speedX = kPixel + kPixel / 2;
    place();
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.CameraLookAhead, 0);
    // Starts from a lead of 5 pixels: one tick without input takes off 2 and leaves 3. Facing the
    // other way then takes off up to 4, which stops at 0 instead of reaching -1.
    LocalPlayer.CameraLookAhead = 5 * kPixel;
    player.inputX = 0;
    place();
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.CameraLookAhead, 3 * kPixel);
    player.facing = -1;
    place();
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.CameraLookAhead, 0);  // four pixels, not past 0
}

TEST_F(CameraTest, AShakeJittersForItsTicksWithAShrinkingVerticalSwing)
{
    resetCamera(1);
    player.x = 1000 * kPixel;
    player.y = 600 * kPixel;
    place();
    LocalPlayer.ShakeTicks = 10;
    for (i32 left = 9; left >= 0; --left) {
        // Snapping again each tick keeps smoothing out of the result, so the camera equals its
        // target plus the shake offset exactly.
        LocalPlayer.CameraSnapTicks = 1;
        UpdateCamera(0);
        EXPECT_EQ(LocalPlayer.ShakeTicks, left);
        EXPECT_EQ(LocalPlayer.CameraX, (1000 - 160) * kPixel + LocalPlayer.ShakeX);
        EXPECT_EQ(LocalPlayer.CameraY, (600 - 100) * kPixel + LocalPlayer.ShakeY);
        // The bound shrinks with the ticks left: about 18 pixels at 9, just under 2 at 1, and zero
        // at the end.
        EXPECT_LE(LocalPlayer.ShakeY, 0x7fff * 4 * left);
        if (left == 0) {
            EXPECT_EQ(LocalPlayer.ShakeX | LocalPlayer.ShakeY, 0);
        }
    }
    // A held shake (negative) waits while the player looks up or down.
    LocalPlayer.ShakeTicks = -5;
    // The 7 is a marker: had the held shake run, it would have been replaced by a new offset. Once
    // the look offset is 0 again, the count climbs from -5 towards 0.
    LocalPlayer.ShakeX = 7;
    player.lookOffset = -40;
    place();
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.ShakeTicks, -5);
    EXPECT_EQ(LocalPlayer.ShakeX, 7);
    player.lookOffset = 0;
    place();
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.ShakeTicks, -4);
}

TEST_F(CameraTest, TheLeftBoundRisesToTheNoReturnLineAPixelATick)
{
    resetCamera(1);
    player.x = 200 * kPixel;  // wants camera x 40
    player.y = 600 * kPixel;
    place();
    LocalPlayer.m_leftLimit = 100 * kPixel;
    // The bound moves from 50 to 51 pixels and overrides the 40 that the player's position asks
    // for.
    LocalPlayer.m_cameraLeftLimit = 50 * kPixel;
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.m_cameraLeftLimit, 51 * kPixel);
    EXPECT_EQ(LocalPlayer.CameraX, 51 * kPixel);
    // At 99.5 pixels a full step would reach 100.5 and pass the line, so the bound is set to 100
    // exactly.
    LocalPlayer.m_cameraLeftLimit = 100 * kPixel - kPixel / 2;
    LocalPlayer.CameraSnapTicks = 1;
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.m_cameraLeftLimit, 100 * kPixel);  // within a pixel: set
    EXPECT_EQ(LocalPlayer.CameraX, 100 * kPixel);
}

TEST_F(CameraTest, LeavingTheLevelGlidesAQuarterOfTheWayThenSnaps)
{
    resetCamera(0);
    // The targets are 800 and 500 pixels. A quarter of the remaining 400 on each axis gives 400 +
    // 100 = 500 and 100 + 100 = 200.
    LocalPlayer.CameraX = 400 * kPixel;
    LocalPlayer.CameraY = 100 * kPixel;
    player.x = (800 + 160) * kPixel;
    player.y = (500 + 100) * kPixel;
    place();
    LevelExitState = 1;
    LevelExitCounter = 10;
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.CameraX, 500 * kPixel);
    EXPECT_EQ(LocalPlayer.CameraY, 200 * kPixel);
    // The glide works on CameraX directly and leaves the smoothed position alone.
    EXPECT_EQ(LocalPlayer.CameraSmoothX, 0);
    // At this count the camera takes the target at once, where a quarter step would have given
    // 575.
    LevelExitCounter = 64;
    UpdateCamera(0);
    EXPECT_EQ(LocalPlayer.CameraX, 800 * kPixel);
    EXPECT_EQ(LocalPlayer.CameraY, 500 * kPixel);
}

}  // namespace
