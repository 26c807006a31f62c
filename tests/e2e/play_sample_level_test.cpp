// The game plays the sample world's first level headless from a script of
// keys: the level loads without a message, the loop runs, and the frame it
// draws shows more than one colour.
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

using testing_support::ChildResult;
using testing_support::readFile;
using testing_support::runInChild;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

TEST(PlaySampleLevel, TheFirstLevelPlaysAndDrawsUntilTheWindowCloses)
{
    TempDir data, config, runtime, work;
    const std::filesystem::path game = std::filesystem::absolute("game");
    const std::filesystem::path shot = work / "frame.bmp";
    writeFile(work / "walk.txt", "100 keydown Right\n1500 keydown Space\n1700 keyup Space\n3000 shot " + shot.string() +
                                     "\n3500 quit\n");
    ChildResult result = runInChild([&] {
        setenv("MIRTHWICK_HOME", game.c_str(), 1);
        setenv("XDG_DATA_HOME", data.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("MIRTHWICK_INPUT_SCRIPT", (work / "walk.txt").c_str(), 1);
        setenv("MIRTHWICK_FAST", "1", 1);
        alarm(120);
        const char* argv[] = {MW_GAME_BINARY, "-windowed", "EBridgeA", nullptr};
        execv(MW_GAME_BINARY, const_cast<char**>(argv));
        return 127;
    });
    const std::string log = readFile(data / "mirthwick" / "Mirthwick.log");
    ASSERT_EQ(result.exitCode, 0) << result.output << log;
    EXPECT_NE(log.find("***gameloop started***"), std::string::npos) << log;
    EXPECT_NE(log.find("***gameloop ended after"), std::string::npos) << log;
    EXPECT_EQ(log.find("Application notified message"), std::string::npos) << log;

    const std::string frame = readFile(shot);
    ASSERT_EQ(frame.size(), 54u + 640u * 480u * 3u);
    std::set<uint32_t> colours;
    for (size_t i = 54; i + 2 < frame.size() && colours.size() < 8; i += 3 * 97)
        colours.insert(uint32_t(uint8_t(frame[i])) | uint32_t(uint8_t(frame[i + 1])) << 8 |
                       uint32_t(uint8_t(frame[i + 2])) << 16);
    EXPECT_GE(colours.size(), 4u);
}

}  // namespace
