// The game on a real X server (a virtual frame buffer) through the whole
// start-up: the splash, the main window, a level played in real time, and the
// window closed at the end. The main window must come up, stay up and keep
// showing the level's frames until the game ends. The test skips only where
// no X server can be started. And without any display the game says so.
#include "tests/e2e/game_run.h"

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

// What a command wrote to its standard output; the command is built here from
// fixed words and numbers only.
std::string output(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

bool onPath(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// An X virtual frame buffer on a display number it chooses itself, so that
// it never meets another server on this machine; it ends with the object.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            int quiet = ::open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        // The server writes its display number once it takes clients.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c;
        while (pid_ > 0 && ::poll(&ready, 1, 15000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~VirtualDisplay()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Empty when no server started.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// One look at the screen: whether the game's main window is shown, and a
// summary of what it shows.
struct Look {
    bool shown = false;
    size_t colours = 0;
    size_t picture = 0;  // a hash of the window's pixels
};

// The number after "NAME=" in xdotool's shell-style output; -1 when absent.
int shellValue(const std::string& text, const std::string& name)
{
    size_t at = text.find(name + "=");
    if (at == std::string::npos)
        return -1;
    return std::atoi(text.c_str() + at + name.size() + 1);
}

Look lookAtTheGame(const std::string& display)
{
    Look look;
    // Every tool gets a time limit: the window may go at any moment.
    const std::string on = "DISPLAY=" + display + " timeout 10 ";
    std::string ids = output(on + "xdotool search --onlyvisible --name '^Mirthwick' 2>/dev/null");
    std::string id = ids.substr(0, ids.find('\n'));
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return look;
    std::string geometry = output(on + "xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
    int x = shellValue(geometry, "X"), y = shellValue(geometry, "Y");
    int w = shellValue(geometry, "WIDTH"), h = shellValue(geometry, "HEIGHT");
    if (w < 320 || h < 240 || x < 0 || y < 0)
        return look;
    // Cut from the root window, which never goes away under the tool.
    std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
    std::string pixels = output(on + "import -window root -crop " + crop + " -depth 8 rgb:- 2>/dev/null");
    if (pixels.size() != size_t(3) * size_t(w) * size_t(h))
        return look;
    look.shown = true;
    std::set<std::string> colours;
    for (size_t at = 0; at + 3 <= pixels.size() && colours.size() < 16; at += 3 * 101)
        colours.insert(pixels.substr(at, 3));
    look.colours = colours.size();
    look.picture = std::hash<std::string>{}(pixels);
    return look;
}

TEST(XDisplay, TheMainWindowStaysUpFromTheSplashToTheEndAndShowsTheLevel)
{
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!onPath(tool))
            GTEST_SKIP() << "No X server can be started here: " << tool
                         << " is missing (./check installs xvfb, xdotool and imagemagick)";
    VirtualDisplay display;
    if (display.name().empty())
        GTEST_SKIP() << "No X server can be started here: Xvfb did not come up";

    // Real time, with the splash: the player walks right, so the view scrolls
    // and the window's picture changes, and the game quits by itself.
    const std::string script = "1000 keydown Right\n5000 keyup Right\n9000 quit\n";
    std::atomic<bool> ended{false};
    e2e::GameRun run;
    std::thread game([&] {
        run = e2e::playLevel(std::filesystem::absolute("game"), "EBridgeA", script,
                             {.display = display.name(), .fast = false});
        ended = true;
    });

    std::vector<Look> looks;
    while (!ended) {
        looks.push_back(lookAtTheGame(display.name()));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    game.join();

    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_NE(run.log.find("***gameloop started***"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("***gameloop ended after"), std::string::npos) << run.log;

    // Once up, the window stays up until the game shuts down: no look between
    // the first and the last one that shows it misses it.
    size_t first = looks.size(), last = 0, shown = 0;
    std::set<size_t> pictures;
    for (size_t i = 0; i < looks.size(); ++i) {
        if (!looks[i].shown)
            continue;
        first = std::min(first, i);
        last = i;
        ++shown;
        if (looks[i].colours >= 4)
            pictures.insert(looks[i].picture);
    }
    ASSERT_LT(first, looks.size()) << "the main window was never shown\n" << run.log;
    EXPECT_EQ(shown, last - first + 1) << "the main window went away while the game ran";
    EXPECT_GE(shown, 5u) << "the main window was shown only for a moment";
    EXPECT_GE(pictures.size(), 2u) << "the window did not show the level's frames as they changed";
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
        alarm(60);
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
