// Window sizes: zooms, snapping after a resize, presets, the quit flag.
#include "host/sdl_window.h"
#include "platform_fixture.h"

namespace {

class Sizing : public HeadlessWindow {
protected:
    void SetUp() override
    {
        HeadlessWindow::SetUp();
        VidSettings settings{};
        settings.sizingMode = 2;
        vidSetup(&settings);
        VidMode mode = modeRequest(320, 240, 8, VIDMODE_DIB);
        ASSERT_TRUE(vidSetMode(&mode));
    }
    host::WinRect dragRight(int zoomTimesTen)
    {
        host::WinRect rect{50, 50, 50 + 320 * zoomTimesTen / 10 + winFrameWidth, 50 + 240 + winFrameHeight};
        winSnapSizing(WMSZ_RIGHT, rect);
        return rect;
    }
};

TEST_F(Sizing, DraggingSnapsToTheNearestWholeZoomThatFits)
{
    // The dummy desktop's work area is 1024 pixels wide: 2.6 zooms round to
    // 3, which fits from x = 50; 3.6 round to 4, which would need 1330.
    EXPECT_EQ(dragRight(26).width(), 3 * 320 + winFrameWidth);
    ASSERT_EQ(winSnapCount, 1u);
    EXPECT_EQ(winSnapTable[0].sizeKey, 240u << 16 | 320u);
    EXPECT_EQ(winSnapTable[0].zoomX, 3);
    EXPECT_EQ(winSnapTable[0].zoomY, 1);
    EXPECT_EQ(dragRight(36).width(), 3 * 320 + winFrameWidth);
    EXPECT_EQ(dragRight(16).width(), 2 * 320 + winFrameWidth);
    EXPECT_EQ(winSnapTable[0].zoomX, 2);
    EXPECT_EQ(dragRight(10).width(), 320 + winFrameWidth);
    EXPECT_EQ(winSnapCount, 0u);
}

TEST_F(Sizing, TheWindowTakesThePresetZoomAndFreeScaleLeavesItAlone)
{
    winSnapTable[0] = WindowSnapPreset{240u << 16 | 320u, 2, 2};
    winSnapCount = 1;
    winSnapWindowSize();
    pump();
    host::WinRect rect = host::windowRect(winMainWnd);
    EXPECT_EQ(rect.width(), 640 + winFrameWidth);
    EXPECT_EQ(rect.height(), 480 + winFrameHeight);
    winFreeScale = 1;
    host::WinRect free{0, 0, 500, 300};
    EXPECT_FALSE(winSnapSizing(WMSZ_BOTTOMRIGHT, free));
}

TEST_F(Sizing, AWindowThatGrowsOverTheScreensEdgeMovesBackInsideIt)
{
    // Placed for its small size near the dummy desktop's corner (1024x768),
    // the window is moved in when it grows, and left where it is when it
    // keeps its size.
    const host::WinRect area = host::workAreaFor(winMainWnd);
    const int smallWidth = 320 + winFrameWidth, smallHeight = 240 + winFrameHeight;
    host::setWindowRect(winMainWnd, {area.right - smallWidth - 10, area.bottom - smallHeight - 10,
                                     area.right - 10, area.bottom - 10});
    pump();
    winSnapWindowSize();
    pump();
    EXPECT_EQ(host::windowRect(winMainWnd).left, area.right - smallWidth - 10);
    winSnapTable[0] = WindowSnapPreset{240u << 16 | 320u, 2, 2};
    winSnapCount = 1;
    winSnapWindowSize();
    pump();
    host::WinRect grown = host::windowRect(winMainWnd);
    EXPECT_EQ(grown.width(), 640 + winFrameWidth);
    EXPECT_EQ(grown.right, area.right);
    EXPECT_EQ(grown.bottom, area.bottom);
}

TEST_F(Sizing, AThirtyThirdPresetIsNotStored)
{
    winSnapCount = 32;
    for (u32 i = 0; i < 32; ++i)
        winSnapTable[i] = WindowSnapPreset{i + 1, 2, 2};
    dragRight(20);
    EXPECT_EQ(winSnapCount, 32u);
    for (u32 i = 0; i < 32; ++i)
        EXPECT_EQ(winSnapTable[i].sizeKey, i + 1);
}

TEST_F(Sizing, CloseSetsTheQuitFlagAndTheWindowStays)
{
    send(WM_CLOSE);
    pump();
    EXPECT_EQ(winQuitFlag, 1);
    EXPECT_NE(winMainWnd, nullptr);
}

TEST_F(Sizing, AWaitEndsOnACloseRequestAndKeepsIt)
{
    send(WM_PAINT);
    send(WM_CLOSE);
    send(WM_PAINT);
    EXPECT_FALSE(winWaitMessage(WM_SYSCOMMAND, SC_RESTORE, 0xFFF0, 0, 0, false, 50));
    EXPECT_EQ(winQuitFlag, 1);
    send(WM_SYSCOMMAND, SC_RESTORE | 2);
    EXPECT_TRUE(winWaitMessage(WM_SYSCOMMAND, SC_RESTORE, 0xFFF0, 0, 0, false, 50));
    EXPECT_FALSE(winWaitMessage(WM_SYSCOMMAND, SC_RESTORE, 0xFFF0, 0, 0, false, 20));
}

// The game hears of a change of the focus once: a wait for another message
// passes it on, so that the game is not left inactive after it.
TEST_F(Sizing, AWaitPassesOnAChangeOfTheFocus)
{
    winAppState = 0;
    send(WM_KILLFOCUS);
    send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(winWaitMessage(WM_PAINT, 0, 0, 0, 0, false, 50));
    EXPECT_EQ(winAppState, 1);
    send(WM_ACTIVATEAPP, 1);
    send(WM_SETFOCUS);
    send(WM_PAINT);
    EXPECT_TRUE(winWaitMessage(WM_PAINT, 0, 0, 0, 0, false, 50));
    EXPECT_EQ(winAppState, 0);
}

}  // namespace
