// The first click after the game's window has lost the focus to another
// window: it gives the focus back and presses the button under it, at once,
// as a player expects. The test runs on an X server with a window manager
// and skips only where none can be started.
#include "tests/e2e/x_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <unistd.h>

namespace {

// Another program's window, which takes the focus when it opens.
class OtherWindow : public e2e::BackgroundProgram {
public:
    explicit OtherWindow(const std::string& display)
    {
        start([&] {
            setenv("DISPLAY", display.c_str(), 1);
            execlp("xmessage", "xmessage", "-name", "otherwindow", "-geometry", "+760+640", "another window",
                   static_cast<char*>(nullptr));
        });
    }
};

std::string otherWindowId(const std::string& display)
{
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        std::string ids = e2e::onDisplay(display, "xdotool search --onlyvisible --classname '^otherwindow$' 2>/dev/null");
        std::string id = ids.substr(0, ids.find('\n'));
        if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos)
            return id;
        usleep(50000);
    }
    return "";
}

TEST(FocusClick, TheFirstClickAfterAnotherWindowHadTheFocusPressesTheButton)
{
    if (!e2e::onPath("xmessage") || !e2e::onPath("openbox"))
        GTEST_SKIP() << "xmessage and openbox are needed (./check installs x11-utils and openbox)";
    std::string why;
    const auto display = e2e::startDisplay("1024x768x24", why);
    if (!display)
        GTEST_SKIP() << why;
    const e2e::WindowManager manager(display->name());
    ASSERT_TRUE(manager.running()) << "openbox did not start (./check installs it)";

    const e2e::UserFolders user;
    // The main menu; the game ends once the load screen shows.
    const std::string script = "after GUI: showing CLoadGameScr\n500 quit\n";
    e2e::GameOnDisplay game(display->name(), user, script, user.options());
    ASSERT_TRUE(game.waitForLog("GUI: showing CMainMenu")) << game.finish().log;
    const std::string window = e2e::gameWindowId(display->name());
    ASSERT_NE(window, "");
    ASSERT_TRUE(e2e::waitUntilActive(display->name(), window));

    const OtherWindow other(display->name());
    const std::string otherId = otherWindowId(display->name());
    ASSERT_NE(otherId, "") << "xmessage did not show";
    ASSERT_TRUE(e2e::waitUntilActive(display->name(), otherId));

    // One click on LOAD, at (178, 390) of the game's frame, below the menu
    // strip at the top of the window.
    constexpr int kStrip = 20;
    e2e::onDisplay(display->name(), "xdotool mousemove --window " + window + " --sync 178 " +
                                        std::to_string(kStrip + 390) + " click 1");
    EXPECT_TRUE(game.waitForLog("GUI: showing CLoadGameScr")) << "the click was lost";
    const e2e::GameRun& run = game.finish();
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
}

}  // namespace
