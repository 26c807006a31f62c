// Copies of the game run side by side on loopback for the network tests,
// each with its own user folders, headless and in real time, each stepping
// through its input script on lines of its own log; and what the tests read
// from their logs.
#pragma once

#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace net_e2e {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A part of a copy's script: its lines, timed from the log line that
// contains `after` (from the start when `after` is empty).
struct Step {
    std::string after;
    std::string lines;
};

// One copy of the game with its own folders.
class Copy {
public:
    explicit Copy(std::string name) : name_(std::move(name)) {}
    ~Copy()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    Copy(const Copy&) = delete;
    Copy& operator=(const Copy&) = delete;

    void Start(const std::map<std::string, std::string>& settings)
    {
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const size_t equals = entry.find('=');
            if (equals != std::string::npos)
                env[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        env.erase("WAYLAND_DISPLAY");
        env.erase("MIRTHWICK_FAST");
        env["MIRTHWICK_HOME"] = fs::absolute("game").string();
        env["XDG_DATA_HOME"] = data_.path().string();
        env["XDG_CONFIG_HOME"] = config_.path().string();
        env["XDG_RUNTIME_DIR"] = runtime_.path().string();
        env["SDL_VIDEODRIVER"] = "dummy";
        env["SDL_AUDIODRIVER"] = "dummy";
        env["MIRTHWICK_INPUT_SCRIPT"] = (work_ / "script.txt").string();
        env["MIRTHWICK_PLAYER"] = name_;
        env["MIRTHWICK_LOG_REMOTE_PLAYERS"] = "1";
        for (const auto& [key, value] : settings)
            env[key] = value;
        std::vector<std::string> entries;
        for (const auto& [key, value] : env)
            entries.push_back(key + "=" + value);
        std::vector<char*> envp;
        for (std::string& entry : entries)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        const std::string output = (work_ / "output.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        // -safelog: each log line is on disk at once, for the others' cues.
        std::vector<std::string> args = {MW_GAME_BINARY, "-windowed", "-NOINTRO", "-lobby", "-safelog"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const int failed = posix_spawn(&pid_, MW_GAME_BINARY, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(failed, 0) << "cannot start " << name_;
    }

    // Closes the window, as its close button does.
    void Close()
    {
        if (pid_ > 0)
            kill(pid_, SIGTERM);
    }

    // Stops the copy for a while and lets it go on, as a machine whose
    // cores other work keeps busy stops it: what its script made due in the
    // meantime comes to it in one frame.
    void Hold(std::chrono::milliseconds time)
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGSTOP);
        std::this_thread::sleep_for(time);
        kill(pid_, SIGCONT);
    }

    // Ends the copy at once, as a crash does: it says nothing to the others.
    void Kill()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    // Waits for the copy to end by itself; its exit code, or -1 when it had
    // to be stopped after the deadline or died by a signal.
    int Wait(Clock::time_point deadline)
    {
        int status = 0;
        while (pid_ > 0) {
            const pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (Clock::now() > deadline) {
                ADD_FAILURE() << name_ << " was stopped at the deadline; " << Waiting();
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }

    void Script(std::vector<Step> steps)
    {
        steps_ = std::move(steps);
        std::string text;
        for (const Step& step : steps_)
            text += (step.after.empty() ? "" : "after " + step.after + "\n") + step.lines;
        testing_support::writeFile(work_ / "script.txt", text);
    }

    // What the script waits for: the first of its cues that the log has not
    // shown yet, each looked for after the line of the one before.
    std::string Waiting() const
    {
        const std::string log = lowered(Log());
        size_t from = 0;
        for (const Step& step : steps_) {
            if (step.after.empty())
                continue;
            const size_t at = log.find(lowered(step.after), from);
            if (at == std::string::npos)
                return "its script waited for \"" + step.after + "\"";
            from = log.find('\n', at);
        }
        return "its script had gone through all its cues";
    }

    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    std::string Log() const { return testing_support::readFile(data_ / "mirthwick" / "Mirthwick.log"); }
    std::string Output() const { return testing_support::readFile(work_ / "output.txt"); }
    // The last lines of the log, to say where a copy that failed had got to.
    std::string LogTail(size_t lines = 40) const
    {
        const std::string log = Log();
        size_t at = log.size();
        for (; lines > 0 && at > 0; --lines) {
            at = log.rfind('\n', at - 1);
            if (at == std::string::npos)
                return log;
        }
        return log.substr(at);
    }
    fs::path Shot(const std::string& name) const { return work_.path() / (name + ".bmp"); }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    testing_support::TempDir data_, config_, runtime_, work_;
    std::vector<Step> steps_;
    pid_t pid_ = -1;
};

// Waits until `done` holds; past the deadline it fails, naming what it
// waited for and where each copy's script was.
inline bool waitFor(const std::string& what, const std::function<bool()>& done, Clock::time_point deadline,
             std::initializer_list<const Copy*> copies)
{
    while (!done()) {
        if (Clock::now() > deadline) {
            std::string where;
            for (const Copy* copy : copies)
                where += "\n  " + copy->Name() + ": " + copy->Waiting();
            ADD_FAILURE() << "the deadline passed while the test waited for " << what << where;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A left click at (x, y) at `ms`.
inline std::string click(int ms, int x, int y)
{
    return std::to_string(ms) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(ms + 100) + " button 1 down\n" + std::to_string(ms + 200) + " button 1 up\n";
}

inline std::string shot(int ms, const Copy& copy, const std::string& name)
{
    return std::to_string(ms) + " shot " + copy.Shot(name).string() + "\n";
}

// Runs right (Shift and Right held) from `ms` on.
inline std::string run(int ms)
{
    return std::to_string(ms) + " keydown Left Shift\n" + std::to_string(ms) + " keydown Right\n";
}

inline std::string stop(int ms)
{
    return std::to_string(ms) + " keyup Right\n" + std::to_string(ms) + " keyup Left Shift\n";
}

// The items that the copy's board showed for each player, by name.
inline std::map<std::string, int> boardItems(const std::string& log)
{
    std::map<std::string, int> items;
    const std::string prefix = "GUI: board row ";
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
        const size_t open = log.find('"', at);
        const size_t close = open == std::string::npos ? open : log.find('"', open + 1);
        if (close == std::string::npos)
            break;
        items[log.substr(open + 1, close - open - 1)] = std::atoi(log.c_str() + close + 2);
    }
    return items;
}

}  // namespace net_e2e
