// The game plays the sample world's first level headless from a script of
// keys: the level loads without a message, the loop runs, and the frame it
// draws shows more than one colour.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace {

TEST(PlaySampleLevel, TheFirstLevelPlaysAndDrawsUntilTheWindowCloses)
{
    testing_support::TempDir work;
    const std::filesystem::path shot = work / "frame.bmp";
    const e2e::GameRun run =
        e2e::playLevel(std::filesystem::absolute("game"), "EBridgeA",
                       "100 keydown Right\n1500 keydown Space\n1700 keyup Space\n3000 shot " + shot.string() +
                           "\n3500 quit\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_NE(run.log.find("***gameloop started***"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("***gameloop ended after"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("Application notified message"), std::string::npos) << run.log;
    // The window has the sample world's icon.
    EXPECT_EQ(run.log.find("No window icon"), std::string::npos) << run.log;

    const e2e::Shot frame(shot);
    ASSERT_TRUE(frame.valid());
    std::set<uint32_t> colours;
    for (int i = 0; i < e2e::Shot::kWidth * e2e::Shot::kHeight && colours.size() < 8; i += 97)
        colours.insert(frame.rgb(i % e2e::Shot::kWidth, i / e2e::Shot::kWidth));
    EXPECT_GE(colours.size(), 4u);
}

}  // namespace
