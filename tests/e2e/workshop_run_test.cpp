// Scripted runs through the workshop rooms. In the workshop Pim stands on a
// plank that carries him over a pit of spikes to the door; a crate on a
// pillar stands in the plank's way, and only his anvil, thrown early, breaks
// it: without the throw he is carried onto the crate and stays there. In the
// springboard room Lummo drops onto a springboard that throws him up to a
// door far above any jump of his own; in the balloon room he takes hold of
// a balloon's string and is carried up to such a door, and in the swing
// room he catches a swing's seat in mid-air and swings out to the door. Two
// rooms are traps: jaws that bite him where he stands, and a piston that
// crushes down onto his head until his energy is gone.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

namespace {

struct WorkshopRun {
    const char* name;
    const char* level;
    const char* script;
    bool completes;  // the room's door is reached
    bool dies = false;  // a trap takes all his energy
};

class Workshop : public testing::TestWithParam<WorkshopRun> {};

TEST_P(Workshop, TheRoomsGadgetsDecideWhetherTheDoorIsReached)
{
    const WorkshopRun& room = GetParam();
    const e2e::GameRun run = e2e::playLevel(std::filesystem::absolute("game"), room.level, room.script);
    const std::string& log = run.log;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << log;
    ASSERT_NE(log.find(e2e::loadingLine(room.level)), std::string::npos) << log;
    if (room.completes) {
        const size_t complete = log.find("quit reason 6");
        ASSERT_NE(complete, std::string::npos) << log;
        EXPECT_NE(log.find("Loading Level EDiningB.lvl", complete), std::string::npos) << log;
    } else {
        EXPECT_EQ(log.find("quit reason 6"), std::string::npos) << log;
    }
    if (room.dies)
        EXPECT_NE(log.find("Warping to beginning"), std::string::npos) << "the trap did not kill\n" << log;
    else
        EXPECT_EQ(log.find("Warping to beginning"), std::string::npos) << "the run died on the way\n" << log;
    // Every gadget of the room was made and ran in the states it knows.
    EXPECT_EQ(log.find("Application notified message"), std::string::npos) << log;
    EXPECT_EQ(log.find("Invalid"), std::string::npos) << log;
    EXPECT_EQ(log.find("Cannot create"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Rooms, Workshop,
    testing::Values(
        WorkshopRun{"PimsAnvilBreaksTheCrateAndThePlankCarriesHimToTheDoor", "EDiningY",
                    "1000 keydown Space\n1100 keyup Space\n22000 quit\n", true},
        WorkshopRun{"WithoutTheThrowTheCrateStopsHim", "EDiningY", "22000 quit\n", false},
        WorkshopRun{"TheSpringboardThrowsLummoUpToTheDoor", "EDiningZ", "8000 quit\n", true},
        WorkshopRun{"TheBalloonCarriesLummoUpToTheDoor", "EDiningW", "9000 quit\n", true},
        WorkshopRun{"TheSwingCarriesLummoOutToTheDoor", "EDiningV", "9000 quit\n", true},
        WorkshopRun{"TheJawsBiteLummoWhoStandsOverThem", "EDiningU", "8000 quit\n", false, true},
        WorkshopRun{"ThePistonCrushesLummoStandingUnderIt", "EDiningT", "60000 quit\n", false, true}),
    [](const testing::TestParamInfo<WorkshopRun>& info) { return std::string(info.param.name); });

}  // namespace
