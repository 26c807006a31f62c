#include "gameplay/main_window_proc.h"

#include "engine/display.h"
#include "gamedata/cd_player.h"
#include "gameplay/frontend_services.h"
#include "gameplay/tests/gameplay_testing.h"
#include "platform/audio_kit.h"
#include "platform/input.h"
#include "platform/sound.h"
#include "platform/tests/saved_settings.h"
#include "platform/video.h"
#include "tests/support/scoped_override.h"

#include <stdexcept>
#include <string>
#include <tuple>

using gameplay_testing::GameplayTest;

namespace {

class MainWndProcTest : public GameplayTest {
protected:
    void SetUp() override
    {
        vidForgetDisplayModes();
        ASSERT_TRUE(openHeadlessDisplay());
        InstallMainWndProc();
        MainWndMinimized = 0;
        sndEnabled = 1;
    }

    // A restore plays music and may switch the mode, which opens the sound
    // output: none of it, nor the window, outlives the test.
    void TearDown() override
    {
        cdPlayer.Shutdown();
        cdPlayer.WaitForWorker();
        cdPlayer.Close();
        winSubclassMainWindow(nullptr);
        vidShutdown();
        audCloseOutput();
        sndOutputOpen = 0;
        winDestroyMainWindow();
        vidCurrentMode = savedMode;
        MainWndMinimized = 0;
        GameplayTest::TearDown();
    }

    const VidMode savedMode = vidCurrentMode;
    const SavedPlatformSettings saved;

    static void size(uintptr_t kind) { MainWndProc(nullptr, WM_SIZE, kind, 0); }
};

TEST_F(MainWndProcTest, MinimisingSilencesTheGameAndRestoringBringsItBack)
{
    size(SIZE_MINIMIZED);
    EXPECT_EQ(MainWndMinimized, 1);
    EXPECT_EQ(sndEnabled, 0);
    size(SIZE_MINIMIZED);  // told twice: the sound switch is still remembered
    size(SIZE_RESTORED);
    EXPECT_EQ(MainWndMinimized, 0);
    EXPECT_EQ(sndEnabled, 1);

    // A restore that follows no minimise changes nothing.
    sndEnabled = 0;
    size(SIZE_RESTORED);
    EXPECT_EQ(sndEnabled, 0);
}

TEST_F(MainWndProcTest, RestoringFromAWindowAsksForFullScreen)
{
    struct Case {
        u8 current;
        uintptr_t size;
        u8 requested;
    } cases[] = {
        {VIDMODE_DIB, SIZE_RESTORED, VIDMODE_ANYFULLSCREEN},
        {VIDMODE_DDRAW, SIZE_RESTORED, VIDMODE_ANYWINDOWED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.current));
        vidCurrentMode = {};
        vidCurrentMode.width = 640;
        vidCurrentMode.height = 480;
        vidCurrentMode.bpp = 8;
        vidCurrentMode.kind = c.current;
        vidRequestedMode = vidCurrentMode;
        vidRequestedMode.kind = VIDMODE_ANY;
        if (c.size == SIZE_RESTORED)
            size(SIZE_MINIMIZED);
        size(c.size);
        EXPECT_EQ(vidRequestedMode.kind, c.requested);
        EXPECT_EQ(vidRequestedMode.width, 640u);
    }

    // Maximising a full-screen game asks for no switch.
    vidCurrentMode.kind = VIDMODE_DDRAW;
    size(SIZE_MAXIMIZED);
    EXPECT_EQ(winTogglePending, 0);
}

// A real display of the game's depth in the window, as the game starts it;
// a fatal box ends the test instead of the program.
class MaximiseTest : public MainWndProcTest {
protected:
    void SetUp() override
    {
        MainWndProcTest::SetUp();
        ASSERT_TRUE(SetVideoModeRules(-1));
        displayHooks.fatalError = [](const char* message) {
            fatalMessage = message;
            throw std::runtime_error(message);
        };
        fatalMessage.clear();
        // The player is not idle: no screen saver asks the pump to restore.
        winScreenSaverDeadline = winPowerOffDeadline = winGetTimeMs() + 3600000;
    }
    void TearDown() override
    {
        winTogglePending = 0;
        MainWndProcTest::TearDown();
        vidForgetDisplayModes();
    }

    // The 640x480 window at a depth, as the game opens it.
    static void openWindow(u8 bpp)
    {
        VidMode mode = {};
        mode.width = 640;
        mode.height = 480;
        mode.bpp = bpp;
        mode.kind = VIDMODE_ANYWINDOWED;
        ASSERT_TRUE(SetVideoMode(&mode));
        ASSERT_EQ(vidCurrentMode.kind, VIDMODE_DIB);
    }

    // The window manager maximises the window, then the pump runs.
    static void maximise()
    {
        size(SIZE_RESTORED);
        size(SIZE_MAXIMIZED);
        try {
            winUpdate();
        } catch (const std::runtime_error&) {
            winPumpGuard = 0;
        }
    }

    static inline std::string fatalMessage;
    testing_support::ScopedOverride<DisplayHooks, int (*)(VidMode*, int), u32, u32> keep_{
        displayHooks, vidQueryDisplayModes, winScreenSaverDeadline, winPowerOffDeadline};
};

// A window of either depth maximised with the window manager's button goes
// to full screen at the game's size, as Alt+Enter takes it there; a second
// size of the still maximised window asks for nothing more, and Alt+Enter
// brings the window back.
TEST_F(MaximiseTest, MaximisingTheWindowGoesToFullScreenAsAltEnterDoes)
{
    for (u8 bpp : {u8{8}, u8{16}}) {
        SCOPED_TRACE(int(bpp));
        openWindow(bpp);
        maximise();
        EXPECT_EQ(fatalMessage, "");
        EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DDRAW);
        EXPECT_EQ(std::tuple(vidGameWidth, vidGameHeight, vidBitsPerPixel), std::tuple(640u, 480u, u32{bpp}));
        size(SIZE_MAXIMIZED);
        EXPECT_EQ(winTogglePending, 0);
        winTogglePending = 1;
        winUpdate();
        EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DIB);
        size(SIZE_RESTORED);
    }
}

// A 16-bit window minimised and restored switches to full screen as the
// maximise does (the request has no colour masks that no mode matches).
TEST_F(MaximiseTest, ARestoreAfterAMinimiseSwitchesAt16Bits)
{
    openWindow(16);
    size(SIZE_MINIMIZED);
    try {
        size(SIZE_RESTORED);
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(fatalMessage, "");
    EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DDRAW);
    EXPECT_EQ(std::tuple(vidGameWidth, vidGameHeight, vidBitsPerPixel), std::tuple(640u, 480u, 16u));
}

// A desktop that offers no full screen of the game's size: the maximise
// leaves the player in his window at the game's size and depth, and the
// game goes on.
TEST_F(MaximiseTest, AFullScreenThatCannotBeSetLeavesThePlayerInTheWindow)
{
    vidQueryDisplayModes = [](VidMode* out, int max) {
        if (max < 1)
            return 0;
        out[0] = {};
        out[0].width = 1024;
        out[0].height = 768;
        out[0].bpp = 32;
        out[0].kind = VIDMODE_DDRAW;
        out[0].access = VAM_DIRECT;
        return 1;
    };
    vidForgetDisplayModes();
    openWindow(16);
    maximise();
    EXPECT_EQ(fatalMessage, "");
    EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DIB);
    EXPECT_EQ(std::tuple(vidGameWidth, vidGameHeight, vidBitsPerPixel), std::tuple(640u, 480u, 16u));
}

}  // namespace
