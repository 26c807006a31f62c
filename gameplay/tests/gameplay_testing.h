// Helpers of the gameplay tests: folders of our own, the application record,
// the command line, and the start values of what the tests change.
#pragma once

#include "gameplay/command_line.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/tests/platform_testing.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace gameplay_testing {

// The record's version gives the configuration its tag "13  ".
inline void useTestAppInfo()
{
    static AppInfo info;
    info = {};
    info.name = "Mirthwick";
    info.version = "1.13  ";
    info.title = "Jubilorum";
    info.company = "Dunmorrow Interactive";
    info.registryVersion = "1.0.0";
    info.severalInstances = 1;
    platformHooks.appInfo = &info;
}

// Makes winCommandLine a writable copy of text.
inline void setCommandLine(const std::string& text)
{
    // The platform frees the command line at shut-down, so it comes from the
    // same system memory that start-up takes it from.
    winFreeRaw(winCommandLine);
    auto* buffer = static_cast<char*>(winAllocRaw(static_cast<u32>(text.size() + 2)));
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    winCommandLine = buffer;
}


inline void resetGameState()
{
    IntroEnabled = 1;
    TripleBuffering = 1;
    TileCacheLimit = TILE_CACHE_DEFAULT;
    MacroRecording = 0;
    IsNetServer = 0;
    CommandLineLevel[0] = '\0';
    NumLocalPlayers = 0;
    CurrentPlayer = 0;
    PlayerCount = 1;
    ViewportCount = 1;
    Difficulty = DIFFICULTY_MEDIUM;
    EventFilterLevel = 0;
    QuitReason = QUIT_PLAYING;
    CurrentLevelName[0] = '\0';
    GameTicks = 0;
    GamePaused = 0;
    HotSeatChange = 0;
    LoadSlot = 0;
    sndEnabled = 1;
    sndMusicOn = 1;
    sndEffectsOn = 1;
}

// A program folder, a user folder, a settings folder and a folder for the
// single-instance locks, all our own; the application record; start values.
class GameplayTest : public ::testing::Test {
protected:
    testing_support::ScopedOverride<PlatformHooks> keepPlatform{platformHooks};
    testing_support::TempDir program;
    testing_support::TempDir data;
    testing_support::TempDir config;
    testing_support::TempDir runtime;
    testing_support::ScopedEnv homeEnv{"MIRTHWICK_HOME", program.path().string()};
    testing_support::ScopedEnv dataEnv{"XDG_DATA_HOME", data.path().string()};
    testing_support::ScopedEnv configEnv{"XDG_CONFIG_HOME", config.path().string()};
    testing_support::ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.path().string()};
    std::filesystem::path userFolder = data / "mirthwick";

    GameplayTest()
    {
        useTestAppInfo();
        resetGameState();
        setCommandLine("");
    }

    void TearDown() override
    {
        winFreeRaw(winCommandLine);
        winCommandLine = nullptr;
        resetGameState();
    }

    // Puts a file into the program folder.
    void putProgramFile(const std::string& name, const std::string& bytes = "data")
    {
        std::filesystem::create_directories((program / name).parent_path());
        testing_support::writeFile(program / name, bytes);
    }
};

}  // namespace gameplay_testing
