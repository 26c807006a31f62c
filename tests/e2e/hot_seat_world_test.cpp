// Two players taking turns through the first world, started from the menus:
// the main menu's network item opens the play-together screen, whose first
// lever starts a game for two on this computer. Player 1 runs into the sea
// on the first deck and the turn passes; player 2 runs both decks to the
// world's scoreboard, which shows either player's numbers, and Continue
// takes him below decks, where he gives up the attempt from the game menu.
// Player 1 then plays the world from where he died and meets the same
// scoreboard, with his own numbers as the turn player's.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string press(int at, const std::string& key)
{
    return std::to_string(at) + " keydown " + key + "\n" + std::to_string(at + 50) + " keyup " + key + "\n";
}

std::string click(int at, int x, int y)
{
    return std::to_string(at) + " mouse " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(at + 100) + " button 1 down\n" + std::to_string(at + 200) + " button 1 up\n";
}

std::string runRight(int at)
{
    return std::to_string(at) + " keydown Left Shift\n" + std::to_string(at) + " keydown Right\n";
}

// Keys are let go as a level ends, so the next one starts with none held.
std::string letGoAtTheLevelEnd()
{
    return "after quit reason 6\n0 keyup Right\n0 keyup Left Shift\n";
}

std::string jumps(const std::vector<int>& times)
{
    std::string script;
    for (int at : times)
        script += std::to_string(at) + " keydown Left Ctrl\n" + std::to_string(at + 300) + " keyup Left Ctrl\n";
    return script;
}

// Where the two toggles of a two-player scoreboard stand, and a point on each.
struct Area {
    int left, top, right, bottom;
};
constexpr Area kToggleOne{0, 45, 150, 67}, kToggleTwo{444, 45, 600, 67};
constexpr Area kScorePlaces{149, 165, 429, 205}, kLives{393, 271, 453, 311}, kItemPlaces{257, 240, 363, 380};

int differing(const e2e::Shot& a, const e2e::Shot& b, const Area& area)
{
    return e2e::differingIn(a, b, area.left, area.top, area.right, area.bottom);
}

bool numbersAlike(const e2e::Shot& a, const e2e::Shot& b)
{
    return differing(a, b, kScorePlaces) == 0 && differing(a, b, kLives) == 0 && differing(a, b, kItemPlaces) == 0;
}

// Both decks from the start of the turn player's first deck to the world's
// scoreboard. There the board is shot as it stands, then with the other
// player's numbers and again with the turn player's; Continue starts the
// next world.
std::string throughTheBridge(int player, const fs::path& shots)
{
    const std::string own = std::to_string(player), other = std::to_string(3 - player);
    const int otherX = player == 1 ? 500 : 60, ownX = player == 1 ? 60 : 500;
    return "after ***gameloop started***\n" + runRight(500) + jumps({4550}) + letGoAtTheLevelEnd() +
           "after ***gameloop started***\n" + runRight(500) + jumps({1100, 6000, 6800}) + letGoAtTheLevelEnd() +
           "after GUI: showing CScoreboardScr\n" + "5000 shot " + (shots / ("board" + own + ".bmp")).string() + "\n" +
           click(5200, otherX, 55) + "6000 shot " + (shots / ("board" + own + "_" + other + ".bmp")).string() +
           "\n" + click(6200, ownX, 55) + "7000 shot " + (shots / ("board" + own + "_" + own + ".bmp")).string() +
           "\n" + press(7500, "Return") + "after Loading Level edininga\nafter ***gameloop started***\n";
}

std::string hotSeatScript(const fs::path& shots)
{
    std::string script = "after GUI: showing CMainMenu\n" + press(300, "Down") + press(600, "Return") +
                         "after GUI: showing CLocalNetScr\n" + press(600, "Return") +
                         // Player 1 runs into the first gap in the deck.
                         "after ***gameloop started***\n" + runRight(500) + letGoAtTheLevelEnd() +
                         throughTheBridge(2, shots) +
                         // Replay, the last item before Exit, ends the attempt.
                         press(1500, "Escape");
    for (int i = 0; i < 8; ++i)
        script += press(2000 + 200 * i, "Down");
    script += press(4000, "Return") + throughTheBridge(1, shots) + "1000 quit\n";
    return script;
}

// The scores the scoreboards logged as a player's numbers were shown.
std::vector<int> scoresShown(const std::string& log)
{
    std::vector<int> scores;
    for (size_t at = log.find("SCORE="); at != std::string::npos; at = log.find("SCORE=", at + 1))
        scores.push_back(std::atoi(log.c_str() + at + 6));
    return scores;
}

struct HotSeatRun {
    e2e::GameRun run;
    testing_support::TempDir shots;
};

// Played once, for every test that looks at it.
const HotSeatRun& hotSeatRun()
{
    static HotSeatRun made;
    static const bool played = [] {
        e2e::PlayOptions options;
        options.arguments = {"-NOINTRO", "-EASY"};
        made.run = e2e::playLevel(fs::absolute("game"), "", hotSeatScript(made.shots.path()), options);
        return true;
    }();
    (void)played;
    return made;
}

TEST(HotSeatWorld, TurnsPassOnADeathAndEachPlayerPlaysTheWorldIntoTheNext)
{
    const HotSeatRun& hotSeat = hotSeatRun();
    const std::string& log = hotSeat.run.log;
    ASSERT_EQ(hotSeat.run.result.exitCode, 0) << hotSeat.run.result.output << log;
    EXPECT_EQ(log.find("Application notified message"), std::string::npos) << log;

    const std::vector<e2e::Turn> seen = e2e::turnsIn(log);
    ASSERT_EQ(seen.size(), 3u) << log;
    EXPECT_EQ(seen[0].player, 1);
    EXPECT_EQ(seen[1].player, 2);
    EXPECT_EQ(seen[2].player, 1);
    // Player 1's first turn ends with his fall; player 2 gives up his attempt
    // from the game menu.
    EXPECT_EQ(e2e::countOf(log.substr(seen[0].at, seen[1].at - seen[0].at), "Warping to beginning"), 1u) << log;
    const std::string second = log.substr(seen[1].at, seen[2].at - seen[1].at);
    EXPECT_NE(second.find("GUI: showing CGameMenu"), std::string::npos) << log;
    EXPECT_EQ(e2e::countOf(second, "Warping to beginning"), 1u) << log;

    // Each plays the bridge's decks, its scoreboard and the first room of the
    // next world in his own turn; player 1 starts again where he died.
    EXPECT_EQ(e2e::levelsBetween(log, seen[0].at, seen[1].at), std::vector<std::string>{"EBridgeA.lvl"});
    const std::vector<std::string> world = {"EBridgeA.lvl", "EBridgeB.lvl", "edininga.lvl"};
    EXPECT_EQ(e2e::levelsBetween(log, seen[1].at, seen[2].at), world) << log;
    EXPECT_EQ(e2e::levelsBetween(log, seen[2].at, log.size()), world) << log;
    for (const e2e::Turn& turn : {seen[1], seen[2]}) {
        const size_t deck = log.find("Loading Level EBridgeB", turn.at);
        const size_t board = log.find("GUI: showing CScoreboardScr", turn.at);
        ASSERT_NE(board, std::string::npos) << log;
        EXPECT_LT(deck, board);
        EXPECT_LT(board, log.find("Loading Level edininga", turn.at));
        // The two-player board's own packages, not the one-player ones.
        EXPECT_LT(log.find("scoreboardp2.res", deck), board) << log;
    }
    EXPECT_EQ(e2e::countOf(log, "GUI: showing CScoreboardScr"), 2u) << log;
    EXPECT_EQ(log.find("scoreboardp1.res"), std::string::npos) << log;
}

TEST(HotSeatWorld, TheScoreboardShowsEachPlayersOwnLivesAndScore)
{
    const HotSeatRun& hotSeat = hotSeatRun();
    const std::string& log = hotSeat.run.log;
    ASSERT_EQ(hotSeat.run.result.exitCode, 0) << hotSeat.run.result.output << log;
    const fs::path& shots = hotSeat.shots.path();
    // boardT_S: the board of player T's turn showing player S.
    const e2e::Shot board2(shots / "board2.bmp"), board2_1(shots / "board2_1.bmp"), board2_2(shots / "board2_2.bmp"),
        board1(shots / "board1.bmp"), board1_2(shots / "board1_2.bmp"), board1_1(shots / "board1_1.bmp");
    for (const e2e::Shot* shot : {&board2, &board2_1, &board2_2, &board1, &board1_2, &board1_1})
        ASSERT_TRUE(shot->valid()) << log;

    // The board opens on the turn player's numbers and comes back to them.
    EXPECT_TRUE(numbersAlike(board2, board2_2));
    EXPECT_TRUE(numbersAlike(board1, board1_1));
    // The other player's numbers are his own: player 1, who fell once and
    // had not reached the end of the deck, has fewer lives and another score.
    EXPECT_GT(differing(board2, board2_1, kScorePlaces), 100);
    EXPECT_GT(differing(board2, board2_1, kLives), 20);
    EXPECT_GT(differing(board1, board1_2, kLives), 20);
    // Player 2's numbers waited unchanged through player 1's turn (his
    // given-up attempt cost no life); player 1 has scored since, but has
    // the same lives.
    EXPECT_TRUE(numbersAlike(board2, board1_2));
    EXPECT_GT(differing(board2_1, board1, kScorePlaces), 100);
    EXPECT_EQ(differing(board2_1, board1, kLives), 0);
    // The shown player's toggle is the lit one.
    EXPECT_GT(differing(board2, board2_1, kToggleOne), 200);
    EXPECT_GT(differing(board2, board2_1, kToggleTwo), 200);

    // The log holds the score each toggle showed: player 1 had none when
    // player 2 finished the world; player 2's stands as he left it.
    const std::vector<int> scores = scoresShown(log);
    ASSERT_EQ(scores.size(), 4u) << log;
    EXPECT_EQ(scores[0], 0);
    EXPECT_GT(scores[1], 0);
    EXPECT_EQ(scores[2], scores[1]);
    EXPECT_GT(scores[3], 0);
}

// The same world's scoreboard in a one-player game has neither toggle: the
// two-player board is its own picture, not the one-player board relabelled.
TEST(HotSeatWorld, TheTwoPlayerBoardDiffersFromTheOnePlayerBoard)
{
    const HotSeatRun& hotSeat = hotSeatRun();
    ASSERT_EQ(hotSeat.run.result.exitCode, 0) << hotSeat.run.result.output << hotSeat.run.log;
    testing_support::TempDir shots;
    const std::string script = "after ***gameloop started***\n" + runRight(500) + jumps({1100, 6000, 6800}) +
                               letGoAtTheLevelEnd() + "after GUI: showing CScoreboardScr\n" + "5000 shot " +
                               (shots / "single.bmp").string() + "\n5200 quit\n";
    e2e::PlayOptions options;
    options.arguments = {"-EASY"};
    const e2e::GameRun single = e2e::playLevel(fs::absolute("game"), "EBridgeB", script, options);
    ASSERT_EQ(single.result.exitCode, 0) << single.result.output << single.log;
    EXPECT_NE(single.log.find("scoreboardp1.res"), std::string::npos) << single.log;
    const e2e::Shot one(shots / "single.bmp"), two(hotSeat.shots.path() / "board2.bmp");
    ASSERT_TRUE(one.valid() && two.valid());
    EXPECT_GT(differing(one, two, kToggleOne), 1000);
    EXPECT_GT(differing(one, two, kToggleTwo), 1000);
}

}  // namespace
