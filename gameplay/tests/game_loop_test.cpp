// The game loop against a scripted tick clock: an object of the table records
// every tick it is run in, and the frame of each pass advances the clock by
// the next step of the script.
#include "gameplay/game_loop.h"

#include "engine/level_data.h"
#include "engine/rotated_sprite.h"
#include "gameplay/command_line.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/player.h"
#include "gameplay/tests/object_table_fixture.h"
#include "platform/tests/platform_testing.h"
#include "platform/window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace object_testing {
namespace {

struct TickRecord {
    u32 gameTick;
    u8 catchUp;
};

struct LoopScript {
    u32 now = 1000;
    std::vector<i32> steps;  // clock advance after each drawn frame
    size_t pass = 0;
    i32 frames = 0;
    std::vector<u8> volumes;
    std::vector<u32> waits;
    std::vector<TickRecord> ticks;
    // Called after each frame with the pass number; ends the loop by default
    // once the script has run out.
    void (*afterFrame)(size_t pass) = nullptr;
};
LoopScript Script;

class GameLoopTest : public ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        Script = {};
        gameLoopPlatform.ticks = [] { return Script.now; };
        gameLoopPlatform.waitForTick = [](u32 tick) {
            Script.waits.push_back(tick);
            Script.now = std::max(Script.now, tick);
        };
        gameLoopPlatform.beginFrame = [] { return true; };
        gameLoopPlatform.endFrame = [] {
            ++Script.frames;
            const size_t pass = Script.pass++;
            if (Script.afterFrame)
                Script.afterFrame(pass);
            if (pass < Script.steps.size())
                Script.now += static_cast<u32>(Script.steps[pass]);
            else if (!QuitReason)
                QuitReason = QUIT_PROGRAM;
        };
        gameLoopPlatform.setVolumes = [](u8 flags) { Script.volumes.push_back(flags); };
        InitLevelObjects();
        OnTick = [](i32) { Script.ticks.push_back({GameTicks, CatchUpTick}); };
        create(10, 10);
        LocalPlayer.m_presence = 0;
        LocalPlayer.m_playerNumber = 0;
        GamePaused = 0;
        winAppState = 0;
        WaterLine = kNoWater;
    }

    void TearDown() override
    {
        ResetGameLoopPlatform();
        QuitReason = 0;
        GamePaused = 0;
        GetMPlay()->Leave();  // the next test makes its own session
        ObjectTableTest::TearDown();
    }

    // The catch-up flags of the ticks run in each pass after the first.
    std::vector<u8> catchUpFlags()
    {
        std::vector<u8> flags;
        for (const TickRecord& tick : Script.ticks)
            flags.push_back(tick.catchUp);
        return flags;
    }
};

TEST_F(GameLoopTest, TicksRunInBatchesAndAPassWithoutTicksDrawsNothing)
{
    Script.steps = {3, 0, 35};
    GameLoop();
    // The first pass runs one tick, the next three, then none: that pass
    // draws nothing and waits for the next tick, which the pass after it
    // runs alone; then 35.
    ASSERT_EQ(Script.ticks.size(), 1u + 3u + 1u + 35u);
    EXPECT_EQ(GameTicks, 40u);
    EXPECT_EQ(Script.frames, 4);
    std::vector<u8> expected = {0, 1, 1, 0, 0};
    expected.insert(expected.end(), 34, 1);
    expected.push_back(0);
    EXPECT_EQ(catchUpFlags(), expected);
    for (size_t i = 0; i < Script.ticks.size(); ++i)
        EXPECT_EQ(Script.ticks[i].gameTick, i + 1);
    EXPECT_EQ(Script.waits, std::vector<u32>{1004});
}

TEST_F(GameLoopTest, AGapOfMoreThan35TicksIsLoggedAndRunAsOne)
{
    Script.steps = {36};
    LogCapture log;
    GameLoop();
    EXPECT_EQ(Script.ticks.size(), 2u);
    EXPECT_EQ(catchUpFlags(), (std::vector<u8>{0, 0}));
    const std::string text = log.text();
    EXPECT_NE(text.find("Timer SYNC: AIFrames 36 RenderFrame 1036"), std::string::npos);
    EXPECT_NE(text.find("***gameloop started***"), std::string::npos);
    EXPECT_NE(text.find("***gameloop ended after 2 gameticks"), std::string::npos);
    EXPECT_NE(text.find("quit reason 4"), std::string::npos);
}

TEST_F(GameLoopTest, APendingQuitReasonKeepsTheLoopRunningUntilItsBitIsRemoved)
{
    Script.steps = {1, 1, 1, 1, 1, 1};
    Script.afterFrame = [](size_t pass) {
        if (pass == 0)
            QuitReason = QUIT_LEVEL_COMPLETE | QUIT_PENDING;
        if (pass == 3)
            QuitReason = QUIT_LEVEL_COMPLETE;
    };
    GameLoop();
    // The plain reason set after the fourth frame ends the loop there.
    EXPECT_EQ(Script.frames, 4);
    EXPECT_EQ(QuitReason, QUIT_LEVEL_COMPLETE);
    EXPECT_EQ(GameTicks, 4u);
}

TEST_F(GameLoopTest, AQuitReasonSetDuringATickEndsTheLoopAfterThatPassIsDrawn)
{
    Script.steps = {5, 5};
    OnTick = [](i32) {
        Script.ticks.push_back({GameTicks, CatchUpTick});
        if (GameTicks == 3)
            QuitReason = QUIT_TO_MENU;
    };
    GameLoop();
    // The batch of the second pass runs to its end; its frame is drawn.
    EXPECT_EQ(GameTicks, 6u);
    EXPECT_EQ(Script.frames, 2);
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
}

TEST_F(GameLoopTest, WhilePausedNoTickRunsTheFramesGoOnAndTheSoundFadesOnceEachWay)
{
    Script.steps = {2, 2, 2, 2, 2};
    Script.afterFrame = [](size_t pass) {
        if (pass == 0)
            GamePaused = 1;
        if (pass == 3)
            GamePaused = 0;
    };
    GameLoop();
    // One tick before the pause, passes 1 to 3 paused, then 2 + 2.
    EXPECT_EQ(GameTicks, 1u + 4u);
    EXPECT_EQ(Script.frames, 6);
    EXPECT_EQ(Script.volumes, (std::vector<u8>{2, 1}));
}

// An inactive window holds the game, but not a network level: the others
// play on, and the copy without the focus goes on moving and drawing them.
// The menu's pause holds either.
TEST_F(GameLoopTest, AnInactiveWindowRunsNoTicksButKeepsDrawingExceptInANetworkLevel)
{
    struct Case {
        u32 inSession;
        u8 appState;
        u32 ticks;
    } cases[] = {{0, 1, 1 + 4}, {1, 1, 1 + 4 + 4}, {1, 4, 1 + 4}, {1, 5, 1 + 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inSession << " " << int{c.appState});
        Script = {};
        Script.steps = {4, 4};
        static u8 appState;
        appState = c.appState;
        Script.afterFrame = [](size_t pass) { winAppState = pass == 0 ? appState : 0; };
        GetMPlay()->m_inSession = c.inSession;
        GameLoop();
        EXPECT_EQ(GameTicks, c.ticks);
        EXPECT_EQ(Script.frames, 3);
        EXPECT_EQ(Script.volumes, (std::vector<u8>{2, 1})) << "the sound fades while the window is away";
    }
    GetMPlay()->m_inSession = 0;
    winAppState = 0;
}

TEST_F(GameLoopTest, GameOverStopsTheTickBeforeTheObjects)
{
    Script.steps = {1, 1};
    Script.afterFrame = [](size_t pass) {
        if (pass == 0)
            QuitReason = QUIT_GAME_OVER | QUIT_PENDING;
        if (pass == 1)
            QuitReason = QUIT_GAME_OVER;
    };
    GameLoop();
    EXPECT_EQ(GameTicks, 2u);
    EXPECT_EQ(Script.ticks.size(), 2u);  // the pending reason still lets objects run

    Script = {};
    Script.steps = {1};
    OnTick = [](i32) { Script.ticks.push_back({GameTicks, CatchUpTick}); };
    CatchUpTick = 0;
    QuitReason = QUIT_GAME_OVER;
    GameTick();
    EXPECT_TRUE(Script.ticks.empty());
}

TEST_F(GameLoopTest, TheLevelExitCounterCountsUpEachTickOnceStarted)
{
    QuitReason = 0;
    LevelExitCounter = 0;
    GameTick();
    EXPECT_EQ(LevelExitCounter, 0);
    LevelExitCounter = 1;
    GameTick();
    GameTick();
    EXPECT_EQ(LevelExitCounter, 3);
    LevelExitCounter = 0;
}

TEST_F(GameLoopTest, TheWaterLineMovesAPixelATickAtMost)
{
    WaterLineRest = 100 << 16;
    WaterLine = 90 << 16;
    QuitReason = 0;
    GameTicks = 0;  // the sine's entry 0 is 0: the target is the rest
    for (i32 tick = 1; tick <= 12; ++tick) {
        const i32 before = WaterLine;
        GameTick();
        EXPECT_LE(std::abs(WaterLine - before), 0x10000);
    }
    EXPECT_EQ(WaterLine, (100 << 16) - 0x10000);  // within a pixel of the target it rests
    WaterLine = kNoWater;
    GameTick();
    EXPECT_EQ(WaterLine, kNoWater);
}

TEST_F(GameLoopTest, TheHotSeatPlayerIsAnnouncedOncePerTurn)
{
    NumLocalPlayers = 2;
    CurrentPlayer = 2;
    Script.steps = {1, 1};
    Script.afterFrame = [](size_t pass) {
        if (pass == 1)
            LocalPlayer.m_messages[1].id = 0;  // the message has been shown
    };
    GameLoop();
    EXPECT_EQ(LocalPlayer.m_messages[1].id, 0u);  // not announced again
    NumLocalPlayers = 0;
    CurrentPlayer = 0;
    LocalPlayer.m_messages[1] = {};

    NumLocalPlayers = 2;
    CurrentPlayer = 1;
    GameLoop();
    EXPECT_EQ(LocalPlayer.m_messages[1].id, 6u);
    EXPECT_EQ(LocalPlayer.m_messages[1].timer, -350);
    EXPECT_STREQ(LocalPlayer.m_messages[1].text, "Player One Starting");
    NumLocalPlayers = 0;
    CurrentPlayer = 0;
    LocalPlayer.m_messages[1] = {};
}

}  // namespace
}  // namespace object_testing

namespace object_testing {
namespace {

struct EngineNetCalls {
    int server = 0, client = 0, steps = 0;
};
EngineNetCalls NetCalls;

// The engine's own network runs only while its mode word is above 0: the
// server or else the client after each pass, its step each tick.
TEST_F(GameLoopTest, TheEngineNetworkRunsOnlyInItsMode)
{
    testing_support::ScopedOverride keep(multiplayerServices, NetGameMode, IsNetServer, IsNetClient);
    multiplayerServices.ServerDo = [] { ++NetCalls.server; };
    multiplayerServices.ClientDo = [] { ++NetCalls.client; };
    multiplayerServices.NetStep = [] { ++NetCalls.steps; };
    struct Case {
        i32 mode, server, client;
        int serverPasses, clientPasses, steps;
    } cases[] = {
        {0, 0, 1, 0, 0, 0},
        {0, 1, 1, 0, 0, 0},
        {1, 1, 1, 4, 0, 5},
        {2, 0, 1, 0, 4, 5},
        {1, 0, 0, 0, 0, 5},
    };
    for (const Case& c : cases) {
        NetCalls = {};
        Script = {};
        // Passes of 1 and 3 ticks, one of none that waits for the next
        // tick (and still runs the network), then one of 1.
        Script.steps = {3, 0};
        NetGameMode = c.mode;
        IsNetServer = c.server;
        IsNetClient = c.client;
        GameLoop();
        EXPECT_EQ(NetCalls.server, c.serverPasses) << c.mode << c.server << c.client;
        EXPECT_EQ(NetCalls.client, c.clientPasses) << c.mode << c.server << c.client;
        EXPECT_EQ(NetCalls.steps, c.steps) << c.mode << c.server << c.client;
    }
}

}  // namespace
}  // namespace object_testing
