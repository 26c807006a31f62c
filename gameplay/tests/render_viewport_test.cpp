// A view drawn into a back buffer of our own: the screen globals narrowed to
// the view and put back, and the dividers between views.
#include "gameplay/render_viewport.h"

#include "engine/display.h"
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
