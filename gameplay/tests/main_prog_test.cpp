#include "gameplay/main_prog.h"

#include "engine/language.h"
#include "gameplay/display_hooks.h"
#include "gameplay/effect_bindings.h"
#include "gameplay/framework_services.h"
#include "gameplay/frontend_services.h"
#include "gameplay/level_session.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/sprite_queue_hooks.h"
#include "gameplay/tests/gameplay_testing.h"
#include "platform/log.h"
#include "platform/window.h"
#include "tools/forge/writers/language_file.h"

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using gameplay_testing::GameplayTest;
using testing_support::ChildResult;
using testing_support::readFile;
using testing_support::runInChild;

namespace {

// Every call of a service prints a line "@name", so that the parent sees
// their order in the child's output.
void trace(const std::string& what)
{
    std::printf("@%s\n", what.c_str());
    std::fflush(stdout);
}

class TracingSession final : public MultiplayerSession {
public:
    void Start() override { trace("Start"); }
    void ReceiveMessages() override { trace("ReceiveMessages"); }
    void Leave() override
    {
        trace("Leave");
        MultiplayerSession::Leave();
    }
};

// What the scripted front end does on its frames.
struct FrontEnd {
    bool done = false;
    int frames = 0;
    std::function<void(FrontEnd&)> frame;
};
FrontEnd frontEnd;

// The game's own hooks into the engine and the data managers, as the
// program fills them, and tracing stand-ins for the services of the
// framework, the front end and the session.
void installTracingServices()
{
    loaderHooks = ObjectTableLoaderHooks();
    displayHooks = GameDisplayHooks();
    spriteQueueHooks = GameSpriteQueueHooks();
    effectsHooks = GameEffectsHooks();
    effectsPlayer = LocalPlayerEffectsFields();
    soundChannelHooks = GameSoundChannelHooks();
    macroHooks = GameMacroHooks();
    gameDataHooks = LevelSessionDataHooks();
    GetMPlay()->Leave();  // a session an earlier test made in this process would stand in for ours
    multiplayerServices.MakeSession = []() -> MultiplayerSession* { return new TracingSession; };
    frameworkServices = {
        .AddSearchPath = [](const char* folder) { trace(std::string("AddSearchPath ") + folder); },
        .CreateResourceManager = [] { trace("CreateResourceManager"); },
        .SetResourcePixelFormat = [](i32 format) { trace("PixelFormat " + std::to_string(format)); },
        .DeleteResourceManager = [] { trace("DeleteResourceManager"); },
    };
    frontEndServices = {
        .StartGuiManager = [] { trace("StartGuiManager"); },
        .StopGuiManager = [] { trace("StopGuiManager"); },
        .GuiManagerExists = [] { return true; },
        .RunGuiFrame =
            [] {
                trace("RunGuiFrame");
                ++frontEnd.frames;
                frontEnd.frame(frontEnd);
            },
        .GuiDone = [] { return frontEnd.done; },
        .ShowMainMenu =
            [] {
                trace("ShowMainMenu");
                frontEnd.done = false;
            },
        .EnterMenuVideoMode =
            [] {
                trace("EnterMenuVideoMode");
                return true;
            },
        .LeaveMenuVideoMode = [] { trace("LeaveMenuVideoMode"); },
        .ShowGameMenu = [](i32) {},
        .ShowWaitScreen = [] {},
        .HideWaitScreen = [] {},
        .EnterScoreboard = [] {},
        .ShowEnding = [] {},
        .ShowFinalScoreboard = [](i32) {},
        .IsHighScoreScreen = [] { return false; },
    };
}

// The main menu's choices.
void newGame(FrontEnd& f)
{
    NumLocalPlayers = 1;
    CurrentPlayer = 1;
    f.done = true;
}
void quit(FrontEnd& f)
{
    QuitReason = QUIT_PROGRAM;
    f.done = true;
}

// Runs MainProg in a child with the command line and the front end's script.
ChildResult runMainProg(const std::string& commandLine, std::function<void(FrontEnd&)> frame)
{
    return runInChild([&] {
        gameplay_testing::setCommandLine(commandLine);
        if (!openHeadlessDisplay())
            return 10;
        installTracingServices();
        frontEnd.frame = frame;
        int result = MainProg();
        std::printf("@returned %d\n", result);
        return 0;
    });
}

std::vector<std::string> traced(const ChildResult& result)
{
    std::vector<std::string> calls;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 1 && line[0] == '@')
            calls.push_back(line.substr(1));
    return calls;
}

using Calls = std::vector<std::string>;

class MainProgTest : public GameplayTest {
protected:
    MainProgTest()
    {
        putProgramFile("bridge1.lvl");
        std::vector<std::string> strings;
        for (u32 i = 0; i < LanguageStringCount; ++i)
            strings.push_back("English " + std::to_string(i));
        putProgramFile("ENGLISH.Q7S", forge::writeLanguageFile(strings));
    }
    std::filesystem::path configFile = userFolder / "Mirthwick.cfg";
};

TEST_F(MainProgTest, FromStartUpThroughAGameAndOut)
{
    ChildResult result = runMainProg("bridge1", [](FrontEnd& f) {
        std::printf("language %d: %s\n", CurrentLanguage, LanguageStrings[113]);
        if (f.frames == 1) {
            Difficulty = DIFFICULTY_NETWORK;  // as a lobby game would set it
            newGame(f);
        } else {
            quit(f);
        }
    });
    // The game's level file is no level: the run ends as a failure.
    EXPECT_EQ(result.exitCode, kExitError) << result.output;
    EXPECT_EQ(traced(result), (Calls{
                                  "CreateResourceManager",
                                  "Start",
                                  "PixelFormat 3",
                                  "StartGuiManager",
                                  "EnterMenuVideoMode",
                                  "RunGuiFrame",
                                  "ReceiveMessages",
                                  "LeaveMenuVideoMode",
                                  // the game: its level file is no level, quit reason 4
                                  "StopGuiManager",
                                  "DeleteResourceManager",
                                  "Leave",
                              }))
        << result.output;
    EXPECT_NE(result.output.find("language 0: English 113\n"), std::string::npos) << result.output;

    std::string config = readFile(configFile);
    ASSERT_EQ(config.size(), 450u);
    EXPECT_EQ(config.substr(0, 4), "13  ");
    EXPECT_EQ(config[446], DIFFICULTY_MEDIUM);  // a network game's difficulty is never saved
}

TEST_F(MainProgTest, PlayersNamedOnTheCommandLineGoStraightToPlay)
{
    ChildResult result = runMainProg("-PLAYER 1 bridge1", quit);
    EXPECT_EQ(result.exitCode, kExitError) << result.output;
    // The game starts at once; its level file is no level, so it ends the program.
    EXPECT_EQ(traced(result), (Calls{
                                  "CreateResourceManager",
                                  "Start",
                                  "PixelFormat 3",
                                  "StartGuiManager",
                                  "StopGuiManager",
                                  "DeleteResourceManager",
                                  "Leave",
                              }))
        << result.output;
}

TEST_F(MainProgTest, AMissingLevelOrAClosedWindowEndsTheProgram)
{
    // The game cannot find its level: quit reason 4, no menu.
    ChildResult missing = runMainProg("-PLAYER 1 -HARD", quit);
    EXPECT_EQ(missing.exitCode, kExitError) << missing.output;
    Calls calls = traced(missing);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ShowMainMenu"), 0) << missing.output;
    EXPECT_EQ(calls.at(calls.size() - 3), "StopGuiManager");

    // The window is closed while the menus run.
    ChildResult closed = runMainProg("", [](FrontEnd&) { winQuitFlag = 1; });
    EXPECT_EQ(closed.exitCode, 0) << closed.output;
    EXPECT_EQ(traced(closed), (Calls{
                                  "CreateResourceManager",
                                  "Start",
                                  "PixelFormat 3",
                                  "StartGuiManager",
                                  "EnterMenuVideoMode",
                                  "RunGuiFrame",
                                  "ReceiveMessages",
                                  "StopGuiManager",
                                  "DeleteResourceManager",
                                  "Leave",
                              }))
        << closed.output;
    EXPECT_TRUE(std::filesystem::exists(configFile));
}

TEST_F(MainProgTest, ASecondInstanceReturnsAtOnceWhileTheFirstRuns)
{
    ChildResult first = runMainProg("", [](FrontEnd& f) {
        ChildResult second = runInChild([] { return MainProg() == -1 ? 0 : 1; });
        std::printf("@second %s\n", second.exitCode == 0 && second.output.empty() ? "returned -1" : "ran");
        quit(f);
    });
    EXPECT_EQ(first.exitCode, 0) << first.output;
    Calls calls = traced(first);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "second returned -1"), calls.end()) << first.output;

    // The lock went with the first process: the next one runs.
    ChildResult next = runMainProg("", quit);
    EXPECT_EQ(traced(next).back(), "Leave") << next.output;
}

}  // namespace
