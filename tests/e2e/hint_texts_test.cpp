// The sample world's hints as a player meets them: each fits the view it is
// shown in, also the quarter of the screen of a game for four, and the first
// deck says what to do on its spring before the player steps onto it.
#include "tests/e2e/game_run.h"
#include "tests/e2e/x_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <regex>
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

// On the first deck the sign that stands before the first spring says to
// jump, in each of the three difficulties' levels.
TEST(HintTexts, TheFirstDecksSpringHasAHintToJumpBeforeIt)
{
    for (const char* level : {"EBridgeA", "MBridgeA", "HBridgeA"}) {
        SCOPED_TRACE(level);
        // The dump with its lines joined, one record after the other.
        const std::string dump = std::regex_replace(
            e2e::output(std::string(MW_FORGE_BINARY) + " dump " + (fs::absolute("game") / level).string() + ".lvl"),
            std::regex("\n *"), "");
        const std::regex event(R"re(\{"x": (\d+), ?"y": (\d+),[^{}]*"base": "Events\\\\(Sign|Spring)", ?"kind": \d+, ?"properties": \[([^\]]*)\]\})re");
        int springX = -1, springY = -1;
        struct Sign {
            int x, y, message;
        };
        std::vector<Sign> signs;
        for (auto it = std::sregex_iterator(dump.begin(), dump.end(), event); it != std::sregex_iterator(); ++it) {
            const int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]);
            if ((*it)[3] == "Spring") {
                if (springX < 0 || x < springX)
                    springX = x, springY = y;
            } else {
                std::smatch n;
                const std::string properties = (*it)[4];
                if (std::regex_search(properties, n, std::regex(R"("key": 222, ?"type": 0, ?"value": (\d+))")))
                    signs.push_back({x, y, std::stoi(n[1])});
            }
        }
        ASSERT_GE(springX, 0) << dump.substr(0, 2000);
        // The nearest sign on the spring's row, left of it and a few steps away.
        const Sign* before = nullptr;
        for (const Sign& sign : signs)
            if (sign.y == springY && sign.x < springX && (!before || sign.x > before->x))
                before = &sign;
        ASSERT_NE(before, nullptr);
        EXPECT_LE(springX - before->x, 4);
        // The level's messages, in order: the sign's is its number.
        const size_t messages = dump.find("\"messages\": [");
        ASSERT_NE(messages, std::string::npos);
        const std::string list = dump.substr(messages, dump.find(']', messages) - messages);
        const std::regex quoted(R"re("((?:[^"\\]|\\.)*)")re");
        std::vector<std::string> texts;
        for (auto it = std::sregex_iterator(list.begin(), list.end(), quoted); it != std::sregex_iterator(); ++it)
            texts.push_back((*it)[1]);
        ASSERT_GT(texts.size(), size_t(before->message) + 1) << list;  // "messages" itself comes first
        EXPECT_NE(texts[before->message + 1].find("jump"), std::string::npos) << texts[before->message + 1];
    }
}

}  // namespace
