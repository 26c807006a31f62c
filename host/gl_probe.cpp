/*
 * Learns which kind of renderer OpenGL gets by running this same executable again with a variable
 * set and reading one word from its output. In the copy, a constructor function sees the variable,
 * opens a hidden GL window, writes the word and exits before main. In the parent, startGlProbe
 * spawns the copy, and glDrawer later reads the pipe, reaps the child and keeps the answer. Both
 * work on one shared record without a lock, so their calls must not overlap.
 */
#include "host/gl_probe.h"

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace host {

namespace {

// Set in the environment of the copy that looks.
constexpr char kProbeVariable[] = "MIRTHWICK_GL_PROBE";
constexpr int kAnswerMilliseconds = 5000;

// A case-sensitive search for part of the name, as drivers add details: "llvmpipe (LLVM 15.0.7,
// 256 bits)" counts as software.
bool namesSoftware(const char* renderer)
{
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(renderer, software))
            return true;
    return false;
}

// The copy's whole work, done before main: a hidden window with a GL
// context, and the renderer's kind written to standard output.
[[noreturn]] void answerProbe()
{
    const char* answer = "unknown";
    if (SDL_Init(SDL_INIT_VIDEO) == 0) {
        SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                              SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
        using GetString = const unsigned char* (*)(unsigned);
        const auto getString = context ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString")) : nullptr;
        constexpr unsigned kGlRenderer = 0x1F01;
        const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
        if (name)
            answer = namesSoftware(reinterpret_cast<const char*>(name)) ? "software" : "chip";
    }
    const ssize_t written = write(STDOUT_FILENO, answer, std::strlen(answer));
    // _exit skips exit handlers and static destructors, in a process whose main has not run.
    _exit(written > 0 ? 0 : 1);
}

// Runs before main, when static objects of other files may not be constructed yet, so nothing here
// may depend on them.
__attribute__((constructor)) void answerProbeWhenAsked()
{
    if (std::getenv(kProbeVariable))
        answerProbe();
}

// A pid of -1 means that no copy was spawned; the answer then stays Unknown.
struct Probe {
    bool started = false;
    bool answered = false;
    GlDrawer answer = GlDrawer::Unknown;
    pid_t pid = -1;
    int output = -1;
};
Probe probe;

long millisecondsNow()
{
    // The monotonic clock keeps the deadline right when the system time is changed.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

// What the copy wrote before it ended, or before the deadline.
std::string readAnswer(int fd)
{
    std::string text;
    const long deadline = millisecondsNow() + kAnswerMilliseconds;
    for (;;) {
        // Worked out anew on each pass, so that interruptions and partial reads share one deadline
        // instead of restarting it.
        const long left = deadline - millisecondsNow();
        if (left <= 0)
            return {};
        pollfd ready{fd, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return {};
        char chunk[64];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        // End of file means the copy has closed its output and the word is complete.
        if (got <= 0)
            return text;
        text.append(chunk, static_cast<size_t>(got));
        // The longest answer, "software", has 8 letters, so this much output is no answer.
        if (text.size() > 64)
            return {};
    }
}

}  // namespace

void startGlProbe()
{
    if (probe.started)
        return;
    // Set before the early returns, so a start that failed is not repeated.
    probe.started = true;
    // The dummy driver has no OpenGL to load.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0)
        return;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    std::vector<std::string> settings;
    // The inherited driver setting is dropped and the current one added below, so that the copy
    // opens the same display.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "SDL_VIDEODRIVER=", 16) != 0)
            settings.emplace_back(*entry);
    settings.push_back(std::string("SDL_VIDEODRIVER=") + driver);
    settings.push_back(std::string(kProbeVariable) + "=1");
    std::vector<char*> environment;
    // These pointers lead into the strings of settings, which must not change until the spawn is
    // done.
    for (std::string& setting : settings)
        environment.push_back(setting.data());
    environment.push_back(nullptr);
    char name[] = "mirthwick-gl-probe";
    char* arguments[] = {name, nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held the write end open, readAnswer would never see the end of file.
    close(ends[1]);
    if (spawned != 0) {
        close(ends[0]);
        return;
    }
    probe.pid = pid;
    probe.output = ends[0];
}

GlDrawer glDrawer()
{
    if (probe.answered)
        return probe.answer;
    startGlProbe();
    probe.answered = true;
    if (probe.pid < 0)
        return probe.answer;
    const std::string answer = readAnswer(probe.output);
    close(probe.output);
    // No answer may mean that the copy still runs; without the kill, waitpid could block for good.
    if (answer.empty())
        kill(probe.pid, SIGKILL);
    while (waitpid(probe.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    probe.answer = answer == "software" ? GlDrawer::Software : answer == "chip" ? GlDrawer::Chip : GlDrawer::Unknown;
    return probe.answer;
}

bool isSoftwareGlRenderer(const char* name)
{
    return name && namesSoftware(name);
}

}  // namespace host
