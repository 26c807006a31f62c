// An X virtual frame buffer for the tests that run the game in a real
// window, and the command-line tools they look at it with.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace e2e {

// How long a test waits for a step on a display at most (a server, a window
// manager or a window coming up, a frame saved): generous, since a sanitizer
// build on a busy machine runs many times slower than a release build on an
// idle one. Only a failing test waits that long.
inline constexpr std::chrono::minutes kDisplayPatience{2};

// What a command wrote to its standard output; the command is built here from
// fixed words and numbers only.
inline std::string output(const std::string& command)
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

inline bool onPath(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// What a tool run on the display wrote to its standard output. Every tool
// gets a time limit, generous for a busy machine: the game's window may go
// at any moment.
inline std::string onDisplay(const std::string& display, const std::string& command)
{
    return output("DISPLAY=" + display + " timeout 30 " + command);
}

// A program run in the background with its output thrown away; it is ended
// with the object.
class BackgroundProgram {
public:
    BackgroundProgram() = default;
    ~BackgroundProgram()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

protected:
    // Forks; the child quiets its output and runs `exec`, which replaces it.
    template <typename Exec>
    void start(Exec exec)
    {
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            int quiet = ::open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            exec();
            _exit(127);
        }
    }
    pid_t pid_ = -1;
};

// An X virtual frame buffer on a display number it chooses itself, so that
// it never meets another server on this machine; it ends with the object.
// It does not reset when its last client goes: a server that resets refuses
// the next test's window manager or game for a moment.
class VirtualDisplay : public BackgroundProgram {
public:
    explicit VirtualDisplay(const std::string& screen = "1024x768x24")
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        start([&] {
            ::close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
        });
        ::close(fds[1]);
        // The server writes its display number once it takes clients.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        const int patienceMs = static_cast<int>(std::chrono::milliseconds(kDisplayPatience).count());
        char c;
        while (pid_ > 0 && ::poll(&ready, 1, patienceMs) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }

    // Empty when no server started.
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

// An X server with a screen of that size, or none where none can be started
// (the reason is then in `why`).
inline std::unique_ptr<VirtualDisplay> startDisplay(const std::string& screen, std::string& why)
{
    for (const char* tool : {"Xvfb", "xdotool", "xwininfo", "import"})
        if (!onPath(tool)) {
            why = std::string("No X server can be started here: ") + tool +
                  " is missing (./check installs xvfb, xdotool, x11-utils and imagemagick)";
            return nullptr;
        }
    auto display = std::make_unique<VirtualDisplay>(screen);
    if (display->name().empty()) {
        why = "No X server can be started here: Xvfb did not come up";
        return nullptr;
    }
    return display;
}

// What the game's main window shows, menu strip and all: its place on the
// screen and its pixels, 3 bytes (red, green, blue) each, row by row; no
// pixels when no such window is shown.
struct WindowPicture {
    int x = 0, y = 0, width = 0, height = 0;
    std::string pixels;
};

// The game's main window: its place and size on the screen; size 0 when no
// such window is shown.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
};

// The number after "LABEL:" in xwininfo's output; -1 when absent.
inline int xwininfoValue(const std::string& text, const std::string& label)
{
    size_t at = text.find(label + ":");
    if (at == std::string::npos)
        return -1;
    return std::atoi(text.c_str() + at + label.size() + 1);
}

inline WindowPlace placeOfTheGame(const std::string& display)
{
    std::string ids = onDisplay(display, "xdotool search --onlyvisible --name '^Mirthwick' 2>/dev/null");
    std::string id = ids.substr(0, ids.find('\n'));
    if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
        return {};
    // xwininfo's place is the client area's on the screen; xdotool's adds
    // a window manager's frame to it once more.
    std::string info = onDisplay(display, "xwininfo -id " + id + " 2>/dev/null");
    const int w = xwininfoValue(info, "Width"), h = xwininfoValue(info, "Height");
    return {xwininfoValue(info, "Absolute upper-left X"), xwininfoValue(info, "Absolute upper-left Y"), std::max(w, 0),
            std::max(h, 0)};
}

// Asks the game's process to quit, as a desktop's logout would; false when
// no window of the game is there to name it.
inline bool askTheGameToQuit(const std::string& display)
{
    const std::string pid = onDisplay(display, "xdotool search --name '^Mirthwick' getwindowpid 2>/dev/null");
    const int number = std::atoi(pid.c_str());
    return number > 0 && ::kill(number, SIGTERM) == 0;
}

inline WindowPicture pictureOfTheGame(const std::string& display)
{
    const WindowPlace place = placeOfTheGame(display);
    const int x = place.x, y = place.y, w = place.width, h = place.height;
    if (w < 320 || h < 240 || x < 0 || y < 0)
        return {};
    // Cut from the root window, which never goes away under the tool.
    std::string crop = std::to_string(w) + "x" + std::to_string(h) + "+" + std::to_string(x) + "+" + std::to_string(y);
    std::string pixels = onDisplay(display, "import -window root -crop " + crop + " -depth 8 rgb:- 2>/dev/null");
    if (pixels.size() != size_t(3) * size_t(w) * size_t(h))
        return {};
    return {x, y, w, h, std::move(pixels)};
}

// A window manager (openbox) on a display, for as long as the object lives;
// it has started once `running` is true.
class WindowManager : public BackgroundProgram {
public:
    explicit WindowManager(const std::string& display)
    {
        // The manager has taken the screen once it names itself on the root.
        // A busy machine can take long to start it. A manager that exits
        // before that is started again: the server may not yet have let go
        // of the one a test before ended, and a new one then finds the screen
        // taken.
        const auto deadline = std::chrono::steady_clock::now() + kDisplayPatience;
        while (!running_ && std::chrono::steady_clock::now() < deadline) {
            if (pid_ <= 0)
                start([&] {
                    setenv("DISPLAY", display.c_str(), 1);
                    execlp("openbox", "openbox", "--sm-disable", "--replace", static_cast<char*>(nullptr));
                });
            running_ = managerNamesItself(display);
            int status = 0;
            if (!running_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
                    break;  // there is no openbox to run
            }
            if (!running_)
                usleep(100000);
        }
    }

    bool running() const { return running_; }

private:
    // A running manager names a window of its own on the root, and that
    // window names itself. The root's entry alone may be one that a manager
    // before left behind, since the server keeps it when its owner ends.
    static bool managerNamesItself(const std::string& display)
    {
        const std::string marker = "window id # ";
        const std::string root = onDisplay(display, "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null");
        const size_t at = root.find(marker);
        if (at == std::string::npos)
            return false;
        const size_t from = at + marker.size();
        const std::string id = root.substr(from, root.find_first_of(" \n", from) - from);
        const bool hex = id.size() > 2 && id.compare(0, 2, "0x") == 0 &&
                         id.find_first_not_of("0123456789abcdef", 2) == std::string::npos;
        if (!hex)
            return false;
        const std::string own = onDisplay(display, "xprop -id " + id + " _NET_SUPPORTING_WM_CHECK 2>/dev/null");
        return own.find(marker + id) != std::string::npos;
    }

    bool running_ = false;
};

}  // namespace e2e
