// Scripted runs through the workshop rooms. In the workshop Pim stands on a
// plank that carries him over a pit of spikes to the door; a crate on a
// pillar stands in the plank's way, and only his anvil, thrown early, breaks
// it: without the throw he is carried onto the crate and stays there. In the
// springboard room Lummo drops onto a springboard that throws him up to a
// door far above any jump of his own; in the balloon room he takes hold of
// a balloon's string and is carried up to such a door, and in the swing
// room he catches a swing's seat in mid-air and swings out to the door. Two
// rooms are traps: jaws that bite him where he stands, and a piston that
// crushes down onto his head until his energy is gone. In the engine room a
// switch on a timer turns on a lifting beam over Lummo's head, which draws
// him up into the door high above, also when he walks away first and comes
// back under it; in the balloon works a
// factory at his feet lets go of a balloon that carries him there. In the
// galley a lantern flickers and the stove crackles beside him, and a
// trapdoor a step away gives way under him and drops him to the door below.
#include "tests/e2e/game_run.h"
#include "tests/support/scoped_env.h"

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
        WorkshopRun{"ThePistonCrushesLummoStandingUnderIt", "EDiningT", "60000 quit\n", false, true},
        // The switch first turns the beam on after 420 ticks, and again every
        // 420. Lummo stands under it, or walks away first and comes back
        // under it, at whatever point of the switch's round he comes.
        WorkshopRun{"TheTimedBeamLiftsLummoUpToTheDoor", "EDiningS", "20000 quit\n", true},
        WorkshopRun{"TheBeamLiftsLummoBackFromTheLeftWall", "EDiningS",
                    "500 keydown Left\n1300 keyup Left\n1300 keydown Right\n1900 keyup Right\n30000 quit\n", true},
        WorkshopRun{"TheBeamLiftsLummoBackFromAShortWalk", "EDiningS",
                    "500 keydown Right\n2000 keyup Right\n2000 keydown Left\n3400 keyup Left\n30000 quit\n", true},
        WorkshopRun{"TheBeamLiftsLummoBackFromTheSwitch", "EDiningS",
                    "500 keydown Right\n4500 keyup Right\n4500 keydown Left\n8300 keyup Left\n30000 quit\n", true},
        WorkshopRun{"TheBeamLiftsLummoBackAfterAWait", "EDiningS",
                    "500 keydown Right\n2500 keyup Right\n5200 keydown Left\n7100 keyup Left\n30000 quit\n", true},
        WorkshopRun{"TheBeamLiftsLummoWhoRunsPastItToTheWallAndComesBack", "EDiningS",
                    "500 keydown Right\n3000 keyup Right\n3000 keydown Left Shift\n3000 keydown Left\n"
                    "5000 keyup Left\n5000 keyup Left Shift\n5100 keydown Right\n5700 keyup Right\n30000 quit\n",
                    true},
        WorkshopRun{"AFactoryBalloonCarriesLummoUpToTheDoor", "EDiningQ", "9000 quit\n", true},
        WorkshopRun{"TheTrapdoorGivesWayUnderLummoAndDropsHimToTheDoor", "EDiningR",
                    "1000 keydown Right\n2500 keyup Right\n9000 quit\n", true},
        WorkshopRun{"StandingStillLummoStaysInTheGalley", "EDiningR", "9000 quit\n", false}),
    [](const testing::TestParamInfo<WorkshopRun>& info) { return std::string(info.param.name); });

// Where the galley's lantern is seen on the screen while Lummo stands at
// the start, a little wider all round.
constexpr int kLanternLeft = 220, kLanternTop = 120, kLanternRight = 260, kLanternBottom = 156;

// Lummo stands in the galley between the stove and the lantern: the stove's
// crackle starts on a sound channel again and again, loud enough to hear,
// and the lantern's flame changes from frame to frame.
TEST(Galley, TheLanternFlickersAndTheStoveCracklesBesideLummo)
{
    const testing_support::ScopedEnv sounds("MIRTHWICK_LOG_SOUNDS", "1");
    testing_support::TempDir shots;
    constexpr int kShots = 8;
    std::string script;
    for (int i = 0; i < kShots; ++i)
        script += std::to_string(2000 + 100 * i) + " shot " + (shots / (std::to_string(i) + ".bmp")).string() + "\n";
    script += "5000 quit\n";
    const e2e::GameRun run = e2e::playLevel(std::filesystem::absolute("game"), "EDiningR", script);
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    ASSERT_NE(run.log.find(e2e::loadingLine("EDiningR")), std::string::npos) << run.log;
    // Level sound 33 is the stove's; every 71 ticks, so several times in
    // five seconds.
    EXPECT_GE(e2e::countOf(run.log, "plays level sound 33 at volume"), 3u) << run.log;
    EXPECT_EQ(run.log.find("quit reason 6"), std::string::npos) << "he left the galley\n" << run.log;

    std::vector<e2e::Shot> frames;
    for (int i = 0; i < kShots; ++i) {
        frames.emplace_back(shots / (std::to_string(i) + ".bmp"));
        ASSERT_TRUE(frames.back().valid()) << i;
    }
    // The lantern hangs to the right of Lummo's head; he stands still.
    int flickers = 0;
    for (int i = 1; i < kShots; ++i)
        flickers += e2e::differingIn(frames[i - 1], frames[i], kLanternLeft, kLanternTop, kLanternRight, kLanternBottom) > 0;
    EXPECT_GE(flickers, 3) << "the lantern's flame hardly changed";
}

}  // namespace
