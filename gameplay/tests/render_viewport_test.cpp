// A view drawn into a back buffer of our own: the screen globals narrowed to
// the view and put back, and the dividers between views.
#include "gameplay/render_viewport.h"

#include "engine/display.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"
#include "platform/video.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class RenderViewportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = {vidPixels, vidPitch, vidGameWidth, vidGameHeight, vidBitsPerPixel, ViewportCount, ViewportWidth, ViewportHeight, SplitOrientation};
        pixels.assign(kPitch * kHeight, 0xaa);
        vidPixels = pixels.data();
        vidPitch = kPitch;
        vidGameWidth = kWidth;
        vidGameHeight = kHeight;
        vidBitsPerPixel = 16;
    }

    void TearDown() override
    {
        vidPixels = saved.pixels;
        vidPitch = saved.pitch;
        vidGameWidth = saved.width;
        vidGameHeight = saved.height;
        vidBitsPerPixel = saved.bpp;
        ViewportCount = saved.count;
        ViewportWidth = saved.viewWidth;
        ViewportHeight = saved.viewHeight;
        SplitOrientation = saved.split;
        SetLocalViewOrigin(0, 0);
    }

    bool black(u32 x, u32 y) const { return pixels[y * kPitch + 2 * x] == 0 && pixels[y * kPitch + 2 * x + 1] == 0; }

    static constexpr u32 kWidth = 40, kHeight = 30, kPitch = 96;
    std::vector<u8> pixels;
    struct {
        u8* pixels;
        i32 pitch;
        u32 width, height, bpp;
        i32 count, viewWidth, viewHeight;
        u8 split;
    } saved{};
};

TEST_F(RenderViewportTest, TheViewIsDrawnFromItsOriginAndTheScreenIsPutBack)
{
    ViewportWidth = 20;
    ViewportHeight = 15;
    SetLocalViewOrigin(20, 15);
    RenderViewport(0);
    EXPECT_EQ(vidPixels, pixels.data());
    EXPECT_EQ(vidGameWidth, kWidth);
    EXPECT_EQ(vidGameHeight, kHeight);
    EXPECT_EQ(LocalPlayer.m_viewRight, 20);
    EXPECT_EQ(LocalPlayer.m_viewBottom, 15);

    // An origin off the screen (from a stored record) draws nothing.
    SetLocalViewOrigin(-5, 100);
    RenderViewport(0);
    EXPECT_EQ(vidPixels, pixels.data());
}

// A held game puts back the level it drew last while nothing the level is
// drawn from changed (the heads-up display's clock is not of it), and draws
// it again when a tick ran, the player changed or the hold ended.
TEST_F(RenderViewportTest, AHeldGamePutsBackTheLevelItDrewLast)
{
    const u8 paused = GamePaused;
    const u32 ticks = GameTicks;
    const i32 hudClock = LocalPlayer.m_hudClock, lightLevel = LocalPlayer.m_lightLevel;
    ViewportWidth = kWidth;
    ViewportHeight = kHeight;
    SetLocalViewOrigin(0, 0);
    auto view = [&] {
        std::vector<u8> bytes;
        for (u32 y = 0; y < kHeight; ++y)
            bytes.insert(bytes.end(), pixels.begin() + y * kPitch, pixels.begin() + y * kPitch + 2 * kWidth);
        return bytes;
    };
    GamePaused = 1;
    RenderViewport(0);
    const std::vector<u8> drawn = view();
    ASSERT_NE(drawn, std::vector<u8>(drawn.size(), 0x55)) << "the level must leave other bytes than the scribble";
    struct Case {
        const char* what;
        void (*change)();
        bool putBack;
    } cases[] = {
        {"nothing changed", [] {}, true},
        {"the heads-up display's clock moved", [] { LocalPlayer.m_hudClock += 7; }, true},
        {"a tick ran", [] { ++GameTicks; }, false},
        {"the player's light changed", [] { ++LocalPlayer.m_lightLevel; }, false},
        {"the hold ended", [] { GamePaused = 0; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GamePaused = 1;
        RenderViewport(0);  // drawn and kept as it now is
        std::fill(pixels.begin(), pixels.end(), 0x55);
        c.change();
        RenderViewport(0);
        if (c.putBack)
            EXPECT_EQ(view(), drawn);
        else
            EXPECT_EQ(view(), std::vector<u8>(drawn.size(), 0x55)) << "drawn again, over the scribble";
        std::fill(pixels.begin(), pixels.end(), 0xaa);
    }
    GamePaused = paused;
    GameTicks = ticks;
    LocalPlayer.m_hudClock = hudClock;
    LocalPlayer.m_lightLevel = lightLevel;
}

TEST_F(RenderViewportTest, DividersSplitTheScreenByTheLayout)
{
    ViewportHeight = 15;
    ViewportCount = 1;
    DrawViewportDivider();
    EXPECT_FALSE(black(18, 0));

    ViewportCount = 2;
    SplitOrientation = 1;  // side by side: a stripe from x 18 to 21
    DrawViewportDivider();
    for (u32 y : {0u, 29u}) {
        EXPECT_FALSE(black(17, y));
        EXPECT_TRUE(black(18, y) && black(21, y));
        EXPECT_FALSE(black(22, y));
    }
    EXPECT_FALSE(black(0, 15));

    pixels.assign(pixels.size(), 0xaa);
    SplitOrientation = 0;  // one above the other: lines 15 and 16
    DrawViewportDivider();
    EXPECT_FALSE(black(0, 14));
    EXPECT_TRUE(black(0, 15) && black(39, 16));
    EXPECT_FALSE(black(0, 17));
    EXPECT_FALSE(black(18, 0));
    EXPECT_EQ(pixels[16 * kPitch + 2 * kWidth], 0xaa);  // the pitch beyond the width is left alone
}

}  // namespace
