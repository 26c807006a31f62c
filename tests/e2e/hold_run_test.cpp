// A scripted run through the Iceberg's hold. Pim jumps onto the step,
// drops onto the guard that walked off it (a stomp: its score shows), hops
// the crate, passes under the guard turning at the ends of its ledge,
// throws his anvil at the guard that stands in his way (its score shows
// too), strikes the guard that stands in the tunnel, presses up at the
// lever that opens the first door and at the three levers that open the
// gate's door, takes the checkpoint flag and walks into the sea. He comes
// back at the flag, jumps the gap and leaves by the exit, which leads on to
// the poop deck.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

struct Step {
    int at;  // ms
    const char* what;
};

// The run; `withLever` false leaves the first lever alone.
std::string holdScript(const std::filesystem::path& shots, bool withLever)
{
    const Step steps[] = {
        {600, "shot start.bmp"},
        {710, "keydown Right"},
        {2610, "keydown Left Ctrl"},  // onto the step; walking off it lands on the guard
        {2910, "keyup Left Ctrl"},
        {5610, "keydown Left Ctrl"},  // over the crate
        {5910, "keyup Left Ctrl"},
        {8700, "keydown Space"},  // the anvil, at the guard ahead
        {8800, "keyup Space"},
        {9800, "shot stomped.bmp"},
        {11800, "shot thrown.bmp"},
        {12530, "keydown Space"},  // the guard in the tunnel
        {12630, "keyup Space"},
        {14500, "keydown Up"},  // the lever of the first door
        {14600, "keyup Up"},
        {16330, "keydown Up"},  // the gate's three levers
        {16430, "keyup Up"},
        {17240, "keydown Up"},
        {17340, "keyup Up"},
        {18160, "keydown Up"},
        {18260, "keyup Up"},
        {21000, "keyup Right"},  // past the flag, into the sea
        {29700, "keydown Right"},  // back at the flag
        {30450, "keydown Left Ctrl"},  // over the gap
        {30750, "keyup Left Ctrl"},
        {36500, "quit"},
    };
    std::string script;
    for (const Step& step : steps) {
        std::string what = step.what;
        if (!withLever && step.at == 14500)
            continue;
        if (what.rfind("shot ", 0) == 0)
            what = "shot " + (shots / what.substr(5)).string();
        script += std::to_string(step.at + 34) + " " + what + "\n";
    }
    return script;
}

TEST(HoldRun, GuardsAreBeatenLeversOpenTheDoorsAndTheFlagBringsThePlayerBack)
{
    testing_support::TempDir shots;
    const e2e::GameRun run = e2e::playLevel(std::filesystem::absolute("game"), "EIceA", holdScript(shots.path(), true));
    const std::string& log = run.log;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << log;

    // One death, in the sea, and the game comes back where the flag stands:
    // from there the rest of the script reaches the exit.
    const size_t death = log.find("Warping to beginning");
    ASSERT_NE(death, std::string::npos) << log;
    EXPECT_EQ(log.find("Warping to beginning", death + 1), std::string::npos) << log;
    const size_t restored = log.find("RESTORING", death);
    ASSERT_NE(restored, std::string::npos) << log;
    const size_t complete = log.find("quit reason 6", restored);
    ASSERT_NE(complete, std::string::npos) << "the exit was not reached\n" << log;
    EXPECT_NE(log.find("Loading Level EIceC.lvl", complete), std::string::npos) << log;
    EXPECT_EQ(log.find("Application notified message"), std::string::npos) << log;

    // Nothing scores but the guards: the stomped one, then the one the anvil
    // struck. The shots are taken while no message runs over the score.
    const e2e::Shot start(shots / "start.bmp"), stomped(shots / "stomped.bmp"), thrown(shots / "thrown.bmp");
    ASSERT_TRUE(start.valid() && stomped.valid() && thrown.valid());
    EXPECT_GT(e2e::scoreChanges(start, stomped), 10);
    EXPECT_GT(e2e::scoreChanges(stomped, thrown), 10);
}

TEST(HoldRun, WithoutTheLeverTheDoorStaysShut)
{
    testing_support::TempDir shots;
    const e2e::GameRun run = e2e::playLevel(std::filesystem::absolute("game"), "EIceA", holdScript(shots.path(), false));
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_EQ(run.log.find("quit reason 6"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Warping to beginning"), std::string::npos) << run.log;
}

}  // namespace
