// Building blocks of scripted routes through the game: sections of timed
// input-script lines, each opened by the log line that starts a level or a
// screen ("after ..."), so that every level's part is timed from its own
// start wherever the route reaches it from. A level's part counts from its
// game loop's start, when its player stands in place, so that how long the
// level took to load (its base-object files, its stored game) moves nothing.
#pragma once

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace e2e::route {

// The log line that follows a level's loading line once the level is built
// and its player placed, right before its first tick.
inline constexpr const char* kPlaced = "***gameloop started***";

struct Step {
    int at;  // ms from the section's log line (a level's: from kPlaced)
    std::string what;
};

using Steps = std::vector<Step>;

// Steps, or sections, one after the other.
template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The same steps `by` ms later.
inline Steps later(Steps steps, int by)
{
    for (Step& step : steps)
        step.at += by;
    return steps;
}

// `key` held from `from` to `to` ms.
inline Steps hold(const std::string& key, int from, int to) { return {{from, "keydown " + key}, {to, "keyup " + key}}; }

// `key` pressed at `from` and held on, into the level's exit: the next
// section lets go of it.
inline Steps press(const std::string& key, int from) { return {{from, "keydown " + key}}; }

// `key` held for `length` ms at each of `times`.
inline Steps tapsAt(const std::string& key, const std::vector<int>& times, int length = 300)
{
    Steps steps;
    for (int at : times)
        steps = steps + hold(key, at, at + length);
    return steps;
}

// Presses of `length` ms every `every` ms from `from` until `to`.
inline Steps taps(const std::string& key, int from, int to, int every, int length)
{
    Steps steps;
    for (int at = from; at < to; at += every)
        steps = steps + hold(key, at, at + length);
    return steps;
}

struct Section {
    std::string cue;  // the log line that opens it
    Steps steps;
};

inline bool isLevelCue(const std::string& cue) { return cue.rfind("Loading Level ", 0) == 0; }

// The script of the sections in turn. Every step of a section must be due
// before the next section's line comes (the script plays its lines in
// order); keys still held at the end of a section are let go as the next
// one begins, so nothing pressed in one level runs on into the next. The
// steps of a level's section wait on from its loading line for kPlaced and
// count from there.
inline std::string scriptOf(const std::vector<Section>& sections)
{
    std::string script;
    std::set<std::string> held;
    for (const Section& section : sections) {
        script += "after " + section.cue + "\n";
        for (const std::string& key : held)
            script += "0 keyup " + key + "\n";
        held.clear();
        if (isLevelCue(section.cue))
            script += std::string("after ") + kPlaced + "\n";
        Steps steps = section.steps;
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
        for (const Step& step : steps) {
            script += std::to_string(step.at) + " " + step.what + "\n";
            if (step.what.rfind("keydown ", 0) == 0)
                held.insert(step.what.substr(8));
            else if (step.what.rfind("keyup ", 0) == 0)
                held.erase(step.what.substr(6));
        }
    }
    return script;
}

// The log line of a level that a route reaches: the level's name with the
// difficulty letter in front (the case does not matter).
inline std::string loading(char difficulty, const char* level)
{
    return std::string("Loading Level ") + difficulty + level + ".lvl";
}

// The log line of a screen as it opens.
inline std::string showing(const char* screen) { return std::string("GUI: showing ") + screen; }

// A world's scoreboard: Space shows its numbers at once, Enter presses
// Continue.
inline Section scoreboard()
{
    return {showing("CScoreboardScr"), hold("Space", 2500, 2600) + hold("Return", 4500, 4600)};
}

}  // namespace e2e::route
