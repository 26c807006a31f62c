// The focus on a real X display: a window that has the focus is active for
// the game although the gain that would have said so never reached it. The
// test skips where no X server (Xvfb) can be started.
#include "host/event_source.h"
#include "host/sdl_internal.h"
#include "host/sdl_window.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// An X virtual frame buffer on a display number of its own choosing, for the
// life of the object; no name when none started.
class VirtualX {
public:
    VirtualX()
    {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(fds[1]);
        // The server writes its number once it takes clients.
        pollfd ready{fds[0], POLLIN, 0};
        char c;
        while (pid_ > 0 && ::poll(&ready, 1, 120000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number_ += c;
        ::close(fds[0]);
    }
    ~VirtualX()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    VirtualX(const VirtualX&) = delete;
    VirtualX& operator=(const VirtualX&) = delete;

    std::string name() const { return number_.empty() ? "" : ":" + number_; }

private:
    pid_t pid_ = -1;
    std::string number_;
};

// The focus messages, in order, that the source gives until it has none.
std::vector<std::pair<std::uint32_t, std::uintptr_t>> focusMessages(host::EventSource& events)
{
    std::vector<std::pair<std::uint32_t, std::uintptr_t>> seen;
    for (host::WinMsg message; events.next(message);)
        if (message.msg == WM_ACTIVATEAPP || message.msg == WM_SETFOCUS || message.msg == WM_KILLFOCUS)
            seen.emplace_back(message.msg, message.msg == WM_ACTIVATEAPP ? message.wParam : 0);
    return seen;
}

using Seen = std::vector<std::pair<std::uint32_t, std::uintptr_t>>;

std::string described(const Seen& seen)
{
    std::string text;
    for (const auto& [msg, wParam] : seen)
        text += " " + std::to_string(msg) + "(" + std::to_string(wParam) + ")";
    return text.empty() ? " none" : text;
}

// In a child of its own, which ends without the leak check: the desktop
// libraries that a real display brings in keep global state to the end.
// Its exit code says how far it came; its output, what it saw.
int windowThatHasTheFocus(const std::string& display)
{
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    const char* error = nullptr;
    if (!host::videoStart(&error)) {
        std::printf("no video: %s\n", error ? error : "");
        return 2;
    }
    void* window = host::createWindow("focus", {0, 0, 320, 240});
    if (!window)
        return 3;
    auto events = host::openEventSources(window, [] { return 0u; }, [](const std::string&) {});
    host::showWindow(window, true);

    // The display gives the shown window the focus.
    SDL_Window* sdl = host::asWindow(window)->sdl;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!(SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS) && std::chrono::steady_clock::now() < deadline) {
        focusMessages(*events);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!(SDL_GetWindowFlags(sdl) & SDL_WINDOW_INPUT_FOCUS)) {
        std::printf("the window never had the focus\n");
        return 4;
    }
    focusMessages(*events);

    // A loss reaches the game and the gain after it does not (as when a
    // window manager's change goes past SDL): the window, which has the
    // focus all the while, is active for the game again at once.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.windowID = SDL_GetWindowID(sdl);
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    if (SDL_PushEvent(&lost) != 1)
        return 5;
    const Seen seen = focusMessages(*events);
    const Seen more = focusMessages(*events);
    const Seen want{{WM_KILLFOCUS, 0}, {WM_ACTIVATEAPP, 0}, {WM_ACTIVATEAPP, 1}, {WM_SETFOCUS, 0}};
    std::printf("seen:%s\nthen:%s\n", described(seen).c_str(), described(more).c_str());
    return seen == want && more.empty() ? 0 : 1;
}

TEST(Focus, AWindowThatHasTheFocusIsActiveAlthoughItsGainWentPast)
{
    const VirtualX x;
    if (x.name().empty())
        GTEST_SKIP() << "No X server can be started here (./check installs xvfb)";
    const testing_support::ChildResult child =
        testing_support::runInChild([&] { return windowThatHasTheFocus(x.name()); });
    EXPECT_EQ(child.exitCode, 0) << "wanted: 8(0) 28(0) 28(1) 7(0)\n" << child.output;
}

}  // namespace
