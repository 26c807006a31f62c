// Two players taking turns on one computer: both run into the sea from the
// start of the first level. Every death passes the turn; the second player
// types the word that gives him lives to spare, so once the first has lost
// every life the second plays on alone.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The "**PlayerN**" lines of the log: whose turn each level start was.
std::vector<int> turns(const std::string& log)
{
    std::vector<int> players;
    const std::string mark = "**Player";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1))
        players.push_back(std::atoi(log.c_str() + at + mark.size()));
    return players;
}

TEST(HotSeat, TheSecondPlayerPlaysOnOnceTheFirstHasLostEveryLife)
{
    // Running right from the start falls into the first gap in the deck. The
    // word is typed during the second player's first turn.
    std::string script = "500 keydown Left Shift\n500 keydown Right\n";
    int at = 14000;
    for (const char* key : {"K", "V", "B", "O", "D", "Y"}) {
        script += std::to_string(at) + " keydown " + key + "\n" + std::to_string(at + 40) + " keyup " + key + "\n";
        at += 100;
    }
    script += "90000 quit\n";
    const e2e::GameRun run =
        e2e::playLevel(std::filesystem::absolute("game"), "EBridgeA", script, {.arguments = {"-PLAYER", "2"}});
    const std::string& log = run.log;
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << log;

    // The game start names player 1; each change of turn names the next.
    const std::vector<int> seen = turns(log);
    ASSERT_GE(seen.size(), 8u) << log;
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 6), (std::vector<int>{1, 2, 1, 2, 1, 2})) << log;
    for (size_t i = 6; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], 2) << "turn " << i << ": the first player is out of lives\n" << log;
    // Every turn but the last ended with a death; none was a game over.
    EXPECT_EQ(e2e::countOf(log, "Warping to beginning"), seen.size() - 1) << log;
    EXPECT_EQ(e2e::countOf(log, "quit reason 6"), seen.size() - 1) << log;
    EXPECT_EQ(log.find("quit reason 5"), std::string::npos) << log;
}

}  // namespace
