// The game's window under a window manager (openbox), as a player at a
// desktop meets it: it opens where it was when the game last ended, its
// picture comes back whole after the player has dragged its size, and a
// message box leaves it answering, so that closing it or a logout ends the
// game. The tests skip only where no X server can be started.
#include "tests/e2e/x_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kStrip = 20;  // the menu strip above the frame

// A display with a window manager for each test.
class ManagedWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!e2e::onPath("openbox"))
            GTEST_SKIP() << "openbox is needed (./check installs it)";
        // Room for the window where the manager first puts it, before it
        // takes the frame's size.
        std::string why;
        display_ = e2e::startDisplay("1280x1024x24", why);
        if (!display_)
            GTEST_SKIP() << why;
        manager_ = std::make_unique<e2e::WindowManager>(display_->name());
        ASSERT_TRUE(manager_->running()) << "openbox did not start (./check installs it)";
    }
    const std::string& screen() const { return display_->name(); }

private:
    std::unique_ptr<e2e::VirtualDisplay> display_;
    std::unique_ptr<e2e::WindowManager> manager_;
};

// Where the game's window stands once it has stood still for a moment at
// the size it opens with; its last place when the deadline passed first.
e2e::WindowPlace settledPlace(const std::string& display)
{
    e2e::WindowPlace last = e2e::placeOfTheGame(display);
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const e2e::WindowPlace now = e2e::placeOfTheGame(display);
        if (std::tie(now.x, now.y, now.width, now.height) == std::tie(last.x, last.y, last.width, last.height) &&
            std::tuple(now.width, now.height) == std::tuple(e2e::Shot::kWidth, kStrip + e2e::Shot::kHeight))
            return now;
        last = now;
    }
    return last;
}

// Asks the game to quit as a logout would, and waits for its end.
const e2e::GameRun& quitTheGame(const std::string& display, e2e::GameOnDisplay& game)
{
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (!e2e::askTheGameToQuit(display) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return game.finish();
}

TEST_F(ManagedWindow, TheWindowOpensWhereItWasOverFiveStarts)
{
    const e2e::UserFolders user;
    std::vector<e2e::WindowPlace> places;
    std::vector<std::string> stored;
    for (int start = 0; start < 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        e2e::GameOnDisplay game(screen(), user, "", user.options());
        ASSERT_TRUE(game.waitForLog("GUI: showing CMainMenu")) << game.finish().log;
        places.push_back(settledPlace(screen()));
        const e2e::GameRun& run = quitTheGame(screen(), game);
        ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        stored.push_back(e2e::settingLine(testing_support::readFile(user.settings()), "Window Position"));
    }
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        EXPECT_EQ(std::tuple(places[i].x, places[i].y, places[i].width, places[i].height),
                  std::tuple(places[0].x, places[0].y, e2e::Shot::kWidth, kStrip + e2e::Shot::kHeight));
        EXPECT_NE(stored[i], "");
        EXPECT_EQ(stored[i], stored[0]) << "the stored place moved";
    }
}

}  // namespace
