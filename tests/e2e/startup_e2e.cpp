// The real program, started twice in a temporary home: the first run writes
// its log and leaves the "System" settings, the second reads them back.
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using testing_support::readFile;

namespace {

int runGame(const testing_support::TempDir& home, const char* argument)
{
    std::filesystem::path data = home / "data" / "mirthwick";
    std::filesystem::create_directories(data);
    auto result = testing_support::runInChild([&] {
        setenv("HOME", home.path().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", home.path().c_str(), 1);
        // The game waits at its main menu: the player closes the window.
        testing_support::writeFile(home / "close.txt", "500 quit\n");
        setenv("MIRTHWICK_INPUT_SCRIPT", (home / "close.txt").c_str(), 1);
        setenv("MIRTHWICK_FAST", "1", 1);
        alarm(testing_support::kChildLimitSeconds);  // a game that does not end fails the test instead of hanging it
        std::filesystem::current_path(data);
        execl(MW_GAME_BINARY, MW_GAME_BINARY, argument, static_cast<char*>(nullptr));
        return 127;
    });
    EXPECT_EQ(result.signal, 0) << result.output;
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return result.exitCode;
}

}  // namespace

TEST(StartupE2E, TheSystemSettingsSurviveFromOneRunToTheNext)
{
    testing_support::TempDir home;
    const std::filesystem::path log = home / "data" / "mirthwick" / "x.log";
    const std::filesystem::path settings = home / "config" / "mirthwick" / "user.settings";

    ASSERT_EQ(runGame(home, "-log=x.log"), 0);
    std::string firstLog = readFile(log);
    std::string executable = std::filesystem::canonical(MW_GAME_BINARY).string();
    EXPECT_EQ(firstLog.rfind("LOG: ZANTH (Build 1.21W), Executable: " + executable +
                                 "\r\nLOG: Mirthwick version 1.13  \r\n\r\n",
                             0),
              0u)
        << firstLog;
    EXPECT_NE(firstLog.find("WIN: First time startup, using defaults\r\n"), std::string::npos);

    std::string stored = readFile(settings);
    // Free scale is the platform's alone (the game's configuration sets the
    // sound values anew each run), so what the settings file says must come back.
    const std::string freeScaleOff = "\"Free Scale\" binary 00 00 00 00\n";
    size_t at = stored.find(freeScaleOff);
    ASSERT_NE(at, std::string::npos) << stored;
    stored.replace(at, freeScaleOff.size(), "\"Free Scale\" binary 01 00 00 00\n");
    testing_support::writeFile(settings, stored);

    ASSERT_EQ(runGame(home, "-log=x.log"), 0);
    EXPECT_EQ(readFile(log).find("First time startup"), std::string::npos);
    EXPECT_NE(readFile(settings).find("\"Free Scale\" binary 01 00 00 00\n"), std::string::npos);
}
