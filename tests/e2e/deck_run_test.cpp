// Scripted runs through the deck rooms. On the poop deck Pim throws his
// anvil as he walks and beats the crabs, both gulls and the monkeys that
// drop from the rigging; on the gun deck he breaks the clam, jumps the gap
// that a fish leaps through and the cannon, under the gargoyle's fire, to
// the door. The winch grinds Lummo who walks up to it; on the cargo line a
// car carries him over the sea, and without it he falls in.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Step {
    int at;  // ms
    std::string what;
};

// The script: the steps, Space pressed for 100 ms at each of `throws`, a
// shot at `first` and at `last`, and the end.
std::string script(std::vector<Step> steps, const std::vector<int>& throws, const std::filesystem::path& shots,
                   int first, int last, int end)
{
    for (int at : throws) {
        steps.push_back({at, "keydown Space"});
        steps.push_back({at + 100, "keyup Space"});
    }
    steps.push_back({first, "shot " + (shots / "first.bmp").string()});
    steps.push_back({last, "shot " + (shots / "last.bmp").string()});
    steps.push_back({end, "quit"});
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    std::string text;
    for (const Step& step : steps)
        text += std::to_string(step.at) + " " + step.what + "\n";
    return text;
}

std::vector<int> everyFrom(int from, int to, int step)
{
    std::vector<int> at;
    for (int t = from; t < to; t += step)
        at.push_back(t);
    return at;
}

const std::vector<Step> kGunDeckJumps = {
    {3800, "keydown Left Ctrl"}, {4100, "keyup Left Ctrl"},  // the fish's gap
    {6200, "keydown Left Ctrl"}, {6400, "keyup Left Ctrl"},  // the cannon
};

struct DeckRun {
    const char* name;
    const char* level;
    std::vector<Step> steps;
    std::vector<int> throws;
    int end;
    bool completes;  // the room's door is reached
    bool dies;       // he loses a life on the way
    int shotAt;      // ms: a frame whose score differs from the first (0: not looked at)
};

class Deck : public testing::TestWithParam<DeckRun> {};

TEST_P(Deck, TheRoomsEnemiesAndRidesDecideHowTheRunEnds)
{
    const DeckRun& room = GetParam();
    testing_support::TempDir shots;
    const int last = room.shotAt ? room.shotAt : room.end - 1500;
    const e2e::GameRun run = e2e::playLevel(std::filesystem::absolute("game"), room.level,
                                            script(room.steps, room.throws, shots.path(), 600, last, room.end));
    const std::string& log = run.log;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << log;
    ASSERT_NE(log.find(e2e::loadingLine(room.level)), std::string::npos) << log;
    EXPECT_EQ(log.find("quit reason 6") != std::string::npos, room.completes) << log;
    EXPECT_EQ(log.find("Warping to beginning") != std::string::npos, room.dies) << log;
    // Every enemy was made and ran in the states it knows.
    for (const char* fault : {"Application notified message", "Bad state", "Illegal state", "invalid state",
                              "Invalid platform state", "Cannot create"})
        EXPECT_EQ(log.find(fault), std::string::npos) << fault << "\n" << log;
    // The beaten enemies' score shows (taken while no message covers it).
    if (!room.shotAt)
        return;
    const e2e::Shot start(shots.path() / "first.bmp"), end(shots.path() / "last.bmp");
    ASSERT_TRUE(start.valid() && end.valid());
    EXPECT_GT(e2e::scoreChanges(start, end), 10);
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, Deck,
    testing::Values(
        DeckRun{"PimBeatsCrabsGullsAndMonkeysOnHisWayToTheDoor", "EIceC", {{700, "keydown Right"}},
                everyFrom(1000, 15000, 700), 16000, true, false, 11000},
        DeckRun{"PimBreaksTheClamAndJumpsTheGapAndTheCannon", "EIceZ",
                [] {
                    std::vector<Step> steps = kGunDeckJumps;
                    steps.push_back({700, "keydown Right"});
                    return steps;
                }(),
                {1000, 1700, 5000}, 14000, true, false, 7000},
        DeckRun{"WithoutAJumpPimFallsThroughTheFishesGap", "EIceZ", {{700, "keydown Right"}}, {1000, 1700}, 9000,
                false, true, 0},
        DeckRun{"TheWinchGrindsLummoWhoWalksUpToIt", "EDeckW", {{700, "keydown Right"}}, {}, 10000, false, true, 0},
        DeckRun{"TheCarCarriesLummoOverTheSea", "EDeckT",
                {{700, "keydown Right"},
                 {2200, "keydown Left Ctrl"},
                 {2400, "keyup Left Ctrl"},
                 {2500, "keyup Right"},
                 {9500, "keydown Right"}},
                {}, 14000, true, false, 0},
        DeckRun{"WithoutTheCarLummoFallsIntoTheSea", "EDeckT", {{700, "keydown Right"}}, {}, 8000, false, true, 0}),
    [](const testing::TestParamInfo<DeckRun>& info) { return std::string(info.param.name); });

// The same script plays the same frames: nothing in the rooms' enemies
// depends on more than the game's own clock and random numbers.
TEST(DeckRepeat, ThePoopDeckPlaysTheSameFramesTwice)
{
    std::vector<std::string> frames[2];
    for (auto& run : frames) {
        testing_support::TempDir shots;
        std::vector<Step> steps = {{700, "keydown Right"}};
        for (int at : {3000, 6000, 9000})
            steps.push_back({at + 1, "shot " + (shots.path() / (std::to_string(at) + ".bmp")).string()});
        const e2e::GameRun game = e2e::playLevel(std::filesystem::absolute("game"), "EIceC",
                                                 script(steps, everyFrom(1000, 9000, 700), shots.path(), 600, 9500, 10000));
        ASSERT_EQ(game.result.exitCode, 0) << game.result.output << game.log;
        for (int at : {3000, 6000, 9000})
            run.push_back(testing_support::readFile(shots.path() / (std::to_string(at) + ".bmp")));
    }
    for (size_t i = 0; i < frames[0].size(); ++i) {
        EXPECT_FALSE(frames[0][i].empty());
        EXPECT_TRUE(frames[0][i] == frames[1][i]) << "frame " << i;
    }
}

}  // namespace
