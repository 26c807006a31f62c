// The movie windows on a 640 x 480 desktop: movies play frame by frame on
// the front end's clock, hold their last frame until 2 seconds have passed,
// skip by key or click after that, and hand control back (main menu or
// game) with the sound output and the cursor restored, also when the window
// goes early.
#include "framework/dialog_store.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/image.h"
#include "framework/tests/gui_fixture.h"
#include "frontend/bonus_window.h"
#include "frontend/gui_manager.h"
#include "frontend/main_menu.h"
#include "frontend/movie_launch.h"
#include "frontend/smack_window.h"
#include "frontend/timer.h"
#include "platform/audio_kit.h"
#include "platform/input.h"
#include "platform/music_format.h"
#include "platform/sound.h"
#include "platform/tests/platform_testing.h"
#include "platform/video.h"
#include "tests/support/scoped_override.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/movie_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using framework_testing::pixel565;

namespace {

constexpr int kShortFrames = 8;  // 0.4 s at 20 frames a second

u32 frameColour(int frame)
{
    return forge::opaque(static_cast<u8>(24 + 28 * frame), static_cast<u8>(200 - 20 * frame), 96);
}

std::vector<forge::Picture> solidFrames(int count, u32 width = 320, u32 height = 240)
{
    std::vector<forge::Picture> frames;
    for (int i = 0; i < count; ++i)
        frames.emplace_back(width, height, frameColour(i));
    return frames;
}

// A movie window that counts the ends it is told of.
class CountingMovie : public CSmackWindow {
public:
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        ++ends;
        return CSmackWindow::OnCommand(wParam, lParam);
    }
    int ends = 0;
};

// An output device that is always there.
int openDevice(u32, u8, u8, u32) { return AUD_OK; }
void closeDevice() {}
const AudOutputDevice kDevice = {openDevice, closeDevice};

constexpr char kMenuScript[] = R"(#DEFINE FNT 1
#DEFINE MAIN_MENU 1000
FONT FNT font:Afont 1 0
DEFAULTFONT FNT
DIALOG MAIN_MENU 0 0 SIZE 640 480 BEGIN
END
)";

class MovieWindowTest : public framework_testing::GuiTest {
protected:
    MovieWindowTest()
    {
        s_now = 1000;
        KGuiTickCount = [] { return s_now; };
        host::movieClock = [] { return std::uint64_t{s_now}; };
        vidGameWidth = 640;
        vidGameHeight = 480;
        ResetManager();

        sndEnabled = 1;
        sndMixRate = 22050;
        sndMixOptions = 3;
        sndShowBusyDialog = 0;
        audSetOutputDevice(&kDevice);
        sndInit();
        audSetMemoryFuncs(nullptr, nullptr, nullptr);  // without the program's pool
        sndStartOutput();

        desktop = framework_testing::WholeScreenDesktop();
        screen = &Screen(640, 480);

        auto image = [](u32 colour) { return forge::writeKimg(forge::plainKimg(forge::Picture(64, 48, colour), 3)); };
        WriteProgramFile("bonusgui.res", forge::writePackage({{"Iframe000", image(framework_testing::kRed)},
                                                              {"Iframe001", image(framework_testing::kGreen)}}));
        // The main menu that a movie not played from the game ends at.
        KGuiDialogStore::Create();
        WriteProgramFile("menu.ini", forge::Bytes{std::begin(kMenuScript), std::end(kMenuScript) - 1});
        KGuiDialogStore::LoadScript("menu.ini");
        EXPECT_NE(KGuiDialogStore::FindDialog(1000), nullptr) << ::testing::PrintToString(manager.reports);
    }

    ~MovieWindowTest() override
    {
        CloseScreen();
        // The manager deletes the desktop it finds: the test's own goes first.
        desktop.reset();
        theKGuiDesktop = nullptr;
        guiManager.reset();
        KGuiDialogStore::Destroy();
        sndStopOutput();
        audShutdown();
        audSetOutputDevice(nullptr);
    }

    std::string WriteMovie(const std::string& name, const std::vector<forge::Picture>& frames)
    {
        std::string path = (ProgramFolder() / name).string(), error;
        EXPECT_TRUE(forge::writeMovie(path, forge::paletteMovie(), frames, &error)) << error;
        return path;
    }

    // One front-end frame, 10 ms after the last: animate, deliver, render.
    void Frame()
    {
        s_now += 10;
        desktop->AnimateAll();
        desktop->DispatchPosted();
        desktop->Render(*screen);
    }
    // Frames until the time has passed, or until stop says so after one.
    void RunFor(u32 ms, const std::function<bool()>& stop = {})
    {
        for (u32 end = s_now + ms; s_now < end;) {
            Frame();
            if (stop && stop())
                break;
        }
    }
    void Mouse(u32 msg, i32 x, i32 y)
    {
        desktop->PostMessage(nullptr, msg, 0, host::makeLParam(static_cast<unsigned>(x), static_cast<unsigned>(y)));
    }
    // A key pressed and let go as the platform queues it, each of the two
    // events taken by the GUI manager's input step.
    void PressKey(u32 key)
    {
        winKeyboardHook(0, key, 0);
        winKeyboardHook(0, key, KF_UP);
        for (int i = 0; i < 2; ++i)
            gui().ProcessInput(gui().ReadInput(0));
    }

    // A counting movie window where the intro's goes, with its movie open
    // and playing.
    CountingMovie* PlayCounting(const std::string& path)
    {
        auto* movie = new CountingMovie;
        EXPECT_TRUE(movie->Create(0, WS_VISIBLE, 160, 120, 480, 360, nullptr, kMovieWindowId));
        EXPECT_TRUE(movie->Open(path.c_str()));
        movie->Play();
        desktop->SetFocus(movie);
        return movie;
    }

    // A fresh manager, as at start-up; the screen the last one showed goes.
    void ResetManager()
    {
        CloseScreen();
        KGuiDesktop* current = theKGuiDesktop;
        theKGuiDesktop = nullptr;  // the manager deletes the desktop it finds
        guiManager = std::make_unique<CGuiManager>();
        theKGuiDesktop = current;
        guiManager->m_cursorShown = 1;  // as start-up leaves it
        GuiManager = guiManager.get();
    }
    void CloseScreen()
    {
        if (guiManager && guiManager->m_currentScreen && theKGuiDesktop)
            theKGuiDesktop->SendMessage(guiManager->m_currentScreen, WM_DESTROY, 0, 0);
        if (guiManager)
            guiManager->m_currentScreen = nullptr;
    }
    // The movie's end asked for the main menu, which is now the screen.
    bool MainMenuShown() const
    {
        return gui().m_currentScreen && gui().m_currentScreen->IsKindOf(RUNTIME_CLASS(CMainMenu));
    }
    CGuiManager& gui() const { return *guiManager; }

    static inline u32 s_now = 0;
    std::unique_ptr<CGuiManager> guiManager;
    std::unique_ptr<KGuiDesktop> desktop;
    KGfxMemorySurface* screen = nullptr;

private:
    testing_support::ScopedOverride<KGuiDesktop*, u32 (*)(), host::MovieClock, u32, u32, CGuiManager*, u8, i32, u32,
                                    u32, u8, u8>
        keep_{theKGuiDesktop, KGuiTickCount,     host::movieClock, vidGameWidth,  vidGameHeight,     GuiManager,
              sndEnabled,     sndUseDirectSound, sndMixRate,       sndMixOptions, sndShowBusyDialog, sndOutputOpen};
};

}  // namespace

TEST(MovieTimer, FiresOnceMoreThanAPeriodHasPassed)
{
    struct Observer : CTimeObserver {
        void OnTimer(int id) override { ids.push_back(id); }
        std::vector<int> ids;
    } observer;
    testing_support::ScopedOverride keep(KGuiTickCount);
    KGuiTickCount = [] { return 0xFFFFFFF0u; };  // the millisecond count wraps during the test
    CTimer timer(&observer, 7);
    timer.m_period = 50;
    timer.Update(0xFFFFFFF0u + 100);
    EXPECT_TRUE(observer.ids.empty());  // not running
    timer.Start();
    const u32 start = 0xFFFFFFF0u;
    timer.Update(start + 50);
    EXPECT_TRUE(observer.ids.empty());
    timer.Update(start + 51);
    EXPECT_EQ(observer.ids, std::vector<int>{7});
    timer.Update(start + 101);
    EXPECT_EQ(observer.ids.size(), 1u);
    timer.Update(start + 102);
    EXPECT_EQ(observer.ids.size(), 2u);
    timer.Stop();
    timer.Update(start + 500);
    EXPECT_EQ(observer.ids.size(), 2u);
}

TEST_F(MovieWindowTest, TheIntroPlaysItsFramesHoldsTheLastAndEndsAtTheMainMenu)
{
    std::string path = WriteMovie("Intro.smk", solidFrames(kShortFrames));
    std::string failure;
    KGuiWindow* window = OpenMovieWindow(path.c_str(), false, failure);
    ASSERT_NE(window, nullptr) << failure;
    EXPECT_EQ(window->m_id, kMovieWindowId);
    RECT where;
    window->GetScreenRect(&where);
    EXPECT_EQ(where, (RECT{160, 120, 640, 480}));
    EXPECT_FALSE(gui().m_cursorShown);
    EXPECT_FALSE(sndOutputOpen);

    PlayMovieWindow(window);
    const u32 started = s_now;
    std::vector<u32> seen;
    RunFor(3000, [&] {
        if (MainMenuShown())
            return true;  // the menu is drawn over the last frame
        u32 pixel = screen->GetPixel(170, 130);
        if (seen.empty() || seen.back() != pixel)
            seen.push_back(pixel);
        return false;
    });
    std::vector<u32> expected;
    for (int i = 0; i < kShortFrames; ++i)
        expected.push_back(pixel565(frameColour(i)));
    EXPECT_EQ(seen, expected);
    // The last frame came after about 0.4 s and stayed until 2 s had passed.
    EXPECT_GE(s_now - started, kMovieMinimumMs);
    EXPECT_LE(s_now - started, kMovieMinimumMs + 70);
    EXPECT_TRUE(MainMenuShown());  // the main menu was asked for
    EXPECT_FALSE(gui().m_done);
    EXPECT_TRUE(gui().m_cursorShown);
    EXPECT_TRUE(sndOutputOpen);
    EXPECT_EQ(screen->GetPixel(159, 130), 0u);  // nothing drawn left of the picture
}

TEST_F(MovieWindowTest, ABonusMovieShowsItsFrameAndGoesBackToTheGame)
{
    std::string path = WriteMovie("Bonus1.smk", solidFrames(3));
    gui().m_movieReturnsToGame = 1;
    std::string failure;
    auto* bonus = dynamic_cast<CBonusWindow*>(OpenMovieWindow(path.c_str(), true, failure));
    ASSERT_NE(bonus, nullptr) << failure;
    ASSERT_NE(bonus->m_movie, nullptr);
    ASSERT_NE(bonus->m_border, nullptr);
    RECT movieRect;
    bonus->m_movie->GetScreenRect(&movieRect);
    EXPECT_EQ(movieRect, (RECT{160, 120, 480, 360}));
    auto borderImage = [&] {
        auto* visual = dynamic_cast<KGuiElementImage*>(bonus->m_border->GetElement(0));
        return visual ? visual->m_image : nullptr;
    };
    EXPECT_EQ(borderImage(), manager.GetImage("bonusgui:Iframe000"));
    PlayMovieWindow(bonus);
    EXPECT_EQ(borderImage(), manager.GetImage("bonusgui:Iframe001"));

    Frame();
    EXPECT_EQ(screen->GetPixel(300, 300), pixel565(frameColour(0)));  // the border lies over the picture
    EXPECT_EQ(screen->GetPixel(10, 10), pixel565(framework_testing::kGreen));

    // Any key on the bonus window, Esc too, skips once 2 seconds have passed.
    desktop->SetFocus(bonus);
    desktop->PostMessage(nullptr, WM_KEYUP, VK_ESCAPE, 1);
    RunFor(500);
    EXPECT_FALSE(gui().m_done);
    RunFor(1600);  // the 3 frames are long over: the end has come by itself
    EXPECT_TRUE(gui().m_done);
    EXPECT_FALSE(MainMenuShown());
    EXPECT_TRUE(sndOutputOpen);
    EXPECT_TRUE(gui().m_cursorShown);
}

TEST_F(MovieWindowTest, SkippingWaitsForTwoSecondsAndEndsTheMovieOnce)
{
    std::string path = WriteMovie("long.smk", solidFrames(100));  // 5 seconds
    struct Step {
        u32 at;         // ms after the start
        const char* what;  // "click", "middle", "right", "key", "twice", "outside"
        bool ends;
    };
    const std::vector<std::vector<Step>> cases = {
        {{1000, "click", false}, {2500, "click", true}},
        {{1000, "key", false}, {2000, "key", true}},
        {{2100, "middle", true}},
        {{2100, "right", true}},
        {{2500, "twice", true}},
        // Above and left of the picture is not the movie window.
        {{2500, "outside", false}, {2600, "click", true}},
    };
    for (const auto& steps : cases) {
        SCOPED_TRACE(testing::Message() << steps[0].what << " at " << steps[0].at);
        ResetManager();
        CountingMovie* movie = PlayCounting(path);
        const u32 start = s_now;
        for (const Step& step : steps) {
            RunFor(start + step.at - s_now);
            std::string what = step.what;
            if (what == "click" || what == "twice" || what == "outside") {
                i32 x = what == "outside" ? 100 : 200, y = what == "outside" ? 100 : 200;
                for (int i = 0; i < (what == "twice" ? 2 : 1); ++i) {
                    Mouse(WM_LBUTTONDOWN, x, y);
                    Mouse(WM_LBUTTONUP, x, y);
                }
            } else if (what == "middle") {
                Mouse(WM_MBUTTONUP, 200, 200);
            } else if (what == "right") {
                Mouse(WM_RBUTTONUP, 200, 200);
            } else {
                desktop->PostMessage(nullptr, WM_KEYUP, 'A', 1);
            }
            Frame();
            Frame();
            EXPECT_EQ(movie->ends, step.ends ? 1 : 0) << what << " at " << step.at;
            EXPECT_EQ(movie->m_closed, step.ends);
        }
        RunFor(200);
        EXPECT_EQ(movie->ends, 1);
        EXPECT_TRUE(gui().m_cursorShown);
        EXPECT_TRUE(sndOutputOpen);
        desktop->SendMessage(movie, WM_DESTROY, 0, 0);
    }
}

// Esc from the keyboard reaches the intro only through the GUI manager,
// which hands it to the movie's skip and never on as a key: the first Esc
// skips once 2 seconds have passed, and one in the first 2 seconds uses the
// movie's one Esc up, so that a later Esc does nothing and only a click skips.
TEST_F(MovieWindowTest, EscFromTheKeyboardSkipsOnlyAfterTwoSecondsAndOnlyOnce)
{
    std::string path = WriteMovie("long.smk", solidFrames(100));  // 5 seconds
    struct Step {
        u32 at;  // ms after the start
        bool click;  // else Esc
        bool ends;
    };
    const std::vector<std::vector<Step>> cases = {
        {{2500, false, true}},
        {{1000, false, false}, {2600, false, false}, {2700, true, true}},
    };
    for (const auto& steps : cases) {
        SCOPED_TRACE(testing::Message() << "first at " << steps[0].at);
        ResetManager();
        // The main menu the movie ends at; the last manager took its script.
        KGuiDialogStore::Create();
        KGuiDialogStore::LoadScript("menu.ini");
        std::string failure;
        KGuiWindow* window = OpenMovieWindow(path.c_str(), false, failure);
        ASSERT_NE(window, nullptr) << failure;
        gui().m_currentScreen = window;  // as the movie launcher leaves it
        PlayMovieWindow(window);
        desktop->SetFocus(window);
        const u32 start = s_now;
        for (const Step& step : steps) {
            RunFor(start + step.at - s_now);
            if (step.click) {
                Mouse(WM_LBUTTONDOWN, 200, 200);
                Mouse(WM_LBUTTONUP, 200, 200);
            } else {
                PressKey(VK_ESCAPE);
            }
            Frame();
            Frame();
            EXPECT_EQ(MainMenuShown(), step.ends) << (step.click ? "click" : "Esc") << " at " << step.at;
        }
    }
}

TEST_F(MovieWindowTest, AWindowClosedEarlyClosesItsMovieAndRestoresSoundAndCursor)
{
    std::string path = WriteMovie("long.smk", solidFrames(100));
    for (bool bonus : {false, true}) {
        SCOPED_TRACE(bonus ? "bonus" : "intro");
        ResetManager();
        std::string failure;
        KGuiWindow* window = OpenMovieWindow(path.c_str(), bonus, failure);
        ASSERT_NE(window, nullptr) << failure;
        PlayMovieWindow(window);
        RunFor(300);
        EXPECT_FALSE(sndOutputOpen);
        EXPECT_FALSE(gui().m_cursorShown);
        desktop->SendMessage(window, WM_DESTROY, 0, 0);  // as a new screen replaces it
        EXPECT_TRUE(sndOutputOpen);
        EXPECT_TRUE(gui().m_cursorShown);
        RunFor(100);
    }
}

TEST_F(MovieWindowTest, AMissingOrDamagedMovieIsLoggedAndLeavesNoWindow)
{
    testing_support::writeFile(ProgramFolder() / "damaged.smk", std::string(3000, '\x33'));
    struct Case {
        const char* name;
        bool bonus;
        const char* message;
    } cases[] = {
        {"missing.smk", false, "Failed to open Smack movie: "},
        {"damaged.smk", false, "Failed to open Smack movie: "},
        {"damaged.smk", true, "Failed to open Bonus movie: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetManager();
        LogCapture log;
        std::string path = (ProgramFolder() / c.name).string(), failure;
        EXPECT_EQ(OpenMovieWindow(path.c_str(), c.bonus, failure), nullptr);
        EXPECT_EQ(failure, c.message + path + "\n");
        EXPECT_EQ(desktop->GetRoot()->m_firstChild, nullptr);
        EXPECT_TRUE(sndOutputOpen);
        EXPECT_TRUE(gui().m_cursorShown);
        EXPECT_NE(log.text().find("MOVIE: " + path + " cannot be played"), std::string::npos);
    }
}

TEST_F(MovieWindowTest, ThePictureTakesTheDisplayFormatAndALargerMovieIsScaledIntoIt)
{
    // Four quadrants of 640 x 480.
    forge::Picture big(640, 480);
    const u32 quadrant[4] = {forge::opaque(248, 0, 0), forge::opaque(0, 252, 0), forge::opaque(0, 0, 248),
                             forge::opaque(248, 252, 248)};
    for (u32 y = 0; y < 480; ++y)
        for (u32 x = 0; x < 640; ++x)
            big.at(x, y) = quadrant[(y >= 240) * 2 + (x >= 320)];
    std::string path = WriteMovie("big.smk", {big});
    for (u32 format : {KGFX_FORMAT_565, KGFX_FORMAT_1555}) {
        SCOPED_TRACE(format);
        manager.m_displayFormat = format;
        CountingMovie* movie = PlayCounting(path);
        EXPECT_EQ(movie->m_blitFlags, format == KGFX_FORMAT_565 ? host::kMovieBlit565 : host::kMovieBlit555);
        ASSERT_NE(movie->m_image, nullptr);
        EXPECT_EQ(movie->m_image->m_header.format, format);
        EXPECT_EQ(movie->m_image->m_header.width, 320u);
        const u8* pixels = movie->m_image->m_pixels;
        auto at = [&](u32 x, u32 y) { return u32(pixels[y * 640 + x * 2] | pixels[y * 640 + x * 2 + 1] << 8); };
        for (int q = 0; q < 4; ++q) {
            u32 x = q % 2 ? 240 : 80, y = q / 2 ? 180 : 60;
            u8 r = static_cast<u8>(quadrant[q] >> 16), g = static_cast<u8>(quadrant[q] >> 8), b = static_cast<u8>(quadrant[q]);
            EXPECT_EQ(at(x, y), forge::kimgPixel(static_cast<u8>(format), r, g, b)) << q;
        }
        desktop->SendMessage(movie, WM_DESTROY, 0, 0);
        Frame();
    }
}
