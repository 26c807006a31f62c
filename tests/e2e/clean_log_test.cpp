// A player's first minute leaves a log without a line that reads as an
// error: the intro, the main menu, a new game, a level played, the game
// menu, back to the main menu and out. On a fresh user folder, on the folder
// that run left behind, and on a bare machine with no sound device and no
// ripped CD tracks, where the log says once, in plain words, what the
// player goes without.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using e2e::lowered;

namespace fs = std::filesystem;

std::string press(int at, const std::string& key)
{
    return std::to_string(at) + " keydown " + key + "\n" + std::to_string(at + 50) + " keyup " + key + "\n";
}

// The intro is skipped with Enter, the main menu's first item starts a game,
// a few steps are run, the game menu's Control Booth asks first and Yes
// goes back to the main menu, whose Esc says good-bye.
std::string firstMinute()
{
    return "after GUI: showing the movie\n" + press(2500, "Return") + "after GUI: showing CMainMenu\n" +
           press(600, "Return") + "after ***gameloop started***\n" +
           "500 keydown Left Shift\n500 keydown Right\n2000 keyup Right\n2000 keyup Left Shift\n" +
           press(2500, "Escape") + "after GUI: showing CGameMenu\n" + press(700, "Down") + press(900, "Return") +
           press(1700, "Up") + press(1900, "Return") + "after GUI: showing CMainMenu\n" + press(700, "Escape") +
           "30000 quit\n";
}

// Words that make a line read as an error to a player or a maintainer.
constexpr const char* kErrorWords[] = {"fail", "error", "cannot", "could not", "not found",
                                       "missing", "unknown", "damaged", "warning"};

// Lines the game logs in these words by design, because they report a
// condition of the machine as the engine has always worded them; '*' stands
// for any text, such as what the machine reports of itself.
struct Allowed {
    const char* pattern;
    bool bare;  // only on the machine without a sound device or CD tracks
};
constexpr Allowed kAllowed[] = {
    // The start-up names the processor; one the engine has no name for is
    // "Unknown processor, type N", with or without its maker in front.
    {"CPU: *Unknown processor, type * found", false},
    // There is no 3D hardware interface here; the game draws in software,
    // as it always could.
    {"VID:     Direct3D not found - Disabled", false},
    // No sound device opens: the next line says the game runs on without
    // sound.
    {"SND: Warning! Could not start output - Unsupported device", true},
    // No ripped CD tracks: the next line says no CD music plays.
    {"CCdPlayer::Failed to open audio CD", true},
};

// Whether the whole of `text` matches `pattern`, whose '*' stands for any
// run of characters.
bool matches(std::string_view text, std::string_view pattern)
{
    const size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return text == pattern;
    if (text.substr(0, star) != pattern.substr(0, star))
        return false;
    const std::string_view rest = pattern.substr(star + 1);
    for (size_t from = star; from <= text.size(); ++from)
        if (matches(text.substr(from), rest))
            return true;
    return false;
}

// The lines of a text that hold an error word and are not allowed.
std::vector<std::string> complaints(const std::string& text, bool bare)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line.erase(line.find_last_not_of("\r\n ") + 1);
        const std::string low = lowered(line);
        const bool wordy = std::any_of(std::begin(kErrorWords), std::end(kErrorWords),
                                       [&](const char* word) { return low.find(word) != std::string::npos; });
        const bool allowed = std::any_of(std::begin(kAllowed), std::end(kAllowed), [&](const Allowed& a) {
            return matches(line, a.pattern) && (bare || !a.bare);
        });
        if (wordy && !allowed)
            found.push_back(line);
    }
    return found;
}

// The run went through every step of the minute and ended by itself.
void expectTheWholeMinute(const e2e::GameRun& run)
{
    const std::string& log = run.log;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << log;
    size_t at = 0;
    for (const char* step : {"GUI: showing the movie Intro.smk", "GUI: showing CMainMenu", "***gameloop started***",
                             "GUI: showing CGameMenu", "quit reason 2", "GUI: showing CMainMenu",
                             "GUI: showing CExitScr", "---- Exiting program"}) {
        at = log.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << "\n" << log;
    }
}

TEST(CleanLog, TheFirstMinuteOnAFreshAndOnAUsedUserFolder)
{
    testing_support::TempDir data;
    e2e::PlayOptions options;
    options.dataHome = data.path();
    for (const char* folder : {"fresh", "used"}) {
        SCOPED_TRACE(folder);
        const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", firstMinute(), options);
        expectTheWholeMinute(run);
        EXPECT_EQ(complaints(run.log, false), std::vector<std::string>{}) << run.log;
        EXPECT_EQ(complaints(run.result.output, false), std::vector<std::string>{}) << run.result.output;
    }
}

// The filter lets through what the game says of any machine's processor,
// and still catches a complaint, also one allowed only on the bare machine.
TEST(CleanLog, TheFilterKnowsTheLinesTheGameWritesByDesign)
{
    const std::string allowed = "CPU: AMD Unknown processor, type 15 found\r\n"
                                "CPU: Unknown processor, type 4 found\r\n"
                                "CPU: Intel Pentium II processor found\r\n"
                                "VID:     Direct3D not found - Disabled\r\n";
    EXPECT_EQ(complaints(allowed, false), std::vector<std::string>{});
    const std::string complaining = "CPU: Unknown processor, type 15 found, cannot go on\r\n"
                                    "WIN: input script line 3: unknown key\r\n"
                                    "CCdPlayer::Failed to open audio CD\r\n";
    EXPECT_EQ(complaints(complaining, false),
              (std::vector<std::string>{"CPU: Unknown processor, type 15 found, cannot go on",
                                        "WIN: input script line 3: unknown key", "CCdPlayer::Failed to open audio CD"}));
    EXPECT_EQ(complaints(complaining, true).size(), 2u);
}

// A game folder of links to the built one, without the ripped tracks.
void makeFolderWithoutTracks(const fs::path& game, const fs::path& home)
{
    fs::create_directories(home / "music");
    for (const fs::directory_entry& entry : fs::directory_iterator(game))
        if (entry.path().filename() != "music")
            fs::create_symlink(fs::absolute(entry.path()), home / entry.path().filename());
    for (const fs::directory_entry& entry : fs::directory_iterator(game / "music"))
        if (entry.path().extension() == ".am")
            fs::create_symlink(fs::absolute(entry.path()), home / "music" / entry.path().filename());
}

TEST(CleanLog, WithoutASoundDeviceOrCdTracksTheLogSaysSoOnceInPlainWords)
{
    testing_support::TempDir bare;
    makeFolderWithoutTracks(fs::absolute("game"), bare.path());
    e2e::PlayOptions options;
    options.audioDriver = "nonexistent";
    const e2e::GameRun run = e2e::playLevel(bare.path(), "", firstMinute(), options);
    expectTheWholeMinute(run);
    EXPECT_EQ(complaints(run.log, true), std::vector<std::string>{}) << run.log;
    for (const char* said : {"SND: The game runs on without sound", "no CD music plays",
                             "SND: Warning! Could not start output", "CCdPlayer::Failed to open audio CD"})
        EXPECT_EQ(e2e::countOf(run.log, said), 1u) << said << "\n" << run.log;
}

}  // namespace
