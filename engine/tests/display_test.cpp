/*
 * Tests the choice of video modes, the viewport layout, the display menu and one whole frame. Most
 * tests set the engine's globals and hooks, call one function and read the globals back. Those
 * that end the process or open a real display run inside EXPECT_EXIT, in a child process, so their
 * effects do not reach the other tests.
 */
#include "engine/display.h"

#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/window.h"

#include "platform/tests/platform_testing.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class EngineDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ViewportCount = 1;
        SplitOrientation = 0;
    }

    // Puts the hooks back after a test, so that a replacement does not carry over into the next
    // one.
    testing_support::ScopedOverride<DisplayHooks, PlatformHooks> keep{displayHooks, platformHooks};
};

TEST_F(EngineDisplay, OffersOnlyNarrowModesOfEightOrSixteenBits)
{
    // With a newer processor and MMX, width and depth alone decide the cases below.
    cpuFamily = 6;
    cpuHasMMX = 1;
    struct Case {
        u32 width;
        u8 bpp;
        int accepted;
    } cases[] = {{640, 8, 1}, {640, 16, 1}, {641, 8, 0}, {800, 16, 0}, {640, 24, 0}, {640, 32, 0}, {320, 15, 0}};
    for (const Case& c : cases) {
        VidMode mode = {};
        mode.width = c.width;
        mode.height = 480;
        mode.bpp = c.bpp;
        EXPECT_EQ(IsVideoModeAcceptable(&mode), c.accepted) << c.width << "x" << int(c.bpp);
    }
    // An old processor without MMX keeps to 8 bits.
    cpuFamily = 4;
    cpuHasMMX = 0;
    VidMode sixteen = {};
    sixteen.width = 640;
    sixteen.bpp = 16;
    // The same width and depth were accepted above, so the processor makes the difference here.
    EXPECT_EQ(IsVideoModeAcceptable(&sixteen), 0);
}

TEST_F(EngineDisplay, NamesEveryModeKind)
{
    EXPECT_STREQ(VideoModeKindName(VIDMODE_ANY), "VIDMODE_ANY");
    EXPECT_STREQ(VideoModeKindName(VIDMODE_DIB), "VIDMODE_DIB");
    EXPECT_STREQ(VideoModeKindName(VIDMODES), "VIDMODES");
    EXPECT_STREQ(VideoModeKindName(8), "Unknown");
    EXPECT_STREQ(VideoModeKindName(255), "Unknown");
}

TEST_F(EngineDisplay, LaysOutOneToFourViewports)
{
    // Static, so that the hook lambda can write them without a capture.
    static i32 originX, originY;
    displayHooks.setLocalViewOrigin = [](i32 x, i32 y) {
        originX = x;
        originY = y;
    };
    displayHooks.localLightLevel = [] { return u8{0x5A}; };
    // Odd sizes show that halves round down: 641 gives 320 and 481 gives 240.
    vidGameWidth = 641;
    vidGameHeight = 481;
    struct Case {
        i32 count;
        u8 split;
        i32 width, height, x, y;
    } cases[] = {
        {1, 0, 641, 481, 0, 0},     {2, 0, 641, 240, 0, 240},   {2, 1, 320, 481, 320, 0},
        {3, 0, 320, 240, 0, 240},   {4, 0, 320, 240, 320, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count * 10 + c.split);
        ViewportCount = c.count;
        SplitOrientation = c.split;
        // Cleared for each case, so that a light value found afterwards was written by this
        // layout.
        std::memset(LightMap, 0, sizeof LightMap);
        LayoutViewports();
        EXPECT_EQ(ViewportWidth, c.width);
        EXPECT_EQ(ViewportHeight, c.height);
        EXPECT_EQ(originX, c.x);
        EXPECT_EQ(originY, c.y);
        EXPECT_EQ(LightMap[0][0], 0x5A);
        // Two viewports fill 35 rows each, the second from row 32.
        i32 lastRow = c.count == 2 ? 32 + 35 - 1 : LIGHT_MAP_ROWS - 1;
        EXPECT_EQ(LightMap[lastRow][LIGHT_MAP_COLUMNS - 1], 0x5A);
        // For two viewports the last lit row is 32 + 35 - 1 = 66 and row 67 must still be 0. For
        // other counts the last row is the map's own end, and the check keeps the test from
        // reading past it.
        if (lastRow + 1 < LIGHT_MAP_ROWS) {
            EXPECT_EQ(LightMap[lastRow + 1][0], 0);
        }
    }
}

TEST_F(EngineDisplay, TheFatalMessageNamesTheMode)
{
    VidMode mode = {};
    mode.width = 640;
    mode.height = 480;
    mode.bpp = 16;
    mode.kind = VIDMODE_ANY;
    EXPECT_EXIT(
        {
            displayHooks.fatalError = [](const char* message) {
                // The message goes to stderr because EXPECT_EXIT matches its pattern against what
                // the child writes there.
                std::fputs(message, stderr);
                std::exit(3);
            };
            SetVideoModeFatal(&mode);
        },
        ::testing::ExitedWithCode(3), "Could not set video mode 640x480x16 with .*\n\nMake sure that this mode");
}

TEST_F(EngineDisplay, MenuChecksFollowWhatTheMachineOffers)
{
    u8 mmx = 0, hardware = 0, lighting = 0;
    MenuItem menu[] = {
        {0x01, 0, 0, "&Video", nullptr, 0},
        {0x22, 0, 2, "Use &MMX Capabilities", &mmx, 0},
        {0x22, 0, 3, "Use &Hardware Acceleration", &hardware, 0},
        {0x22, 0, 1, "Ambient &Lighting", &lighting, 0},
        {0x11, 0, 0, nullptr, nullptr, 0},
    };
    // Copies the present settings where there are some, so that only the menu differs. The hook
    // then points at this local, which must outlive the calls below.
    AppInfo app = platformHooks.appInfo ? *platformHooks.appInfo : AppInfo{};
    app.menu = menu;
    platformHooks.appInfo = &app;
    auto word = [&](int i) { return menu[i].type | menu[i].flags << 8; };
    // Words hold the type in the low byte and the flags above it, so 0x1020 is type 0x20 with
    // flags 0x10. The lighting item changes only when hardware is both available and in use: the
    // second case has acceleration without hardware and leaves it at 0x22.
    struct Case {
        u8 mmx, available, accelerated;
        int mmxWord, hardwareWord, lightingWord;
    } cases[] = {
        {1, 1, 0, 0x22, 0x22, 0x22},
        {0, 0, 1, 0x1020, 0x1020, 0x22},
        {1, 1, 1, 0x22, 0x22, 0x1020},
    };
    // The cases share one menu, so the third also shows that an item changed by the second goes
    // back to 0x22.
    for (const Case& c : cases) {
        cpuHasMMX = c.mmx;
        HardwareAvailable = c.available;
        displayHooks.hardwareAcceleration = c.accelerated ? [] { return true; } : [] { return false; };
        EXPECT_EQ(UpdateDisplayMenuChecks(), 0);
        EXPECT_EQ(word(1), c.mmxWord);
        EXPECT_EQ(word(2), c.hardwareWord);
        EXPECT_EQ(word(3), c.lightingWord);
    }
    // Not among the hooks that the fixture restores, so it is reset by hand.
    HardwareAvailable = 0;
}

// A real mode on the dummy driver: a frame locks the back buffer, which
// holds what was drawn, and unlocking withdraws it.
TEST_F(EngineDisplay, AFrameLocksDrawsAndPresents)
{
    // Exit codes from 10 to 17 tell which step failed, and 0 means success. The mode asks for two
    // flips and must come back with none. Rows are filled with their own number, one at a time
    // because the pitch may be larger than 320, so the sample from row 100 must read 100. It is
    // taken before EndFrame, while the pixels are still there.
    EXPECT_EXIT(
        {
            if (!openHeadlessDisplay())
                std::exit(10);
            SetVideoModeRules(-1);
            VidMode mode = {};
            mode.width = 320;
            mode.height = 240;
            mode.bpp = 8;
            mode.kind = VIDMODE_DIB;
            mode.flipCount = 2;
            if (!SetVideoMode(&mode) || mode.access != VAM_SIMPLE || mode.flipCount != 0)
                std::exit(11);
            if (vidGameWidth != 320 || vidGameHeight != 240 || vidBitsPerPixel != 8)
                std::exit(12);
            // The same mode again succeeds without a change.
            if (!SetVideoMode(&mode))
                std::exit(13);
            if (!BeginFrame(0) || !vidPixels || vidPitch < 320 || BackBufferChoice != BACK_BUFFER_PLATFORM)
                std::exit(14);
            if (FramePixels != vidPixels || FramePitch != vidPitch)
                std::exit(17);
            for (int y = 0; y < 240; ++y)
                std::memset(vidPixels + y * vidPitch, y & 0xFF, 320);
            u8 sample = vidPixels[100 * vidPitch + 7];
            if (!EndFrame() || !PresentFrame(0) || FramePixels)
                std::exit(15);
            std::exit(sample == 100 ? 0 : 16);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
