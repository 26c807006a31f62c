// The whole game as a player meets it, in one scripted run per difficulty:
// the intro movie is skipped, the difficulty is chosen under Options (the
// medium one is the stored default), a new game starts from the main menu
// and plays every world in turn, with the bonus room, the detour and the
// scoreboards, every boss beaten, to the ending, the final scoreboard and
// the name entry of the high-score table, and ends from the main menu; and
// once more with two players taking turns.
#include "tests/e2e/game_run.h"
#include "tests/e2e/route_script.h"
#include "tests/e2e/routes_early.h"
#include "tests/e2e/routes_late.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::lowered;

namespace fs = std::filesystem;
using namespace e2e::route;

constexpr const char* kName = "Wendeline";
// A whole game takes a minute or two of a core in the sanitizer build; on a
// busy machine it may take many times that, and it is stopped only when it
// is surely stuck.
constexpr unsigned kWholeGameLimit = 900;
constexpr const char* kSecondName = "Osgood";

// A left click at (x, y) from `at` on.
Steps clickAt(int at, int x, int y)
{
    return {{at, "mouse " + std::to_string(x) + " " + std::to_string(y)},
            {at + 100, "button 1 down"},
            {at + 150, "button 1 up"}};
}

Steps shot(int at, const fs::path& file) { return {{at, "shot " + file.string()}}; }

// The intro, and the way from the main menu into a new game at the
// difficulty.
std::string frontEnd(char difficulty, const fs::path& shots)
{
    std::vector<Section> steps;
    steps.push_back({"GUI: showing the movie Intro.smk", hold("Space", 2500, 2550)});
    if (difficulty == 'm') {
        steps.push_back({showing("CMainMenu"), shot(500, shots / "menu.bmp") + clickAt(1000, 209, 271)});
        return scriptOf(steps);
    }
    // Options, then its difficulty item, the choice, and Esc twice.
    steps.push_back({showing("CMainMenu"), shot(500, shots / "menu.bmp") + clickAt(600, 300, 346)});
    steps.push_back({showing("COptionsMenu"), clickAt(1000, 220, 188)});
    const int choiceY = difficulty == 'e' ? 243 : 344;
    steps.push_back({showing("CDiffScr"), clickAt(1000, 385, choiceY) + hold("Escape", 1500, 1550)});
    steps.push_back({showing("COptionsMenu"), hold("Escape", 1000, 1050)});
    steps.push_back({showing("CMainMenu"), clickAt(1000, 209, 271)});
    return scriptOf(steps);
}

// Shots of a level and of the Iceberg's scoreboard on the way.
std::string withShots(std::string script, char difficulty, const fs::path& shots)
{
    const std::string bridge = "after " + loading(difficulty, "BridgeA") + "\n";
    const std::string placed = std::string("after ") + kPlaced + "\n";
    const size_t level = script.find(placed, script.find(bridge)) + placed.size();
    script.insert(level, "1500 shot " + (shots / "level.bmp").string() + "\n");
    const std::string board = "after " + showing("CScoreboardScr") + "\n";
    const size_t at = script.find(board);
    const size_t line = script.find('\n', script.find("keyup", at));
    script.insert(line + 1, "2000 shot " + (shots / "scoreboard.bmp").string() + "\n");
    return script;
}

// The ending, the final scoreboard's "Control Booth", the name typed into
// the high-score table and kept, and exit from the main menu.
std::vector<Section> theEnd(const fs::path& shots)
{
    std::vector<Section> steps;
    steps.push_back({showing("CEndingScr"), shot(1500, shots / "ending.bmp") + hold("Space", 2500, 2600)});
    steps.push_back({showing("CFinalScoreboardScr"), hold("Space", 2500, 2600) + hold("Return", 4500, 4600)});
    steps.push_back({showing("CHScoreScr"), Steps{{1000, std::string("text ") + kName}} + hold("Return", 1500, 1600) +
                                                shot(2000, shots / "highscores.bmp") + hold("Return", 2500, 2600)});
    steps.push_back({showing("CMainMenu"), hold("Escape", 1000, 1050)});
    return steps;
}

// The levels of the path in order, as the log names them (any case): the
// star door's bonus room leads back to the dining room, the poop deck's
// second door down to the gun deck and back up.
const char* const kPath[] = {"BridgeA", "BridgeB", "DiningA", "DiningX", "DiningA", "DiningB", "IceA", "IceC",
                             "IceZ",    "IceC",    "SetsB",   "SetsA",   "SetsC",   "SetsD",   "SpaceB", "SpaceA"};

// The log lines that read as errors. The start-up's report of the video
// hardware says "Direct3D not found - Disabled" on every machine without
// it, as information.
std::vector<std::string> errorLines(const std::string& log)
{
    std::vector<std::string> found;
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string line = log.substr(start, end - start);
        start = end + 1;
        if (line.rfind("VID:", 0) == 0)
            continue;
        for (const char* error : {"could not", "is not built", "menus.ini: Line", "Failed", "not found",
                                  "Application notified message"})
            if (line.find(error) != std::string::npos)
                found.push_back(line);
    }
    return found;
}

class WholeGame : public testing::TestWithParam<char> {};

TEST_P(WholeGame, FromTheIntroThroughEveryWorldToTheMainMenu)
{
    const char d = GetParam();
    testing_support::TempDir user, shots;
    const fs::path folder = user / "mirthwick";
    const std::string script = frontEnd(d, shots.path()) + withShots(e2e::earlyWorldsRoute(d), d, shots.path()) +
                               e2e::lateWorldsRoute(d) + scriptOf(theEnd(shots.path()));
    const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", script,
                                            {.dataHome = user.path(), .limitSeconds = kWholeGameLimit});
    const std::string& log = run.log;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << log;
    const std::string low = lowered(log);

    // Every level of the path, in order, each loaded as often as the path
    // goes through it and no other level in between.
    std::vector<size_t> loaded;
    size_t from = 0;
    for (const char* level : kPath) {
        const size_t at = low.find(lowered(loading(d, level)), from);
        ASSERT_NE(at, std::string::npos) << level << " was not reached\n" << log;
        loaded.push_back(at);
        from = at + 1;
    }
    EXPECT_EQ(e2e::countOf(log, "Loading Level "), std::size(kPath)) << log;
    // A world's scoreboard stands between its last level and the next
    // world's first: after BridgeB, DiningB, IceC (back from the detour) and
    // SpaceA, and nowhere else.
    std::vector<size_t> boards;
    for (size_t at = log.find("GUI: showing CScoreboardScr"); at != std::string::npos;
         at = log.find("GUI: showing CScoreboardScr", at + 1))
        boards.push_back(at);
    ASSERT_EQ(boards.size(), 4u) << log;
    constexpr std::pair<size_t, size_t> kBoardAfter[] = {{0, 1}, {1, 5}, {2, 9}, {3, 15}};
    for (const auto& [board, lastLevel] : kBoardAfter) {
        EXPECT_GT(boards[board], loaded[lastLevel]) << board;
        if (lastLevel + 1 < loaded.size()) {
            EXPECT_LT(boards[board], loaded[lastLevel + 1]) << board;
        }
    }

    // The one fall the route means, into the sea past the hold's checkpoint
    // flag; nothing of the kinds that read as errors was logged.
    ASSERT_EQ(e2e::countOf(log, "Warping to beginning"), 1u) << log;
    const size_t fall = log.find("Warping to beginning");
    EXPECT_GT(fall, loaded[6]);
    EXPECT_LT(fall, loaded[7]);
    for (const std::string& line : errorLines(log))
        ADD_FAILURE() << line;
    // No save was asked for: the run leaves no save behind.
    for (int slot = 0; slot <= 10; ++slot)
        EXPECT_FALSE(fs::exists(folder / ("savegame." + std::to_string(slot)))) << slot;

    // The ending, the final scoreboard, the name entry, the main menu again.
    const size_t ending = log.find("GUI: showing CEndingScr", boards.back());
    ASSERT_NE(ending, std::string::npos) << log;
    const size_t final = log.find("GUI: showing CFinalScoreboardScr", ending);
    ASSERT_NE(final, std::string::npos) << log;
    const size_t entry = log.find("GUI: showing CHScoreScr", final);
    ASSERT_NE(entry, std::string::npos) << log;
    EXPECT_NE(log.find("GUI: showing CMainMenu", entry), std::string::npos) << log;
    const std::string table = testing_support::readFile(folder / "hscore.log");
    EXPECT_NE(table.find(kName), std::string::npos) << table;
    EXPECT_NE(log.find("---- Exiting program"), std::string::npos) << log;
    std::vector<e2e::Shot> frames;
    const std::vector<std::string> names = {"menu.bmp", "level.bmp", "scoreboard.bmp", "ending.bmp", "highscores.bmp"};
    for (const std::string& name : names) {
        frames.emplace_back(shots / name);
        ASSERT_TRUE(frames.back().valid()) << name;
    }
    for (size_t i = 0; i < frames.size(); ++i)
        for (size_t j = i + 1; j < frames.size(); ++j)
            EXPECT_GT(e2e::differingIn(frames[i], frames[j], 0, 0, e2e::Shot::kWidth, e2e::Shot::kHeight), 10000)
                << names[i] << " and " << names[j] << " look alike";
}

INSTANTIATE_TEST_SUITE_P(Difficulties, WholeGame, testing::Values('e', 'm', 'h'),
                         [](const testing::TestParamInfo<char>& info) {
                             return info.param == 'e' ? "Easy" : info.param == 'm' ? "Medium" : "Hard";
                         });

// Two players taking turns through the whole game on the medium levels,
// started from the main menu's Multiplayer item and the play-together
// screen's first lever. A fall ends a turn. Player 1 runs into the first
// deck's first gap; player 2 plays the first two worlds and falls into the
// hold's sea, and so does player 1; then player 2 plays on from the hold's
// flag through the last two worlds to the ending, which hands the turn to
// player 1, who does the same. The final scoreboard follows, and both
// names go into the high-score table, the higher score first.
std::string twoPlayerScript(const fs::path& shots)
{
    constexpr char d = 'm';
    // Crabs turn at random, so in player 2's turns they walk otherwise than
    // the route through a game of one expects, and the fights go otherwise.
    // In the galley a crab takes the pad just ahead of Tobbo, who is beamed
    // over the flooded floor later and jumps on later. Back from the gun
    // deck, crabs wait at the poop deck's exit, and Pim throws faster and on
    // until they are gone; Drovel in his parka falls later, and Pim jumps on
    // for longer to get over the crate behind him.
    std::vector<Section> early = e2e::earlyWorlds(d), late = e2e::pastTheHold(d);
    const auto replace = [&](std::vector<Section>& sections, const char* level, const Steps& steps) {
        std::find_if(sections.rbegin(), sections.rend(),
                     [&](const Section& s) { return s.cue == loading(d, level); })
            ->steps = steps;
    };
    replace(early, "DiningB",
            press("Left Shift", 400) + press("Right", 400) +
                tapsAt("Left Ctrl", {700, 1600, 2500, 3400, 4300, 5200, 6100, 7300, 8200, 9100}, 200));
    replace(late, "icec", press("Right", 614) + taps("Space", 914, 10415, 500, 80));
    replace(late, "setsb", hold("Right", 414, 3114) + hold("Left Ctrl", 1314, 1564) + taps("Space", 3214, 13914, 1000, 100) +
                               press("Right", 14914) + taps("Left Ctrl", 15014, 19515, 900, 250));

    const Section toTheSea{loading(d, "icea"), e2e::holdToTheSea(d)}, fromTheFlag{loading(d, "icea"), e2e::holdFromTheFlag()};
    const std::vector<Section> end = theEnd(shots);
    // Player 1's score is the higher: he enters his name first; Done then
    // asks for player 2's.
    const Steps names = Steps{{1000, std::string("text ") + kName}} + hold("Return", 1500, 1600) +
                        hold("Return", 2500, 2600) + Steps{{3500, std::string("text ") + kSecondName}} +
                        hold("Return", 4000, 4100) + shot(4500, shots / "highscores.bmp") + hold("Return", 5000, 5100);
    const std::vector<Section> route =
        std::vector<Section>{{"GUI: showing the movie Intro.smk", hold("Space", 2500, 2550)},
                             {showing("CMainMenu"), hold("Down", 300, 350) + hold("Return", 600, 650)},
                             {showing("CLocalNetScr"), hold("Return", 600, 650)},
                             {loading(d, "BridgeA"), press("Left Shift", 400) + press("Right", 400)}} +
        early + std::vector<Section>{toTheSea} + e2e::earlyWorlds(d) + std::vector<Section>{toTheSea, fromTheFlag} +
        late + std::vector<Section>{end[0], fromTheFlag} + e2e::pastTheHold(d) +
        std::vector<Section>{end[0], end[1], {showing("CHScoreScr"), names}, end[3]};
    return scriptOf(route);
}

// The levels loaded between two places of the log, in order, lowered and
// without the difficulty's letter and the file's extension.
std::vector<std::string> levelNamesBetween(const std::string& log, size_t from, size_t to)
{
    std::vector<std::string> levels;
    for (const std::string& file : e2e::levelsBetween(log, from, to))
        levels.push_back(lowered(file.substr(1, file.size() - 5)));
    return levels;
}

// The scores the scoreboards logged between two places of the log.
std::vector<int> scoresBetween(const std::string& log, size_t from, size_t to)
{
    std::vector<int> scores;
    for (size_t at = log.find("SCORE=", from); at < to; at = log.find("SCORE=", at + 1))
        scores.push_back(std::atoi(log.c_str() + at + 6));
    return scores;
}

TEST(WholeGameTwoPlayers, TakingTurnsFromTheIntroToTheEndingAndTheHighScores)
{
    testing_support::TempDir user, shots;
    const fs::path folder = user / "mirthwick";
    const e2e::GameRun run =
        e2e::playLevel(fs::absolute("game"), "", twoPlayerScript(shots.path()),
                       {.dataHome = user.path(), .limitSeconds = kWholeGameLimit});
    const std::string& log = run.log;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << log;
    for (const std::string& line : errorLines(log))
        ADD_FAILURE() << line;

    // Whose turn it was, and what each played in it. The first ending hands
    // the turn to player 1 without a line of its own.
    const std::vector<e2e::Turn> seen = e2e::turnsIn(log);
    ASSERT_EQ(seen.size(), 4u) << log;
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i].player, i % 2 == 0 ? 1 : 2) << i;
    const size_t firstEnding = log.find("GUI: showing CEndingScr");
    ASSERT_NE(firstEnding, std::string::npos) << log;
    const size_t secondEnding = log.find("GUI: showing CEndingScr", firstEnding + 1);
    ASSERT_NE(secondEnding, std::string::npos) << log;
    std::vector<std::string> path;
    for (const char* level : kPath)
        path.push_back(lowered(level));
    // Both play the hold up to the sea; it is played on from the flag.
    const std::vector<std::string> firstWorlds(path.begin(), path.begin() + 7), lastWorlds(path.begin() + 6, path.end());
    EXPECT_EQ(levelNamesBetween(log, seen[0].at, seen[1].at), std::vector<std::string>{"bridgea"});
    EXPECT_EQ(levelNamesBetween(log, seen[1].at, seen[2].at), firstWorlds);
    EXPECT_EQ(levelNamesBetween(log, seen[2].at, seen[3].at), firstWorlds);
    EXPECT_EQ(levelNamesBetween(log, seen[3].at, firstEnding), lastWorlds);
    EXPECT_EQ(levelNamesBetween(log, firstEnding, secondEnding), lastWorlds);
    EXPECT_EQ(levelNamesBetween(log, secondEnding, log.size()), std::vector<std::string>{});
    EXPECT_EQ(e2e::countOf(log, "Warping to beginning"), 3u) << log;

    // Each meets the four worlds' scoreboards with his own score, growing
    // from one to the next.
    const std::vector<int> second = scoresBetween(log, seen[1].at, seen[2].at) + scoresBetween(log, seen[3].at, firstEnding);
    const std::vector<int> first = scoresBetween(log, seen[2].at, seen[3].at) + scoresBetween(log, firstEnding, secondEnding);
    for (const std::vector<int>* scores : {&first, &second}) {
        ASSERT_EQ(scores->size(), 4u) << log;
        for (size_t i = 1; i < scores->size(); ++i)
            EXPECT_GT((*scores)[i], (*scores)[i - 1]) << log;
    }

    // The final scoreboard after the second ending, then both names.
    const size_t final = log.find("GUI: showing CFinalScoreboardScr", secondEnding);
    ASSERT_NE(final, std::string::npos) << log;
    const size_t entry = log.find("GUI: showing CHScoreScr", final);
    ASSERT_NE(entry, std::string::npos) << log;
    EXPECT_NE(log.find("GUI: showing CMainMenu", entry), std::string::npos) << log;
    EXPECT_NE(log.find("---- Exiting program"), std::string::npos) << log;
    const std::string table = testing_support::readFile(folder / "hscore.log");
    const auto rankOf = [&](const std::string& entry) {
        const size_t at = table.find("\"" + entry + "\"");
        return at == std::string::npos ? -1 : std::atoi(table.c_str() + table.rfind("string ", at) + 7);
    };
    const int higher = std::max(first.back(), second.back()), lower = std::min(first.back(), second.back());
    ASSERT_GT(rankOf(kName), 0) << table;
    EXPECT_EQ(rankOf(kSecondName), rankOf(kName) + 1) << table;
    // The score at a rank of the table; two equal scores stand at two ranks.
    const auto scoreAt = [&](int rank) {
        const std::string key = "string " + std::to_string(rank) + " \"";
        size_t section = table.find("section highscore");
        while (section != std::string::npos && table.compare(section, 21, "section highscorename") == 0)
            section = table.find("section highscore", section + 1);
        const size_t at = section == std::string::npos ? section : table.find(key, section);
        return at == std::string::npos ? -1 : std::atoi(table.c_str() + at + key.size());
    };
    EXPECT_EQ(scoreAt(rankOf(kName)), higher) << table;
    EXPECT_EQ(scoreAt(rankOf(kSecondName)), lower) << table;
    EXPECT_EQ(table.find("Player"), std::string::npos) << table;
    const e2e::Shot endingFrame(shots / "ending.bmp"), tableFrame(shots / "highscores.bmp");
    ASSERT_TRUE(endingFrame.valid() && tableFrame.valid());
    EXPECT_GT(e2e::differingIn(endingFrame, tableFrame, 0, 0, e2e::Shot::kWidth, e2e::Shot::kHeight), 10000);
}

}  // namespace
