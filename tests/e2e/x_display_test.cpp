// The game on a real X server (a virtual frame buffer) through the whole
// start-up: the splash, the main window, a level played in real time, and the
// window closed at the end. The main window must come up, stay up and keep
// showing the level's frames until the game ends. The test skips only where
// no X server can be started. And without any display the game says so.
#include "tests/e2e/game_run.h"
#include "tests/e2e/x_display.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using e2e::output;

// One look at the screen: whether the game's main window is shown, and a
// summary of what it shows.
struct Look {
    bool shown = false;
    size_t colours = 0;
    size_t picture = 0;  // a hash of the window's pixels
};

Look lookAtTheGame(const std::string& display)
{
    Look look;
    const e2e::WindowPicture window = e2e::pictureOfTheGame(display);
    if (window.pixels.empty())
        return look;
    look.shown = true;
    std::set<std::string> colours;
    for (size_t at = 0; at + 3 <= window.pixels.size() && colours.size() < 16; at += 3 * 101)
        colours.insert(window.pixels.substr(at, 3));
    look.colours = colours.size();
    look.picture = std::hash<std::string>{}(window.pixels);
    return look;
}

// Enough of the level seen: its window in some looks, with changing frames.
bool sawTheLevel(const std::vector<Look>& looks)
{
    size_t shown = 0;
    std::set<size_t> pictures;
    for (const Look& look : looks)
        if (look.shown) {
            ++shown;
            if (look.colours >= 4)
                pictures.insert(look.picture);
        }
    return shown >= 5 && pictures.size() >= 2;
}

// The files mapped by the game whose data folder is `dataHome`: the process
// whose environment names it, other than a copy that looks at the display's
// OpenGL for it. Empty when there is none.
std::string filesMappedByTheGame(const std::filesystem::path& dataHome)
{
    const std::string wanted = "XDG_DATA_HOME=" + dataHome.string();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string environment = testing_support::readFile(entry.path() / "environ");
        std::replace(environment.begin(), environment.end(), '\0', '\n');
        environment.insert(0, "\n");
        if (environment.find("\n" + wanted + "\n") == std::string::npos ||
            environment.find("\nMIRTHWICK_GL_PROBE=") != std::string::npos)
            continue;
        return testing_support::readFile(entry.path() / "maps");
    }
    return {};
}

// Whether the mapped files hold an OpenGL driver of Mesa (or of the GL
// dispatch libraries that load one).
bool mapsAGlDriver(const std::string& maps)
{
    for (const char* driver : {"/dri/", "_dri.so", "libGLX_mesa", "libgallium", "libGL.so"})
        if (maps.find(driver) != std::string::npos)
            return true;
    return false;
}

TEST(XDisplay, TheMainWindowStaysUpFromTheSplashToTheEndAndShowsTheLevel)
{
    std::string why;
    const auto display = e2e::startDisplay("1024x768x24", why);
    if (!display)
        GTEST_SKIP() << why;

    // Real time, with the splash: once the level runs, the player walks right
    // and back, again and again, so the view scrolls and the window's picture
    // changes. The test looks at the screen as often as it can; once it has
    // seen the level for a while (or after a generous deadline) it asks the
    // game to quit.
    std::string script = "after ***gameloop started***\n";
    for (int at = 1000; at < 200000; at += 5000)
        script += std::to_string(at) + " keydown Right\n" + std::to_string(at + 2000) + " keyup Right\n" +
                  std::to_string(at + 2500) + " keydown Left\n" + std::to_string(at + 4500) + " keyup Left\n";
    testing_support::TempDir data;
    e2e::PlayOptions options;
    options.display = display->name();
    options.fast = false;
    options.dataHome = data.path();
    std::atomic<bool> ended{false};
    e2e::GameRun run;
    std::thread game([&] {
        run = e2e::playLevel(std::filesystem::absolute("game"), "EBridgeA", script, options);
        ended = true;
    });

    std::vector<Look> looks, inTheLevel;
    std::string mapsInTheLevel;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.limitSeconds * 3 / 4);
    bool asked = false;
    while (!ended) {
        const bool levelRuns = testing_support::readFile(data / "mirthwick" / "Mirthwick.log")
                                   .find("***gameloop started***") != std::string::npos;
        looks.push_back(lookAtTheGame(display->name()));
        if (levelRuns)
            inTheLevel.push_back(looks.back());
        if (levelRuns && mapsInTheLevel.empty())
            mapsInTheLevel = filesMappedByTheGame(data.path());
        if (!asked && (sawTheLevel(inTheLevel) || std::chrono::steady_clock::now() > deadline))
            asked = e2e::askTheGameToQuit(display->name());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    game.join();

    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_NE(run.log.find("***gameloop started***"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("***gameloop ended after"), std::string::npos) << run.log;

    // Once up, the window stays up until the game shuts down: no look between
    // the first and the last one that shows it misses it.
    size_t first = looks.size(), last = 0, shown = 0;
    for (size_t i = 0; i < looks.size(); ++i) {
        if (!looks[i].shown)
            continue;
        first = std::min(first, i);
        last = i;
        ++shown;
    }
    ASSERT_LT(first, looks.size()) << "the main window was never shown\n" << run.log;
    EXPECT_EQ(shown, last - first + 1) << "the main window went away while the game ran";
    EXPECT_TRUE(sawTheLevel(inTheLevel)) << "the window did not show the level's frames as they changed, "
                                          << "or only for a moment\n" << run.log;
    // A virtual frame buffer has no graphics chip: OpenGL there is drawn in
    // software, and its driver, once loaded, would stay with its threads.
    ASSERT_FALSE(mapsInTheLevel.empty()) << "the game's process was not found while the level ran";
    EXPECT_FALSE(mapsAGlDriver(mapsInTheLevel)) << mapsInTheLevel;
}

// Where no display answers, the game says so and ends, rather than running
// unseen on a driver without a screen.
TEST(XDisplay, WithoutADisplayTheGameSaysSoAndEnds)
{
    testing_support::TempDir data, config, runtime;
    const testing_support::ChildResult result = testing_support::runInChild([&] {
        setenv("MIRTHWICK_HOME", std::filesystem::absolute("game").c_str(), 1);
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        alarm(testing_support::kChildLimitSeconds);
        execl(MW_GAME_BINARY, MW_GAME_BINARY, "-windowed", "EBridgeA", static_cast<char*>(nullptr));
        return 127;
    });
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("No display can be opened"), std::string::npos) << result.output;
    const std::string log = testing_support::readFile(data / "mirthwick" / "Mirthwick.log");
    EXPECT_NE(log.find("WIN: Application notified error: No display can be opened"), std::string::npos) << log;
    EXPECT_EQ(log.find("***gameloop started***"), std::string::npos) << log;
}

}  // namespace
