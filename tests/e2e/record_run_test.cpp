// "-RECORD" as a player uses it: a level played with scripted keys writes
// its ".Q7M" file into the user folder when the level ends, and the file
// holds the input of every tick as the keys made it, each word marked as
// recorded. The game only writes such files; forge's reader reads it back.
#include "tests/e2e/game_run.h"
#include "tools/forge/writers/macro_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The input words of the recording: directions in the low byte (x +1 is
// 0x01), the action bits in the high one.
constexpr unsigned kRight = 0x0001, kMacro = 0x0100, kJump = 0x0800, kRun = 0x1000;
constexpr int kTicksPerSecond = 70;

// A run of ticks with the same input word.
struct Held {
    unsigned word;
    int ticks;
};

std::vector<Held> runsOf(const std::vector<u16>& words)
{
    std::vector<Held> runs;
    for (u16 word : words) {
        if (runs.empty() || runs.back().word != word)
            runs.push_back({word, 0});
        ++runs.back().ticks;
    }
    return runs;
}

TEST(RecordRun, TheMacroFileHoldsTheInputOfEveryTickAsTheKeysMadeIt)
{
    testing_support::TempDir user;
    // From the game loop's start: run right, jump once on the way, stop.
    const std::string script = "after ***gameloop started***\n"
                               "1000 keydown Left Shift\n1000 keydown Right\n"
                               "2000 keydown Left Ctrl\n2500 keyup Left Ctrl\n"
                               "3000 keyup Right\n3000 keyup Left Shift\n"
                               "4000 quit\n";
    const e2e::GameRun run =
        e2e::playLevel(fs::absolute("game"), "EBridgeA", script, {.arguments = {"-RECORD"}, .dataHome = user.path()});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_NE(run.log.find("Macro Recording ON"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Macro Saved OK"), std::string::npos) << run.log;

    const fs::path file = user / "mirthwick" / "EBRIDGEA.LVL.Q7M";
    ASSERT_TRUE(fs::exists(file)) << run.log;
    forge::MacroFile macro;
    ASSERT_EQ(forge::readMacroFile(testing_support::readFile(file), macro), "");
    EXPECT_EQ(macro.levelName, "EBRIDGEA.LVL");
    EXPECT_EQ(macro.mode, 0u);
    EXPECT_EQ(macro.startTags, std::vector<u32>{200}) << "Tobbo starts the deck";
    const std::string ended = "***gameloop ended after ";
    const size_t at = run.log.find(ended);
    ASSERT_NE(at, std::string::npos) << run.log;
    const size_t ticks = std::strtoul(run.log.c_str() + at + ended.size(), nullptr, 10);
    ASSERT_EQ(macro.entries.size(), ticks);

    // Entry t holds tick t's input; the loop's first tick is 1.
    const std::vector<u16> words(macro.entries.begin() + 1, macro.entries.end());
    for (size_t t = 0; t < words.size(); ++t)
        ASSERT_EQ(words[t] & kMacro, kMacro) << "tick " << t + 1;
    // The keys' changes, one second apart and half a second for the jump,
    // come out as runs of words that long, give or take a few ticks of the
    // level's start.
    std::vector<Held> runs = runsOf(words);
    ASSERT_EQ(runs.size(), 5u) << ::testing::PrintToString(words);
    const std::pair<unsigned, int> expected[] = {{kMacro, kTicksPerSecond},
                                                 {kMacro | kRun | kRight, kTicksPerSecond},
                                                 {kMacro | kRun | kRight | kJump, kTicksPerSecond / 2},
                                                 {kMacro | kRun | kRight, kTicksPerSecond / 2},
                                                 {kMacro, kTicksPerSecond}};
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(runs[i].word, expected[i].first);
        EXPECT_NEAR(runs[i].ticks, expected[i].second, 4);
    }
}

}  // namespace
