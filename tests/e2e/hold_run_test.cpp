// A scripted run through the Iceberg's hold. Tobbo jumps onto the step,
// drops onto the guard that walked off it (a stomp: its score shows), hops
// the crate, passes under the guard turning at the ends of its ledge,
// strikes the guard that stands in the tunnel, presses up at the lever
// that opens the first door and at the three levers that open the gate's
// door, takes the checkpoint flag and walks into the sea. He comes back at
// the flag, jumps the gap and leaves by the exit, which ends the game.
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
        {710, "keydown Right"},
        {2400, "shot before.bmp"},
        {2610, "keydown Left Ctrl"},  // onto the step; walking off it lands on the guard
        {2910, "keyup Left Ctrl"},
        {5500, "shot after.bmp"},
        {5610, "keydown Left Ctrl"},  // over the crate
        {5910, "keyup Left Ctrl"},
        {10630, "keydown Space"},  // the guard in the tunnel
        {10730, "keyup Space"},
        {12600, "keydown Up"},  // the lever of the first door
        {12700, "keyup Up"},
        {14430, "keydown Up"},  // the gate's three levers
        {14530, "keyup Up"},
        {15340, "keydown Up"},
        {15440, "keyup Up"},
        {16260, "keydown Up"},
        {16360, "keyup Up"},
        {19100, "keyup Right"},  // past the flag, into the sea
        {27800, "keydown Right"},  // back at the flag
        {28550, "keydown Left Ctrl"},  // over the gap
        {28850, "keyup Left Ctrl"},
        {34400, "quit"},
    };
    std::string script;
    for (const Step& step : steps) {
        std::string what = step.what;
        if (!withLever && step.at == 12600)
            continue;
        if (what.rfind("shot ", 0) == 0)
            what = "shot " + (shots / what.substr(5)).string();
        script += std::to_string(step.at) + " " + what + "\n";
    }
    return script;
}

// Pixels that differ in the heads-up display's score, at the top right.
int scoreChanges(const e2e::Shot& a, const e2e::Shot& b)
{
    int count = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 560; x < e2e::Shot::kWidth; ++x)
            count += a.rgb(x, y) != b.rgb(x, y);
    return count;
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
    EXPECT_EQ(log.find("Loading Level", complete), std::string::npos) << log;
    EXPECT_NE(log.find("---- Exiting program", complete), std::string::npos) << log;
    EXPECT_EQ(log.find("Application notified message"), std::string::npos) << log;

    // Nothing scores before the stomp but the guard.
    const e2e::Shot before(shots / "before.bmp"), after(shots / "after.bmp");
    ASSERT_TRUE(before.valid() && after.valid());
    EXPECT_GT(scoreChanges(before, after), 10);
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
