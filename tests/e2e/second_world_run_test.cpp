// Scripted runs through the second world, the dining rooms: Tobbo runs
// right and hops the crates, the crabs, the spikes and the gaps. Jumping
// over the star door reaches the exit and loads the next room; running into
// it loads the bonus room instead, whose exit leads back to the room it
// was entered from. The last room's exit ends the world: its scoreboard comes up, and
// Continue leads on to the third world, the Iceberg.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs right from 500 ms on and jumps (Left Ctrl held 300 ms) at the
// given times; the window closes at `quitAt` ms. After a world's last room
// a press of Space at 12 s shows the scoreboard's numbers at once, and
// Enter at 14 s presses Continue.
std::string runRightJumpingAt(const std::vector<int>& jumps, bool worldEnds, int quitAt)
{
    std::string script = "500 keydown Left Shift\n500 keydown Right\n";
    for (int at : jumps)
        script += std::to_string(at) + " keydown Left Ctrl\n" + std::to_string(at + 300) + " keyup Left Ctrl\n";
    if (worldEnds)
        script += "12000 keydown Space\n12100 keyup Space\n14000 keydown Return\n14100 keyup Return\n";
    return script + std::to_string(quitAt) + " quit\n";
}

struct RoomRun {
    const char* name;
    const char* level;       // the level played from the start
    std::vector<int> jumps;  // when Tobbo jumps, in ms
    const char* loaded;      // the log line of the level that comes next, or null when the game ends
    int quitAt = 14000;      // ms
    bool worldEnds = false;  // the room is the world's last
};

class SecondWorldRun : public testing::TestWithParam<RoomRun> {};

TEST_P(SecondWorldRun, TheRoomIsLeftAndTheNextOneLoads)
{
    const RoomRun& room = GetParam();
    // The scoreboard's Continue starts the next world at the difficulty
    // played, here the easy one of the rooms.
    const e2e::GameRun run =
        e2e::playLevel(std::filesystem::absolute("game"), room.level,
                       runRightJumpingAt(room.jumps, room.worldEnds, room.quitAt), {.arguments = {"-EASY"}});
    const std::string& log = run.log;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << log;
    const size_t complete = log.find("quit reason 6");
    ASSERT_NE(complete, std::string::npos) << log;
    if (room.loaded) {
        const size_t next = log.find(room.loaded);
        ASSERT_NE(next, std::string::npos) << log;
        EXPECT_LT(complete, next);
        // The scoreboard stood between the two: its numbers were shown.
        const size_t shown = log.find("SCORE=", complete);
        EXPECT_EQ(shown != std::string::npos && shown < next, room.worldEnds) << log;
    } else {
        EXPECT_EQ(log.find("Loading Level", complete), std::string::npos) << log;
        EXPECT_NE(log.find("---- Exiting program", complete), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("Warping to beginning"), std::string::npos) << "the run died on the way\n" << log;
    EXPECT_EQ(log.find("Application notified message"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, SecondWorldRun,
    testing::Values(RoomRun{"DiningAOverTheStarDoorToItsExit", "EDiningA", {800, 1600, 2400, 3200, 3500},
                            "Loading Level EDiningB.lvl"},
                    RoomRun{"DiningAIntoTheStarDoor", "EDiningA", {800, 1600, 2400, 3200, 4000},
                            "Loading Level EDiningX.lvl"},
                    // The window closes soon after the dining room opens again.
                    RoomRun{"DiningXOverTheSpringBackToTheDiningRoom", "EDiningX", {1000}, "Loading Level EDiningA.lvl",
                            6000},
                    RoomRun{"DiningBToItsExitTheScoreboardAndTheHold", "EDiningB", {800, 1750, 5000, 5800, 6600, 7400},
                            "Loading Level eicea.lvl", 16000, true}),
    [](const testing::TestParamInfo<RoomRun>& info) { return std::string(info.param.name); });

}  // namespace
