// Scripted runs through the scoreboard that ends a world and the replay
// screen behind it. Tobbo runs through the last dining room (as in the
// second world's run) and leaves it by its exit: the scoreboard counts his
// score up on spinning digits, shows his lives and the world's posters,
// oskars and film cans, and lights up; Continue starts the Iceberg, Replay
// lists the played world, whose button plays it again.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Through the last dining room to its exit, which is reached by 9.5 s.
std::string throughTheLastDiningRoom()
{
    std::string script = "500 keydown Left Shift\n500 keydown Right\n";
    for (int at : {800, 1750, 5000, 5800, 6600, 7400})
        script += std::to_string(at) + " keydown Left Ctrl\n" + std::to_string(at + 300) + " keyup Left Ctrl\n";
    return script;
}

struct Step {
    int at;  // ms
    std::string what;
};

std::string withSteps(std::string script, const std::vector<Step>& steps, const std::filesystem::path& shots)
{
    for (const Step& step : steps) {
        std::string what = step.what;
        if (what.rfind("shot ", 0) == 0)
            what = "shot " + (shots / what.substr(5)).string();
        script += std::to_string(step.at) + " " + what + "\n";
    }
    return script;
}

// A left click at (x, y) from `at` on.
std::vector<Step> clickAt(int at, int x, int y)
{
    return {{at, "mouse " + std::to_string(x) + " " + std::to_string(y)},
            {at + 100, "button 1 down"},
            {at + 200, "button 1 up"}};
}

struct Area {
    int left, top, right, bottom;
};
// Where the scoreboard of one player shows its numbers, and its buttons.
constexpr Area kScorePlaces{149, 165, 429, 205}, kItemPlaces{257, 240, 463, 380}, kContinue{491, 29, 600, 47},
    kReplay{41, 29, 110, 47};

int differing(const e2e::Shot& a, const e2e::Shot& b, const Area& area)
{
    return e2e::differingIn(a, b, area.left, area.top, area.right, area.bottom);
}

bool numbersAlike(const e2e::Shot& a, const e2e::Shot& b)
{
    return differing(a, b, kScorePlaces) == 0 && differing(a, b, kItemPlaces) == 0;
}

// The run that lets the count-up finish by itself, points at Continue and
// presses it with Enter. Run once, for every test that looks at it.
struct CountedUp {
    e2e::GameRun run;
    e2e::Shot spinning{""}, turned{""}, settling{""}, done{""}, hovered{""};
};

const CountedUp& countedUp()
{
    static const CountedUp result = [] {
        testing_support::TempDir shots;
        std::vector<Step> steps = {
            {10000, "shot spinning.bmp"}, {10200, "shot turned.bmp"}, {11000, "shot settling.bmp"},
            {14500, "shot done.bmp"},     {15000, "mouse 520 37"},    {15300, "shot hovered.bmp"},
            {16000, "keydown Return"},    {16100, "keyup Return"},    {18000, "quit"},
        };
        CountedUp counted;
        counted.run = e2e::playLevel(std::filesystem::absolute("game"), "EDiningB",
                                     withSteps(throughTheLastDiningRoom(), steps, shots.path()),
                                     {.arguments = {"-EASY"}});
        counted.spinning = e2e::Shot(shots / "spinning.bmp");
        counted.turned = e2e::Shot(shots / "turned.bmp");
        counted.settling = e2e::Shot(shots / "settling.bmp");
        counted.done = e2e::Shot(shots / "done.bmp");
        counted.hovered = e2e::Shot(shots / "hovered.bmp");
        return counted;
    }();
    return result;
}

TEST(ScoreboardRun, TheScoreCountsUpOnSpinningDigitsAndContinueStartsTheNextWorld)
{
    const CountedUp& counted = countedUp();
    const std::string& log = counted.run.log;
    ASSERT_EQ(counted.run.result.exitCode, 0) << counted.run.result.output << log;
    const size_t complete = log.find("quit reason 6");
    ASSERT_NE(complete, std::string::npos) << log;
    EXPECT_NE(log.find("scoreboardp1.res", complete), std::string::npos) << log;
    const size_t next = log.find("Loading Level eicea.lvl", complete);
    EXPECT_NE(next, std::string::npos) << log;
    // Nothing skipped the count-up: the numbers were never shown at once.
    EXPECT_EQ(log.find("SCORE="), std::string::npos) << log;
    EXPECT_EQ(log.find("Application notified message"), std::string::npos) << log;

    ASSERT_TRUE(counted.spinning.valid() && counted.turned.valid() && counted.settling.valid() &&
                counted.done.valid() && counted.hovered.valid());
    // The digits spin, then settle one place after another.
    EXPECT_GT(differing(counted.spinning, counted.turned, kScorePlaces), 100);
    EXPECT_GT(differing(counted.turned, counted.settling, kScorePlaces), 100);
    EXPECT_GT(differing(counted.settling, counted.done, kScorePlaces), 100);
    EXPECT_GT(differing(counted.settling, counted.done, kItemPlaces), 100);
    // At the end Continue and, for one player, Replay show; the pointer
    // over Continue lights it.
    EXPECT_GT(differing(counted.settling, counted.done, kContinue), 20);
    EXPECT_GT(differing(counted.settling, counted.done, kReplay), 20);
    EXPECT_GT(differing(counted.done, counted.hovered, kContinue), 20);
    EXPECT_TRUE(numbersAlike(counted.done, counted.hovered));
}

TEST(ScoreboardRun, ReplayListsThePlayedWorldComesBackWithTheNumbersStandingAndPlaysTheWorldAgain)
{
    testing_support::TempDir shots;
    std::vector<Step> steps = {
        {10500, "keydown Space"}, {10600, "keyup Space"},  // a key skips the count-up
        {11000, "shot skipped.bmp"},
    };
    for (const std::vector<Step>& more :
         {clickAt(11500, 60, 37), {{12500, "shot replay.bmp"}}, clickAt(13000, 575, 462),  // Replay, then DONE
          {{13500, "shot back.bmp"}, {13700, "shot later.bmp"}}, clickAt(14000, 60, 37),
          clickAt(15000, 70, 157), {{17000, "quit"}}})  // Replay, then the row of the dining rooms
        steps.insert(steps.end(), more.begin(), more.end());
    const e2e::GameRun run = e2e::playLevel(std::filesystem::absolute("game"), "EDiningB",
                                            withSteps(throughTheLastDiningRoom(), steps, shots.path()),
                                            {.arguments = {"-EASY"}});
    const std::string& log = run.log;
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << log;
    const size_t complete = log.find("quit reason 6");
    ASSERT_NE(complete, std::string::npos) << log;
    // The world is played again from its first room.
    const size_t again = log.find("Loading Level edininga.lvl", complete);
    EXPECT_NE(again, std::string::npos) << log;
    // Skipping and coming back from the replay screen both show the numbers.
    EXPECT_EQ(e2e::countOf(log, "SCORE=500"), 2u) << log;
    EXPECT_EQ(log.find("Application notified message"), std::string::npos) << log;

    const e2e::Shot skipped(shots / "skipped.bmp"), replay(shots / "replay.bmp"), back(shots / "back.bmp"),
        later(shots / "later.bmp");
    ASSERT_TRUE(skipped.valid() && replay.valid() && back.valid() && later.valid());
    EXPECT_GT(differing(skipped, replay, {0, 0, 640, 480}), 50000);
    // Back from the replay screen the numbers stand at once and stay.
    EXPECT_TRUE(numbersAlike(skipped, back));
    EXPECT_TRUE(numbersAlike(back, later));
    EXPECT_GT(differing(replay, back, kContinue), 20);
    // Skipping leaves the numbers that the full count-up ends with.
    const CountedUp& counted = countedUp();
    ASSERT_TRUE(counted.done.valid());
    EXPECT_TRUE(numbersAlike(skipped, counted.done));
}

}  // namespace
