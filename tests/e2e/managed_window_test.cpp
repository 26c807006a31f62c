// The game's window under a window manager (openbox), as a player at a
// desktop meets it: it opens where it was when the game last ended, its
// picture comes back whole after the player has dragged its size, its
// maximise button takes the game to full screen, and a message box leaves
// it answering, so that closing it or a logout ends the game. The tests skip only where no X server can be started.
#include "tests/e2e/x_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <sstream>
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

// The window's pixels below the strip that differ from the frame's; all of
// them when the window was not seen at the frame's size.
long unlikeTheFrame(const e2e::WindowPicture& window, const e2e::Shot& frame)
{
    if (window.width != e2e::Shot::kWidth || window.height != kStrip + e2e::Shot::kHeight ||
        window.pixels.size() != size_t(3) * size_t(window.width) * size_t(window.height))
        return long{e2e::Shot::kWidth} * e2e::Shot::kHeight;
    long unlike = 0;
    for (int y = 0; y < e2e::Shot::kHeight; ++y)
        for (int x = 0; x < e2e::Shot::kWidth; ++x) {
            const size_t at = (size_t(kStrip + y) * size_t(window.width) + size_t(x)) * 3;
            const uint32_t rgb = uint32_t(uint8_t(window.pixels[at])) << 16 |
                                 uint32_t(uint8_t(window.pixels[at + 1])) << 8 | uint32_t(uint8_t(window.pixels[at + 2]));
            unlike += rgb != frame.rgb(x, y);
        }
    return unlike;
}

// A paused level, whose frame stands still, sized by the player with the
// window manager's Alt+right-drag: the window snaps back to the frame's size
// as it goes, and once the player lets go it shows the whole frame again,
// the heads-up display and the floor included.
TEST_F(ManagedWindow, AfterTheWindowIsSizedItShowsTheWholeFrame)
{
    const e2e::UserFolders user;
    const fs::path paused = user.shot("paused.bmp");
    const std::string script = e2e::after("***gameloop started***") + e2e::press(3000, "Pause") + e2e::shot(4000, paused);
    e2e::PlayOptions options = user.options();
    options.arguments.push_back("EBridgeA");
    e2e::GameOnDisplay game(screen(), user, script, options);

    const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (!(fs::exists(paused) && fs::file_size(paused) == e2e::Shot::kHeader + 640u * 480u * 3u) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const e2e::Shot frame(paused);
    ASSERT_TRUE(frame.valid()) << "the paused frame was not saved\n" << quitTheGame(screen(), game).log;
    const std::string id = e2e::gameWindowId(screen());
    ASSERT_NE(id, "");
    const e2e::WindowPlace before = settledPlace(screen());
    const e2e::WindowPicture seen = e2e::pictureOfTheGame(screen());
    ASSERT_LT(unlikeTheFrame(seen, frame), e2e::Shot::kWidth * e2e::Shot::kHeight / 200)
        << "the window did not show the paused frame before it was sized: " << seen.width << " x " << seen.height
        << " at (" << seen.x << ", " << seen.y << ")";

    // Alt+right-drag from inside the window: out by 200 x 160 and back.
    auto pointerAt = [&](int step) {
        return " mousemove " + std::to_string(before.x + 600 + 10 * step) + " " +
               std::to_string(before.y + 400 + 8 * step);
    };
    std::string drag = "xdotool" + pointerAt(0) + " keydown alt mousedown 3";
    for (int step = 1; step <= 40; ++step)
        drag += pointerAt(step <= 20 ? step : 40 - step) + " sleep 0.05";
    drag += " mouseup 3 keyup alt";
    e2e::onDisplay(screen(), drag);

    // The picture once the window has stood still at the frame's size.
    e2e::WindowPicture last;
    long unlike = -1;
    const auto settled = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (std::chrono::steady_clock::now() < settled) {
        settledPlace(screen());
        const e2e::WindowPicture now = e2e::pictureOfTheGame(screen());
        if (!now.pixels.empty() && now.pixels == last.pixels && now.width == e2e::Shot::kWidth) {
            unlike = unlikeTheFrame(now, frame);
            if (unlike < e2e::Shot::kWidth * e2e::Shot::kHeight / 200)
                break;
        }
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_GE(unlike, 0) << "the window never stood still at its size";
    EXPECT_LT(unlike, e2e::Shot::kWidth * e2e::Shot::kHeight / 200)
        << "parts of the frame stay black or old after the window was sized";
    const e2e::GameRun& run = quitTheGame(screen(), game);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
}

// Waits until the game's window stands at that size; its last place when the
// deadline passed first.
e2e::WindowPlace placeOnceSized(const std::string& display, int width, int height)
{
    e2e::WindowPlace now = e2e::placeOfTheGame(display);
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (std::tuple(now.width, now.height) != std::tuple(width, height) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        now = e2e::placeOfTheGame(display);
    }
    return now;
}

// The window manager's maximise (its button on the window's frame sends
// this request) takes the game to full screen, as Alt+Enter does; Alt+Enter
// brings the window back at its own size and place, and the game goes on.
TEST_F(ManagedWindow, MaximisingTheWindowGoesToFullScreenAndAltEnterBringsItBack)
{
    if (!e2e::onPath("wmctrl"))
        GTEST_SKIP() << "wmctrl is needed (./check installs it)";
    const e2e::UserFolders user;
    e2e::GameOnDisplay game(screen(), user, "", user.options());
    ASSERT_TRUE(game.waitForLog("GUI: showing CMainMenu")) << game.finish().log;
    const e2e::WindowPlace before = settledPlace(screen());
    const std::string id = e2e::gameWindowId(screen());
    ASSERT_NE(id, "");

    e2e::onDisplay(screen(), "wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz");
    EXPECT_TRUE(game.waitForLog("VID: Closing display (DIBSection)")) << "the game did not leave its window";
    const e2e::WindowPlace full = placeOnceSized(screen(), 1280, 1024);
    EXPECT_EQ(std::tuple(full.x, full.y, full.width, full.height), std::tuple(0, 0, 1280, 1024))
        << "the game does not cover the screen";

    e2e::onDisplay(screen(), "xdotool windowactivate --sync " + id + " key alt+Return");
    EXPECT_TRUE(game.waitForLog("VID: Closing display (DirectDraw)")) << "Alt+Enter did not leave full screen";
    const e2e::WindowPlace back = settledPlace(screen());
    EXPECT_EQ(std::tuple(back.x, back.y, back.width, back.height),
              std::tuple(before.x, before.y, before.width, before.height))
        << "the window did not come back at its own size and place";

    const e2e::GameRun& run = quitTheGame(screen(), game);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_EQ(run.log.find("Could not set video mode"), std::string::npos) << run.log;
}

// Whether a window of that title is shown, waiting for it until the deadline.
bool waitForWindow(const std::string& display, const std::string& title)
{
    const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!e2e::onDisplay(display, "xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null").empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// Whether the process has ended (it may still wait to be reaped).
bool processEnded(int pid)
{
    const std::string stat = testing_support::readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    return name == std::string::npos || name + 2 >= stat.size() || stat[name + 2] == 'Z';
}

// The process and those it started, as far as they still run.
std::vector<int> processTree(int pid)
{
    std::vector<int> tree{pid};
    for (size_t i = 0; i < tree.size(); ++i) {
        std::error_code ec;
        for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(tree[i]) + "/task", ec)) {
            std::istringstream children(testing_support::readFile(task.path() / "children"));
            for (int child; children >> child;)
                tree.push_back(child);
        }
    }
    return tree;
}

// The game's process as the run learns it; a failing test ends it when this
// goes, with every process the game started: a box left behind would keep
// the run's output open.
class GameProcess {
public:
    explicit GameProcess(std::shared_ptr<std::atomic<int>> pid) : pid_(std::move(pid)) {}
    ~GameProcess()
    {
        if (*pid_ > 0 && !processEnded(*pid_))
            for (int process : processTree(*pid_))
                ::kill(process, SIGKILL);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Waits for the game to end; false when the deadline passed first.
    bool waitForEnd() const
    {
        const auto deadline = std::chrono::steady_clock::now() + e2e::kDisplayPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (*pid_ > 0 && processEnded(*pid_))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

private:
    std::shared_ptr<std::atomic<int>> pid_;
};

// A level named on the command line that is not there: the game says so in
// a box over its window and ends once the player has read it. While the box
// is up the window still answers the desktop: the player who closes it ends
// the game, and so does a logout (SIGTERM), each as at any other time.
TEST_F(ManagedWindow, WhileAMessageBoxIsUpClosingTheWindowOrALogoutEndsTheGame)
{
    for (const bool logout : {false, true}) {
        SCOPED_TRACE(logout ? "a logout" : "the window closed");
        const e2e::UserFolders user;
        e2e::PlayOptions options = user.options();
        options.arguments.push_back("NoSuchLevel");
        auto pid = std::make_shared<std::atomic<int>>(0);
        options.started = [pid](int started) { *pid = started; };
        e2e::GameOnDisplay game(screen(), user, "", options);
        const GameProcess process(pid);
        EXPECT_TRUE(waitForWindow(screen(), "Information")) << "no box";
        const std::string window = e2e::gameWindowId(screen());
        ASSERT_NE(window, "");
        if (logout) {
            ASSERT_TRUE(e2e::askTheGameToQuit(screen()));
        } else {
            // The window manager's Alt+F4 on the game's window.
            e2e::onDisplay(screen(), "xdotool windowactivate --sync " + window + " key alt+F4");
        }
        if (!process.waitForEnd()) {
            ADD_FAILURE() << "the game went on with the box up";
            continue;
        }
        const e2e::GameRun& run = game.finish();
        EXPECT_EQ(run.result.exitCode, 1) << run.result.output << run.log;
        EXPECT_NE(run.log.find("There is no level NOSUCHLEVEL.LVL to play."), std::string::npos) << run.log;
        EXPECT_NE(run.log.find("---- Exiting program"), std::string::npos) << run.log;
        EXPECT_EQ(e2e::onDisplay(screen(), "xdotool search --onlyvisible --name '^Information$' 2>/dev/null"), "")
            << "the box stayed";
    }
}

}  // namespace
