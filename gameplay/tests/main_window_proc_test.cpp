#include "gameplay/main_window_proc.h"

#include "gamedata/cd_player.h"
#include "gameplay/frontend_services.h"
#include "gameplay/tests/gameplay_testing.h"
#include "platform/audio_kit.h"
#include "platform/sound.h"
#include "platform/tests/saved_settings.h"
#include "platform/video.h"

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
        {VIDMODE_DIB, SIZE_MAXIMIZED, VIDMODE_ANYFULLSCREEN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.current));
        vidCurrentMode = {};
        vidCurrentMode.width = 640;
        vidCurrentMode.height = 480;
        vidCurrentMode.bpp = 8;
        vidCurrentMode.kind = c.current;
        vidRequestedMode = {};
        if (c.size == SIZE_RESTORED)
            size(SIZE_MINIMIZED);
        size(c.size);
        EXPECT_EQ(vidRequestedMode.kind, c.requested);
        EXPECT_EQ(vidRequestedMode.width, 640u);
    }

    // Maximising a full-screen game sets no mode.
    vidCurrentMode.kind = VIDMODE_DDRAW;
    vidRequestedMode = {};
    size(SIZE_MAXIMIZED);
    EXPECT_EQ(vidRequestedMode.width, 0u);
}

}  // namespace
