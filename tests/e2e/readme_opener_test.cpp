// Help's "Read Readme file..." in the window's menu strip, with a desktop
// opener that waits for the viewer it starts, as many do: the game goes on
// while it waits, and reaps it once it ends. The test runs on an X server
// with a window manager and skips only where none can be started.
#include "host/menu_strip.h"
#include "tests/e2e/x_player.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Waits until the file is there; false when the deadline passed first.
bool fileAppears(const fs::path& path)
{
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (!fs::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The centre of a title of the strip, whose titles stand side by side from
// the left, each its text's width and 7 pixels on either side.
int titleCentre(const std::vector<std::string>& titles, size_t index)
{
    int x = 0;
    for (size_t i = 0; i < index; ++i)
        x += host::MenuStrip::textWidth(titles[i]) + 14;
    return x + (host::MenuStrip::textWidth(titles[index]) + 14) / 2;
}

TEST(ReadmeOpener, AnOpenerThatWaitsForItsViewerLeavesTheGameGoingOn)
{
    if (!e2e::onPath("openbox"))
        GTEST_SKIP() << "openbox is needed (./check installs it)";
    std::string why;
    const auto display = e2e::startDisplay("1024x768x24", why);
    if (!display)
        GTEST_SKIP() << why;
    const e2e::WindowManager manager(display->name());
    ASSERT_TRUE(manager.running()) << "openbox did not start (./check installs it)";

    // An xdg-open first on the game's PATH that says it started and then
    // waits for the viewer: for the file "closed", five minutes at most.
    testing_support::TempDir bin;
    const fs::path started = bin / "started", closed = bin / "closed";
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\n"
               << "echo $$ > '" << (bin / "started.tmp").string() << "'\n"
               << "mv '" << (bin / "started.tmp").string() << "' '" << started.string() << "'\n"
               << "i=0\n"
               << "while [ ! -e '" << closed.string() << "' ] && [ $i -lt 3000 ]; do sleep 0.1; i=$((i+1)); done\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    const testing_support::ScopedEnv onPath("PATH", bin.path().string() + ":" + (path ? path : "/usr/bin:/bin"));

    const e2e::UserFolders user;
    e2e::GameOnDisplay game(display->name(), user, "", user.options());
    ASSERT_TRUE(game.waitForLog("GUI: showing CMainMenu")) << game.finish().log;
    const std::string window = e2e::gameWindowId(display->name());
    ASSERT_NE(window, "");
    ASSERT_TRUE(e2e::waitUntilActive(display->name(), window));

    // Help, the strip's third title, then its one item below it.
    const std::vector<std::string> titles{"&Game", "&Video", "&Help"};
    const int help = titleCentre(titles, 2);
    auto clickAt = [&](int x, int y) {
        e2e::onDisplay(display->name(), "xdotool mousemove --window " + window + " --sync " + std::to_string(x) +
                                            " " + std::to_string(y) + " click 1");
    };
    clickAt(help, host::kMenuStripHeight / 2);
    clickAt(help, host::kMenuStripHeight + 11);
    ASSERT_TRUE(fileAppears(started)) << "the readme's opener did not start";

    // While the opener waits, a click on LOAD, at (178, 390) of the game's
    // frame, still shows the load screen.
    clickAt(178, host::kMenuStripHeight + 390);
    EXPECT_TRUE(game.waitForLog("GUI: showing CLoadGameScr")) << "the game stood still while the opener waited";

    std::string pid = testing_support::readFile(started);
    pid = pid.substr(0, pid.find('\n'));
    testing_support::writeFile(closed, "");
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (fs::exists("/proc/" + pid) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists("/proc/" + pid)) << "the opener was left behind, a zombie of the game";
    // The game then ends as at a logout.
    while (!e2e::askTheGameToQuit(display->name()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const e2e::GameRun& run = game.finish();
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
}

}  // namespace
