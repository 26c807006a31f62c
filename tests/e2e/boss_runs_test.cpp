// Scripted runs through the Movie Sets that beat each boss: Pim stomps the
// dinosaur and the director, throws his anvil at Drovel in his parka and,
// in the low gravity of the space station, at Mad Drovel; Lummo jumps Hobrik's charge and strikes him while he is dazed at
// the arena's wall, and strikes the space crane from right below it. Each
// beaten boss scores, and its level's exit, shut while its health bar
// shows, lets the player through. A run in the sick bay watches the nurse
// and collects her hearts, and walks into the television and on to the
// exit.
#include "tests/e2e/game_run.h"
#include "tests/e2e/route_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using e2e::route::hold;
using e2e::route::Step;
using e2e::route::taps;

struct BossRun {
    const char* boss;
    const char* level;
    std::vector<std::vector<Step>> steps;
    int beatenBy;  // ms: the boss has been beaten (and its score counted up)
    int quitAt;
};

std::string scriptOf(const BossRun& run, const std::filesystem::path& shots)
{
    std::vector<Step> all = {{1000, "shot " + (shots / "before.bmp").string()},
                             {run.beatenBy, "shot " + (shots / "after.bmp").string()},
                             {run.quitAt, "quit"}};
    for (const std::vector<Step>& part : run.steps)
        all.insert(all.end(), part.begin(), part.end());
    std::stable_sort(all.begin(), all.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    std::string script;
    for (const Step& step : all)
        script += std::to_string(step.at) + " " + step.what + "\n";
    return script;
}

const BossRun kRuns[] = {
    {"Drovel in his parka", "MSetsB",
     {hold("Right", 500, 3200), hold("Left Ctrl", 1400, 1650), taps("Space", 3300, 14000, 1000, 100),
      hold("Right", 15000, 30000), taps("Left Ctrl", 15100, 24000, 900, 250)},
     16000, 26000},
    {"Blorvin", "MSetsA", {hold("Right", 500, 4500), taps("Left Ctrl", 4600, 12000, 900, 250), hold("Right", 13000, 30000)},
     14500, 24000},
    {"the director", "MSetsC",
     {hold("Right", 500, 3300), taps("Left Ctrl", 3500, 28000, 900, 250), hold("Right", 28500, 45000)}, 29500, 40000},
    {"Hobrik", "MSetsD",
     {hold("Left", 3500, 6000), hold("Left Ctrl", 9700, 10000), hold("Left Shift", 11900, 12600),
      hold("Right", 11900, 12800), taps("Space", 12850, 15900, 320, 80), hold("Left", 16400, 30000)},
     16200, 26000},
    {"Mad Drovel", "MSpaceB", {hold("Right", 500, 30000), taps("Space", 2500, 30000, 300, 80)}, 12000, 24000},
    {"the space crane", "MSpaceA", {hold("Right", 3200, 30000), taps("Space", 3300, 12000, 350, 80)}, 12500, 24000},
};

class BossRunTest : public ::testing::TestWithParam<BossRun> {};

TEST_P(BossRunTest, TheBossIsBeatenScoresAndLetsThePlayerOutOfItsLevel)
{
    const BossRun& run = GetParam();
    testing_support::TempDir shots;
    const e2e::GameRun game = e2e::playLevel(std::filesystem::absolute("game"), run.level, scriptOf(run, shots.path()));
    ASSERT_EQ(game.result.exitCode, 0) << game.result.output << game.log;
    EXPECT_NE(game.log.find("quit reason 6"), std::string::npos) << "the exit was not reached\n" << game.log;
    EXPECT_EQ(game.log.find("Warping to beginning"), std::string::npos) << game.log;
    EXPECT_EQ(game.log.find("Application notified message"), std::string::npos) << game.log;
    const e2e::Shot before(shots / "before.bmp"), after(shots / "after.bmp");
    ASSERT_TRUE(before.valid() && after.valid());
    EXPECT_GT(e2e::scoreChanges(before, after), 10) << "the boss did not score";
}

INSTANTIATE_TEST_SUITE_P(MovieSets, BossRunTest, ::testing::ValuesIn(kRuns),
                         [](const ::testing::TestParamInfo<BossRun>& info) { return std::string(info.param.level); });

TEST(BossRuns, TheExitStaysShutWhileTheBossLives)
{
    // Straight past the dinosaur: it swallows Pim again and again, and the
    // exit does not let him out.
    const e2e::GameRun game = e2e::playLevel(std::filesystem::absolute("game"), "MSetsA", "500 keydown Right\n25000 quit\n");
    ASSERT_EQ(game.result.exitCode, 0) << game.result.output << game.log;
    EXPECT_EQ(game.log.find("quit reason 6"), std::string::npos) << game.log;
}

TEST(BossRuns, TheNurseDropsHeartsAndTheTelevisionLetsThePlayerOn)
{
    // Pim walks into the middle of the sick bay and watches the nurse cross
    // it; he collects her hearts and walks into the television, which plays
    // the bonus movie until he lets go of the key; then he walks out by the
    // exit.
    testing_support::TempDir shots;
    const BossRun run = {"the nurse",
                         "MDiningN",
                         {hold("Right", 500, 1400), hold("Right", 6500, 12500), hold("Right", 13000, 30000)},
                         6000,
                         24000};
    const e2e::GameRun game = e2e::playLevel(std::filesystem::absolute("game"), run.level, scriptOf(run, shots.path()));
    ASSERT_EQ(game.result.exitCode, 0) << game.result.output << game.log;
    EXPECT_NE(game.log.find("quit reason 6"), std::string::npos) << game.log;
    EXPECT_EQ(game.log.find("Failed to find nurse doors"), std::string::npos) << game.log;
    EXPECT_EQ(game.log.find("TV:"), std::string::npos) << "the movie did not play\n" << game.log;
    EXPECT_EQ(game.log.find("MOVIE:"), std::string::npos) << game.log;
    EXPECT_EQ(game.log.find("Application notified message"), std::string::npos) << game.log;
    const e2e::Shot before(shots / "before.bmp"), after(shots / "after.bmp");
    ASSERT_TRUE(before.valid() && after.valid());
    // The floor between the sick bay's two doors.
    EXPECT_GT(e2e::differingIn(before, after, 170, 360, 350, 384), 20) << "no hearts lie on the floor";
}

}  // namespace
