// Runs the game headless on a game folder with a script of timed input, and
// reads the frames it saves ("shot" lines of the script, 24-bit BMP files).
#pragma once

#include "tests/support/testing.h"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace e2e {

struct GameRun {
    testing_support::ChildResult result;
    std::string log;
};

// How a run differs from the plain headless one.
struct PlayOptions {
    std::vector<std::string> arguments;  // before the level, after "-windowed"
    std::string display;                 // an X display such as ":5": a real window instead of none
    bool fast = true;                    // time runs from the script (MIRTHWICK_FAST)
    std::filesystem::path dataHome;      // XDG_DATA_HOME kept from run to run; empty: a fresh one
    std::filesystem::path configHome;    // XDG_CONFIG_HOME kept from run to run; empty: a fresh one
    // Files (name, bytes) put into the run's user folder before it starts.
    std::vector<std::pair<std::string, std::string>> userFiles;
    std::string audioDriver = "dummy";   // SDL_AUDIODRIVER of the run
    // Files (name, bytes) put into the run's settings folder before it starts.
    std::vector<std::pair<std::string, std::string>> configFiles;
    // A run still going after this many seconds is stopped and fails.
    unsigned limitSeconds = testing_support::kChildLimitSeconds;
    // Learns the game's process id once it runs, for a test that ends the
    // run itself (SIGTERM closes the window, as its close button does).
    std::function<void(int)> started;
};

// The text in small letters, for finding names whose case varies in a log.
inline std::string lowered(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Where a script stood when its run was stopped: the first of its "after"
// lines whose log line never came, watched one after the other as the game
// watches them; or, when every one came, the timed lines after the last.
inline std::string stepWaitedFor(const std::string& script, const std::string& log)
{
    const std::string low = lowered(log);
    std::istringstream lines(script);
    size_t from = 0, step = 0;
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        line.erase(std::min(line.find('#'), line.size()));
        const size_t word = line.find_first_not_of(" \t");
        if (word == std::string::npos || lowered(line.substr(word, 6)) != "after ")
            continue;
        ++step;
        std::string text = lowered(line.substr(word + 6));
        text.erase(0, text.find_first_not_of(" \t"));
        text.erase(text.find_last_not_of(" \t\r") + 1);
        const size_t at = low.find(text, from);
        if (at == std::string::npos)
            return "step " + std::to_string(step) + ", \"" + line.substr(word) + "\"";
        from = low.find('\n', at);
        from = from == std::string::npos ? low.size() : from + 1;
        last = line.substr(word);
    }
    return last.empty() ? "its timed lines" : "the timed lines after step " + std::to_string(step) + ", \"" + last + "\"";
}

// Plays `level` from the game folder `home` with the script's lines (an
// empty level: the front end); each run has its own data, settings and
// runtime folders.
inline GameRun playLevel(const std::filesystem::path& home, const std::string& level, const std::string& script,
                         const PlayOptions& options = {})
{
    testing_support::TempDir freshData, config, runtime, work;
    const std::filesystem::path data = options.dataHome.empty() ? freshData.path() : options.dataHome;
    const std::filesystem::path settings = options.configHome.empty() ? config.path() : options.configHome;
    testing_support::writeFile(work / "script.txt", script);
    for (const auto& [name, bytes] : options.configFiles) {
        std::filesystem::create_directories(config / "mirthwick");
        testing_support::writeFile(config / "mirthwick" / name, bytes);
    }
    for (const auto& [name, bytes] : options.userFiles) {
        std::filesystem::create_directories(data / "mirthwick");
        testing_support::writeFile(data / "mirthwick" / name, bytes);
    }
    GameRun run;
    run.result = testing_support::runInChild([&] {
        setenv("MIRTHWICK_HOME", home.c_str(), 1);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        if (options.display.empty()) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
        } else {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("WAYLAND_DISPLAY");
            setenv("DISPLAY", options.display.c_str(), 1);
            // The desktop libraries that a real display brings in keep global
            // state to the end, which leak checks would report; the headless
            // runs check the game's own memory.
            const char* asan = std::getenv("ASAN_OPTIONS");
            setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        }
        setenv("SDL_AUDIODRIVER", options.audioDriver.c_str(), 1);
        setenv("MIRTHWICK_INPUT_SCRIPT", (work / "script.txt").c_str(), 1);
        if (options.fast)
            setenv("MIRTHWICK_FAST", "1", 1);
        else
            unsetenv("MIRTHWICK_FAST");
        alarm(options.limitSeconds);
        std::vector<const char*> argv = {MW_GAME_BINARY, "-windowed"};
        for (const std::string& argument : options.arguments)
            argv.push_back(argument.c_str());
        if (!level.empty())
            argv.push_back(level.c_str());
        argv.push_back(nullptr);
        execv(MW_GAME_BINARY, const_cast<char**>(argv.data()));
        return 127;
    }, options.started);
    run.log = testing_support::readFile(data / "mirthwick" / "Mirthwick.log");
    if (run.result.signal == SIGALRM)
        run.result.output = "The run was stopped at its limit of " + std::to_string(options.limitSeconds) +
                            " s; its script was waiting for " + stepWaitedFor(script, run.log) + ".\n" +
                            run.result.output;
    return run;
}

// The log line of a level named on the command line, which is loaded by its
// name in capitals.
inline std::string loadingLine(std::string level)
{
    for (char& c : level)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return "Loading Level " + level + ".lvl";
}

// A "**PlayerN**" line of a game of two, which begins player N's turn, and
// where it stands in the log.
struct Turn {
    int player;
    size_t at;
};

inline std::vector<Turn> turnsIn(const std::string& log)
{
    std::vector<Turn> seen;
    const std::string mark = "**Player";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        seen.push_back({std::atoi(log.c_str() + at + mark.size()), at});
    return seen;
}

// The levels loaded between two places of the log, in order, as it names
// their files.
inline std::vector<std::string> levelsBetween(const std::string& log, size_t from, size_t to)
{
    std::vector<std::string> levels;
    const std::string mark = "Loading Level ";
    for (size_t at = log.find(mark, from); at != std::string::npos && at < to; at = log.find(mark, at + 1)) {
        const size_t start = at + mark.size();
        levels.push_back(log.substr(start, log.find_first_of("\r\n", start) - start));
    }
    return levels;
}

// How often `what` stands in `text` (a log, an output).
inline size_t countOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// A saved 640 x 480 frame: rgb(x, y) is the pixel at column x of row y from
// the top, as 0xRRGGBB; empty when the file is not such a frame.
class Shot {
public:
    static constexpr int kWidth = 640, kHeight = 480;
    static constexpr size_t kHeader = 54;

    explicit Shot(const std::filesystem::path& path) : bytes_(testing_support::readFile(path)) {}

    bool valid() const { return bytes_.size() == kHeader + size_t{kWidth} * kHeight * 3; }

    uint32_t rgb(int x, int y) const
    {
        // Rows are stored bottom up, blue first.
        const size_t at = kHeader + (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 3;
        return uint32_t(uint8_t(bytes_[at])) | uint32_t(uint8_t(bytes_[at + 1])) << 8 |
               uint32_t(uint8_t(bytes_[at + 2])) << 16;
    }

private:
    std::string bytes_;
};

// Pixels that differ between two frames inside the box from (left, top) to
// (right, bottom), the far edges left out.
inline int differingIn(const Shot& a, const Shot& b, int left, int top, int right, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += a.rgb(x, y) != b.rgb(x, y);
    return count;
}

// Pixels that differ in the heads-up display's score, at the top right.
inline int scoreChanges(const Shot& a, const Shot& b)
{
    return differingIn(a, b, 560, 0, Shot::kWidth, 28);
}

}  // namespace e2e
