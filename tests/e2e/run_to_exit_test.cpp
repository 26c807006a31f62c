// A scripted run through the first level: Tobbo runs right, jumps the last
// gap and reaches the exit; the next level loads, the level's CD track
// starts, and the frames drawn on the way are the same in two runs.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

struct RunFrames {
    std::string log;
    std::vector<std::string> frames;
};

// Runs the game on the sample world from EBridgeA with the script; shots
// are taken at the given times. Tobbo stops in the next level, at 16 s.
// The CD player's worker starts the level's track on its own clock, not on
// the script's, so the run ends only once the log says it has.
RunFrames play(const std::vector<int>& shotTimes)
{
    testing_support::TempDir work;
    const auto shotFile = [&work](size_t i) {
        return work / std::string("f").append(std::to_string(i)).append(".bmp");
    };
    std::string script = "500 keydown Left Shift\n500 keydown Right\n4550 keydown Left Ctrl\n4950 keyup Left Ctrl\n";
    for (size_t i = 0; i < shotTimes.size(); ++i)
        script += std::to_string(shotTimes[i]) + " shot " + shotFile(i).string() + "\n";
    script += "16000 keyup Right\n16000 keyup Left Shift\nafter Time to play current track\n1000 quit\n";
    const e2e::GameRun game = e2e::playLevel(std::filesystem::absolute("game"), "EBridgeA", script);
    RunFrames run{game.log, {}};
    EXPECT_EQ(game.result.exitCode, 0) << game.result.output << run.log;
    for (size_t i = 0; i < shotTimes.size(); ++i)
        run.frames.push_back(testing_support::readFile(shotFile(i)));
    return run;
}

TEST(RunToExit, TheFirstLevelIsRunToItsExitAndTheNextLevelLoads)
{
    // On the start deck, in mid-run, and in the next level.
    const std::vector<int> shots = {1000, 3000, 12000};
    const RunFrames first = play(shots);
    const std::string& log = first.log;
    const size_t bridgeA = log.find("Loading Level EBRIDGEA.lvl");
    const size_t complete = log.find("quit reason 6");
    const size_t bridgeB = log.find("Loading Level EBridgeB.lvl");
    ASSERT_NE(bridgeA, std::string::npos) << log;
    ASSERT_NE(complete, std::string::npos) << log;
    ASSERT_NE(bridgeB, std::string::npos) << log;
    EXPECT_LT(bridgeA, complete);
    EXPECT_LT(complete, bridgeB);
    EXPECT_EQ(e2e::countOf(log, "***gameloop started***"), 2u) << log;
    EXPECT_EQ(log.find("Warping to beginning"), std::string::npos) << "the run died on the way\n" << log;
    EXPECT_EQ(log.find("Application notified message"), std::string::npos) << log;
    // The level's CD track is started by the player's worker once the level runs.
    EXPECT_NE(log.find("Time to play current track"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed to open audio CD"), std::string::npos) << log;

    for (const std::string& frame : first.frames)
        ASSERT_EQ(frame.size(), 54u + 640u * 480u * 3u);
    EXPECT_NE(first.frames[0], first.frames[1]);

    // Fixed script, script-driven clocks: the same frames again.
    const RunFrames second = play(shots);
    for (size_t i = 0; i < shots.size(); ++i)
        EXPECT_EQ(std::hash<std::string>{}(first.frames[i]), std::hash<std::string>{}(second.frames[i]))
            << "frame at " << shots[i] << " ms differs between two runs";
}

}  // namespace
