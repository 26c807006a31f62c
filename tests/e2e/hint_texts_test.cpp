// The sample world's hints as a player meets them: each fits the view it is
// shown in, also the quarter of the screen of a game for four.
#include "tests/e2e/game_run.h"
#include "tests/e2e/x_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kDoesNotFit = "does not fit its view";

// The levels whose signs or pickups show a message.
const char* const kLevelsWithHints[] = {"EBridgeA", "EBridgeB", "EDeckT",  "EDiningA", "EDiningB", "EDiningN",
                                        "EDiningX", "EIceA",    "EIceC",   "EIceZ",    "ESetsA",   "ESetsB",
                                        "ESetsC",   "ESetsD",   "ESpaceA", "ESpaceB"};

// Every level's hints are measured when it starts, against the view they are
// shown in: none is logged as too wide in a quarter of the screen.
TEST(HintTexts, EveryHintFitsTheViewOfAGameForFour)
{
    std::vector<std::future<e2e::GameRun>> runs;
    for (const char* level : kLevelsWithHints)
        runs.push_back(std::async(std::launch::async, [level] {
            return e2e::playLevel(fs::absolute("game"), level, "after ***gameloop started***\n500 quit\n",
                                  {.arguments = {"-PLAYER", "4"}});
        }));
    int played = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(kLevelsWithHints[i]);
        const e2e::GameRun run = runs[i].get();
        // Some rooms have starts for fewer players; those end at once.
        if (run.result.output.find("No Start positions found!") != std::string::npos)
            continue;
        ++played;
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        EXPECT_NE(run.log.find("***gameloop started***"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find(kDoesNotFit), std::string::npos) << run.log;
    }
    EXPECT_GE(played, 1);
}

}  // namespace
