// The last two worlds played the way a player meets them: from the Iceberg's
// hold, named on the command line, through the poop deck, down to the gun
// deck by its second door and back up, to the Iceberg's scoreboard; then the
// Movie Sets level by level, every boss beaten, to their scoreboard, whose
// Continue leads to the ending. One run a difficulty.
#include "tests/e2e/game_run.h"
#include "tests/e2e/routes_late.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using e2e::lowered;

struct Difficulty {
    char letter;
    const char* option;
};

// The levels in the order the route loads them.
const char* const kLevels[] = {"icea", "icec", "icez", "icec", "setsb", "setsa", "setsc", "setsd", "spaceb", "spacea"};

// What all six bosses of the Movie Sets score, the only points to be had
// there.
constexpr int kBossPoints = 3000 + 5000 + 6000 + 10000 + 5000 + 8000;

// The total that the first scoreboard after `from` shows, in a lowered log.
int scoreAfter(const std::string& log, size_t from)
{
    const size_t at = log.find("score=", from);
    return at == std::string::npos ? -1 : std::stoi(log.substr(at + 6));
}

class LateWorldsRun : public testing::TestWithParam<Difficulty> {};

TEST_P(LateWorldsRun, FromTheHoldThroughEveryLevelToTheEnding)
{
    const Difficulty& difficulty = GetParam();
    const std::string script =
        e2e::lateWorldsRoute(difficulty.letter) + "after GUI: showing CEndingScr\n1000 quit\n";
    const std::string first = std::string(1, static_cast<char>(std::toupper(difficulty.letter))) + "IceA";
    const e2e::GameRun run = e2e::playLevel(std::filesystem::absolute("game"), first, script,
                                            {.arguments = {difficulty.option, "-NOINTRO"}});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    const std::string log = lowered(run.log);

    // Every level loads in turn, each left by its exit; a boss's exit opens
    // only once the boss is beaten.
    std::vector<size_t> loaded;
    size_t at = 0;
    for (const char* level : kLevels) {
        at = log.find(lowered(e2e::loadingLine(std::string(1, difficulty.letter) + level)), at);
        ASSERT_NE(at, std::string::npos) << level << " did not load in turn\n" << run.log;
        loaded.push_back(at++);
    }
    for (size_t i = 0; i < loaded.size(); ++i) {
        const size_t left = log.find("quit reason 6", loaded[i]);
        ASSERT_NE(left, std::string::npos) << kLevels[i] << "\n" << run.log;
        if (i + 1 < loaded.size()) {
            EXPECT_LT(left, loaded[i + 1]) << kLevels[i] << " was not left by an exit\n" << run.log;
        }
    }

    // A scoreboard after each world: after the poop deck, and after the
    // crane's hall, before the ending.
    const std::string board = "gui: showing cscoreboardscr";
    const size_t iceberg = log.find(board, loaded[3]);
    ASSERT_NE(iceberg, std::string::npos) << run.log;
    EXPECT_LT(iceberg, loaded[4]);
    const size_t movieSets = log.find(board, loaded.back());
    ASSERT_NE(movieSets, std::string::npos) << run.log;
    const size_t ending = log.find("gui: showing cendingscr", movieSets);
    EXPECT_NE(ending, std::string::npos) << "the ending did not show\n" << run.log;
    EXPECT_EQ(e2e::countOf(log, board), 2u) << run.log;

    // Every boss scored between the two scoreboards, Drovel in his parka,
    // whose exit is open from the start, too.
    EXPECT_EQ(scoreAfter(log, movieSets) - scoreAfter(log, iceberg), kBossPoints) << run.log;

    // One life lost, the one meant: in the hold's sea, past the flag.
    EXPECT_EQ(e2e::countOf(log, "warping to beginning"), 1u) << run.log;
    const size_t death = log.find("warping to beginning");
    EXPECT_LT(death, loaded[1]) << run.log;
    EXPECT_EQ(log.find("application notified message"), std::string::npos) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Difficulties, LateWorldsRun,
                         testing::Values(Difficulty{'e', "-EASY"}, Difficulty{'m', "-MEDIUM"}, Difficulty{'h', "-HARD"}),
                         [](const testing::TestParamInfo<Difficulty>& info) {
                             return std::string(info.param.option + 1);
                         });

}  // namespace
