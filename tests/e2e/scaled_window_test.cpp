// The game in a real window scaled to twice its size, as a player who keeps
// the window at zoom 2 sees it: the main menu and a paused level fill the
// 1280 x 960 below the menu strip, every game pixel a crisp 2 x 2 block, and
// what the window shows is the game's own 640 x 480 frame of that moment.
// And the game at full screen on a server without a window manager: the
// window covers the screen with the frame in its middle. The tests skip only
// where no X server can be started.
#include "tests/e2e/game_run.h"
#include "tests/e2e/x_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The window keeps zoom 2 for the game's 640 x 480 (the key is the size,
// height above width), as the settings hold it once a player has dragged it
// so.
const char* const kZoomTwo =
    "MIRTHWICK SETTINGS 1\n"
    "[Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\System]\n"
    "\"Window Snap Presets\" binary 01 00 00 00\n"
    "\"Window Snap Data\" binary 80 02 e0 01 02 00 02 00\n"
    "END\n";

constexpr int kZoom = 2;
constexpr int kStrip = 20;  // the menu strip above the frame

bool waitFor(const fs::path& file, const std::atomic<bool>& ended)
{
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        if (fs::exists(file) && fs::file_size(file) == e2e::Shot::kHeader + 640u * 480u * 3u)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

struct Comparison {
    long notBlocks = 0;  // window pixels unlike the rest of their game pixel's block
    long unlike = 0;     // window pixels unlike the frame's pixel they show
};

// The window's picture, from (left, top) at a zoom, against the frame, game
// pixel by game pixel.
Comparison compare(const e2e::WindowPicture& window, const e2e::Shot& frame, int left, int top, int zoom)
{
    Comparison result;
    auto rgb = [&](int x, int y) {
        const size_t at = (size_t(top + y) * size_t(window.width) + size_t(left + x)) * 3;
        return uint32_t(uint8_t(window.pixels[at])) << 16 | uint32_t(uint8_t(window.pixels[at + 1])) << 8 |
               uint32_t(uint8_t(window.pixels[at + 2]));
    };
    for (int y = 0; y < e2e::Shot::kHeight; ++y)
        for (int x = 0; x < e2e::Shot::kWidth; ++x) {
            const uint32_t corner = rgb(zoom * x, zoom * y);
            for (int dy = 0; dy < zoom; ++dy)
                for (int dx = 0; dx < zoom; ++dx)
                    result.notBlocks += corner != rgb(zoom * x + dx, zoom * y + dy);
            result.unlike += corner != frame.rgb(x, y);
        }
    return result;
}

// The game run in real time on the display, with `atShot` (i) called right
// after it has saved the i-th of the shots, while it holds still. The script
// does not quit: once the test has looked at every shot, the game is asked to
// quit as a desktop's logout would, so that no look races the script's clock.
void runAtShots(const std::string& display, e2e::PlayOptions options, const std::string& script,
                const std::vector<fs::path>& shots, const std::function<void(size_t)>& atShot, e2e::GameRun& run)
{
    options.display = display;
    options.fast = false;
    std::atomic<bool> ended{false};
    std::thread game([&] {
        run = e2e::playLevel(fs::absolute("game"), "", script, options);
        ended = true;
    });
    for (size_t i = 0; i < shots.size(); ++i)
        if (waitFor(shots[i], ended))
            atShot(i);
    while (!ended && !e2e::askTheGameToQuit(display))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    game.join();
}

// A picture of the window at each shot: it shows the frame of that moment.
std::vector<e2e::WindowPicture> picturesAtShots(const std::string& display, const e2e::PlayOptions& options,
                                                const std::string& script, const std::vector<fs::path>& shots,
                                                e2e::GameRun& run)
{
    std::vector<e2e::WindowPicture> pictures(shots.size());
    runAtShots(
        display, options, script, shots, [&](size_t i) { pictures[i] = e2e::pictureOfTheGame(display); }, run);
    return pictures;
}

TEST(ScaledWindow, TheMainMenuAndALevelFillTheWindowAtTwiceTheSizeCrisply)
{
    // Room for the window grown to zoom 2 where it opened at zoom 1.
    std::string why;
    const auto display = e2e::startDisplay("2560x2048x24", why);
    if (!display)
        GTEST_SKIP() << why;

    // Real time: the main menu stands still once its lever has swung; the
    // level is paused once the player has stopped blinking. The test presses
    // Return on the display once it has its picture of the menu.
    testing_support::TempDir shots;
    const fs::path menuShot = shots / "menu.bmp", levelShot = shots / "level.bmp";
    const std::string script = "after GUI: showing CMainMenu\n3000 shot " + menuShot.string() +
                               "\nafter ***gameloop started***\n"
                               "4000 keydown Pause\n4050 keyup Pause\n5000 shot " +
                               levelShot.string() + "\n";
    e2e::PlayOptions options;
    options.arguments = {"-NOINTRO"};
    options.configFiles = {{"user.settings", kZoomTwo}};
    e2e::GameRun run;
    std::vector<e2e::WindowPicture> pictures(2);
    runAtShots(
        display->name(), options, script, {menuShot, levelShot},
        [&](size_t i) {
            pictures[i] = e2e::pictureOfTheGame(display->name());
            if (i == 0)
                e2e::onDisplay(display->name(), "xdotool key Return");
        },
        run);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;

    for (const auto& [name, picture, file] :
         {std::tuple{"main menu", &pictures[0], menuShot}, {"level", &pictures[1], levelShot}}) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(picture->pixels.empty()) << "the window was not seen\n" << run.log;
        EXPECT_EQ(picture->width, kZoom * e2e::Shot::kWidth);
        ASSERT_EQ(picture->height, kStrip + kZoom * e2e::Shot::kHeight);
        const e2e::Shot frame(file);
        ASSERT_TRUE(frame.valid());
        const Comparison seen = compare(*picture, frame, 0, kStrip, kZoom);
        EXPECT_EQ(seen.notBlocks, 0) << "game pixels are smeared over their neighbours";
        // The pictures are taken a moment after the frames, in real time.
        EXPECT_LT(seen.unlike, e2e::Shot::kWidth * e2e::Shot::kHeight / 200);
    }
}

// A first start at full screen on a server that has no window manager to
// carry out the request: the window covers the whole 1024 x 768 screen by
// itself, with the 640 x 480 frame at zoom 1 in its middle and no menu strip.
TEST(ScaledWindow, FullScreenWithoutAWindowManagerCoversTheScreen)
{
    std::string why;
    const auto display = e2e::startDisplay("1024x768x24", why);
    if (!display)
        GTEST_SKIP() << why;

    testing_support::TempDir shots;
    const fs::path menuShot = shots / "menu.bmp";
    const std::string script = "after GUI: showing CMainMenu\n3000 shot " + menuShot.string() + "\n";
    e2e::PlayOptions options;
    options.arguments = {"-NOINTRO", "-fullscreen"};
    e2e::GameRun run;
    const e2e::WindowPicture menu = picturesAtShots(display->name(), options, script, {menuShot}, run)[0];
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;

    ASSERT_FALSE(menu.pixels.empty()) << "the window was not seen\n" << run.log;
    EXPECT_EQ(std::tuple(menu.x, menu.y), std::tuple(0, 0));
    ASSERT_EQ(std::tuple(menu.width, menu.height), std::tuple(1024, 768));
    const e2e::Shot frame(menuShot);
    ASSERT_TRUE(frame.valid());
    const Comparison seen = compare(menu, frame, (1024 - e2e::Shot::kWidth) / 2, (768 - e2e::Shot::kHeight) / 2, 1);
    EXPECT_LT(seen.unlike, e2e::Shot::kWidth * e2e::Shot::kHeight / 200);
}

// Alt+Enter twice, from a window and from full screen, with and without a
// window manager: full screen covers the screen, and the window comes back
// where it was and as large as it was, however often it is done.
TEST(ScaledWindow, AltEnterTogglesFullScreenAndPutsTheWindowBackWhereItWas)
{
    std::string why;
    const auto display = e2e::startDisplay("1024x768x24", why);
    if (!display)
        GTEST_SKIP() << why;
    for (bool managed : {false, true})
        for (const char* start : {"-windowed", "-fullscreen"}) {
            SCOPED_TRACE(std::string(managed ? "with" : "without") + " a window manager, " + start);
            std::unique_ptr<e2e::WindowManager> manager;
            if (managed) {
                manager = std::make_unique<e2e::WindowManager>(display->name());
                ASSERT_TRUE(manager->running()) << "openbox did not start (./check installs it)";
            }
            testing_support::TempDir shots;
            const fs::path menuShot = shots / "menu.bmp";
            const std::string script = "after GUI: showing CMainMenu\n1000 shot " + menuShot.string() + "\n";
            e2e::PlayOptions options;
            options.arguments = {"-NOINTRO", start};
            // Whether the window is in full screen at step i (0 is the start).
            auto fullAt = [&](size_t i) { return (i % 2 == 0) == (std::string(start) == "-fullscreen"); };
            // The place once the window has stood still for a moment at the
            // size it must reach: a busy game may pass through another size
            // on the way (a window that leaves full screen first takes the
            // size it was made with), so a size that is still wrong is
            // waited out until the deadline.
            auto settled = [&](bool full) {
                auto reached = [&](const e2e::WindowPlace& p) {
                    return full ? std::tuple(p.width, p.height) == std::tuple(1024, 768)
                                : std::tuple(p.width, p.height) ==
                                      std::tuple(e2e::Shot::kWidth, kStrip + e2e::Shot::kHeight);
                };
                e2e::WindowPlace last = e2e::placeOfTheGame(display->name());
                const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
                while (std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(250));
                    const e2e::WindowPlace now = e2e::placeOfTheGame(display->name());
                    if (std::tie(now.x, now.y, now.width, now.height) ==
                            std::tie(last.x, last.y, last.width, last.height) &&
                        reached(now))
                        return now;
                    last = now;
                }
                return last;
            };
            std::vector<e2e::WindowPlace> places;
            e2e::GameRun run;
            runAtShots(
                display->name(), options, script, {menuShot},
                [&](size_t) {
                    places.push_back(settled(fullAt(0)));
                    for (size_t i = 1; i <= 4; ++i) {
                        e2e::onDisplay(display->name(), "xdotool key alt+Return");
                        places.push_back(settled(fullAt(i)));
                    }
                },
                run);
            EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
            ASSERT_EQ(places.size(), 5u) << run.log;
            for (size_t i = 0; i < places.size(); ++i) {
                SCOPED_TRACE(i);
                const e2e::WindowPlace& p = places[i];
                if (fullAt(i)) {
                    EXPECT_EQ(std::tuple(p.x, p.y, p.width, p.height), std::tuple(0, 0, 1024, 768));
                } else {
                    const e2e::WindowPlace& first = places[std::string(start) == "-windowed" ? 0 : 1];
                    EXPECT_EQ(std::tuple(p.x, p.y, p.width, p.height),
                              std::tuple(first.x, first.y, first.width, first.height));
                    EXPECT_EQ(std::tuple(p.width, p.height),
                              std::tuple(e2e::Shot::kWidth, kStrip + e2e::Shot::kHeight));
                }
            }
        }
}

}  // namespace
