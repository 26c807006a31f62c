// The in-game keys, with a stand-in front end and key presses made through
// the platform's keyboard hook.
#include "gameplay/game_keys.h"

#include "engine/display.h"
#include "engine/level_info.h"
#include "gameplay/config_file.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_loop.h"
#include "gameplay/hud.h"
#include "gameplay/input_bindings.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/player.h"
#include "gameplay/tests/object_table_fixture.h"
#include "host/win_defs.h"
#include "platform/input.h"
#include "platform/window.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace object_testing {
namespace {

struct FrontEndRecord {
    bool exists = true;
    std::vector<i32> modes;
    i32 frames = 0;
    i32 framesUntilDone = 3;
    i32 leftMenus = 0;
};
FrontEndRecord FrontEnd;
// The m_index of each object passed to TriggerSwitch, in call order.
std::vector<i32> Triggered;

// Does nothing when run; it only gives the AI name table a function to hold under the name
// AISwitch.
void noSwitch(i32) {}

class GameKeysTest : public ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        FrontEnd = {};
        // The hooks look at the global record on each call, so a test can change the front end's
        // answers after SetUp.
        frontEndServices.GuiManagerExists = [] { return FrontEnd.exists; };
        frontEndServices.ShowGameMenu = [](i32 mode) {
            FrontEnd.modes.push_back(mode);
            FrontEnd.frames = 0;
        };
        frontEndServices.RunGuiFrame = [] { ++FrontEnd.frames; };
        frontEndServices.GuiDone = [] { return FrontEnd.frames >= FrontEnd.framesUntilDone; };
        frontEndServices.LeaveMenuVideoMode = [] { ++FrontEnd.leftMenus; };
        Triggered.clear();
        objectServices.TriggerSwitch = [](GameObject* object) { Triggered.push_back(object->m_index); };
        flushKeys();
        // A fresh record: the one static record cannot be assigned.
        std::destroy_at(&LocalPlayer);
        std::construct_at(&LocalPlayer);
        LocalPlayer.m_playerNumber = 1;
        LocalPlayer.m_presence = 2;
        LocalPlayer.m_health = 5;
        TypedKeys = {};
        GamePaused = 0;
        PauseKeyLatch = 0;
        QuitReason = 0;
        PlayerCount = 1;
        CurrentPlayer = 0;
        // With both tables zeroed no key is bound to an action; a test that needs one binds it
        // itself.
        std::memset(ControlTable, 0, sizeof ControlTable);
        std::memset(ControlBindings, 0, sizeof ControlBindings);
    }

    void TearDown() override
    {
        flushKeys();
        GamePaused = 0;
        QuitReason = 0;
        winQuitFlag = 0;
        DebugOverlayLevel = 0;
        GetMPlay()->Leave();  // the next test makes its own session
        ObjectTableTest::TearDown();
    }

    // Empties the key table and then the queue of key events, so that a press left over from one
    // test is not read by the next.
    static void flushKeys()
    {
        winClearKeyTable();
        while (winGetKeyEvent())
            ;
    }

    // A press and a release, each read by one HandleGameKeys.
    static void tap(u32 key)
    {
        // The last argument carries the flags: 0 is a press, KF_UP a release. Two handler calls
        // per tap mean that a key acting on each call, not on each press, would show up as a
        // double action.
        winKeyboardHook(0, key, 0);
        HandleGameKeys(0);
        winKeyboardHook(0, key, KF_UP);
        HandleGameKeys(0);
    }

    static void type(const char* text)
    {
        // The key code of a letter is its capital's character code, so lower case is raised first:
        // 'k' and 'K' make the same key press. Digits and the space already equal their key codes.
        for (const char* c = text; *c; ++c)
            tap(*c >= 'a' && *c <= 'z' ? static_cast<u32>(*c - 'a' + 'A') : static_cast<u32>(*c));
    }

    // Puts the real front-end services back when the fixture is destroyed, which is after
    // TearDown.
    testing_support::ScopedOverride<FrontEndServices> keepFrontEnd{frontEndServices};
};

TEST_F(GameKeysTest, TheMenuKeysRunTheFrontEndUntilItIsDone)
{
    const struct {
        u32 key;
        i32 mode;
    } keys[] = {{VK_ESCAPE, GAME_MENU_MAIN}, {VK_F1, GAME_MENU_HELP}, {VK_F9, GAME_MENU_START_OVER}, {VK_F10, GAME_MENU_EXIT}};
    for (const auto& key : keys) {
        SCOPED_TRACE(key.key);
        FrontEnd.modes.clear();
        FrontEnd.leftMenus = 0;
        BackBufferClearCount = 0;
        // The whole menu runs inside the handler call for the press, so its frames are already
        // counted when tap returns.
        tap(key.key);
        EXPECT_EQ(FrontEnd.modes, std::vector<i32>{key.mode});
        // ShowGameMenu set the count to 0 and GuiDone ended the wait at framesUntilDone, which is
        // 3.
        EXPECT_EQ(FrontEnd.frames, 3);
        EXPECT_EQ(FrontEnd.leftMenus, 1);
        EXPECT_EQ(BackBufferClearCount, 4);
    }
    // Without a front end the keys do nothing; a closed window ends the wait.
    FrontEnd.exists = false;
    FrontEnd.modes.clear();
    tap(VK_ESCAPE);
    EXPECT_TRUE(FrontEnd.modes.empty());
    FrontEnd.exists = true;
    // Far more frames than would ever run, so GuiDone cannot end the wait and only winQuitFlag
    // can.
    FrontEnd.framesUntilDone = 1 << 30;
    FrontEnd.leftMenus = 0;
    winQuitFlag = 1;
    tap(VK_ESCAPE);
    // The menu was opened, which reset the count, but no frame ran. The menu's video mode is still
    // left once.
    EXPECT_EQ(FrontEnd.frames, 0);
    EXPECT_EQ(FrontEnd.leftMenus, 1);
}

// Back from the menus the level timer starts again, but a network level's
// race time runs on: the others' copies go on counting it.
TEST_F(GameKeysTest, TheLevelTimerRestartsAfterTheMenusOutsideANetworkLevel)
{
    for (const u32 inSession : {0u, 1u}) {
        SCOPED_TRACE(inSession);
        GetMPlay()->m_inSession = inSession;
        // Any value other than 0 serves here: 0 afterwards means the timer was restarted, 12345
        // that it was left alone.
        LevelTimerStart = 12345;
        tap(VK_ESCAPE);
        EXPECT_EQ(LevelTimerStart, inSession ? 12345u : 0u);
    }
    GetMPlay()->m_inSession = 0;
    LevelTimerStart = 0;
}

TEST_F(GameKeysTest, F8TogglesThePanelAndPauseTogglesOncePerPress)
{
    tap(VK_F8);
    EXPECT_EQ(LocalPlayer.m_hudShown, 1);
    tap(VK_F8);
    EXPECT_EQ(LocalPlayer.m_hudShown, 0);

    tap(VK_PAUSE);
    EXPECT_EQ(GamePaused, 1);
    // A further tick with no new key press must not toggle the pause again.
    HandleGameKeys(0);
    EXPECT_EQ(GamePaused, 1);
    tap(VK_PAUSE);
    EXPECT_EQ(GamePaused, 0);
}

TEST_F(GameKeysTest, NumberKeysChooseItemsThePlayerHolds)
{
    // The digit keys count from 1 and the items from 0, so '3' chooses item 2.
    LocalPlayer.m_itemCount[2] = 1;
    tap('3');
    EXPECT_EQ(LocalPlayer.m_selectedItem, 2);
    tap('5');  // none of item 4
    EXPECT_EQ(LocalPlayer.m_selectedItem, 2);
    // Item 0 can be chosen although this test never gives the player any of it.
    tap('1');
    EXPECT_EQ(LocalPlayer.m_selectedItem, 0);
    // With two players the digits choose nothing: the player still holds item 2, yet the selection
    // stays at 0.
    PlayerCount = 2;
    tap('3');
    EXPECT_EQ(LocalPlayer.m_selectedItem, 0);
}

TEST_F(GameKeysTest, TypedWordsWorkFromAFreshPrefix)
{
    struct Case {
        const char* typed;
        bool fullEnergy;
    };
    // For "kvmedkt\bit" the backspace removes the t, leaving "kvmedk", and "it" completes the
    // word. For "kvmedki\bkit" it removes the i, and "kit" then gives "kvmedkkit", which is no
    // match.
    const Case cases[] = {
        {"kvmedkit", true},
        {"KVMEDKIT", true},
        {"abkvmedkit", true},        // other letters clear a short buffer
        {"kvxykvmedkit", true},      // the prefix restarts the buffer
        {"kvmed kit", false},        // a space clears it
        {"kvmedkt\bit", true},       // backspace takes the last one back
        {"kvmedki\bkit", false},
        {"kkvmedkit", true},
        {"xvmedkit", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        LocalPlayer.m_health = 5;
        // A case that fails leaves letters in the buffer, which would otherwise run into the next
        // case.
        TypedKeys = {};
        for (const char* k = c.typed; *k; ++k) {
            if (*k == '\b')
                tap(VK_BACK);
            else
                type(std::string(1, *k).c_str());
        }
        // The word raises the health from 5 to 12; without a match it stays at 5.
        EXPECT_EQ(LocalPlayer.m_health, c.fullEnergy ? 12 : 5);
    }
}

TEST_F(GameKeysTest, TheWordsChangeThePlayerAndTheGame)
{
    type("kvbody");
    EXPECT_EQ(LocalPlayer.m_lives, 100);
    EXPECT_EQ(LocalPlayer.m_typedKeys, 1);
    // A recognised word empties the buffer, so the next one can be typed straight after it.
    EXPECT_EQ(TypedKeys.count, 0u);

    // A toggle: the first time it sets the overlay to level 2 and hides the panel, the second time
    // it undoes both.
    type("kvstat");
    EXPECT_EQ(DebugOverlayLevel, 2);
    EXPECT_EQ(LocalPlayer.m_hudShown, 0);
    type("kvstat");
    EXPECT_EQ(DebugOverlayLevel, 0);
    EXPECT_EQ(LocalPlayer.m_hudShown, 1);

    // The next level's name is read from byte 115 of the level info block, and the word copies it
    // to CurrentLevelName.
    std::strcpy(reinterpret_cast<char*>(LevelInfoBlock.bytes + 115), "next.lvl");
    // Start values that differ from the expected 5, 2 and 0, so that each change shows.
    LocalPlayer.m_subState = 3;
    LocalPlayer.m_bonusState = 1;
    LocalPlayer.m_detourState = 3;
    type("kvskip");
    EXPECT_EQ(QuitReason, QUIT_LEVEL_COMPLETE);
    EXPECT_STREQ(CurrentLevelName, "next.lvl");
    EXPECT_EQ(LocalPlayer.m_subState, 5);
    EXPECT_EQ(LocalPlayer.m_bonusState, 2);
    EXPECT_EQ(LocalPlayer.m_detourState, 0);
    // Both are globals that this fixture's own SetUp and TearDown do not reset, so the test clears
    // them itself.
    std::memset(LevelInfoBlock.bytes + 115, 0, 32);
    CurrentLevelName[0] = '\0';

    // The lives stood at 100 after the first word. Starting from 3 shows that this word adds one
    // life while it takes the health to 0.
    LocalPlayer.m_lives = 3;
    LocalPlayer.m_health = 4;
    type("kvrewind");
    EXPECT_EQ(LocalPlayer.m_lives, 4);
    EXPECT_EQ(LocalPlayer.m_health, 0);
}

TEST_F(GameKeysTest, TheTypedBufferIsCapped)
{
    // The prefix comes first because other letters without it do not stay in the buffer. With the
    // 60 that follow, 62 letters are typed, and the count must stop at the capacity with the
    // terminator right behind the last letter kept.
    type("kv");
    for (int i = 0; i < 60; ++i)
        type("a");
    EXPECT_EQ(TypedKeys.count, kTypedWordCapacity);
    EXPECT_EQ(TypedKeys.text[kTypedWordCapacity], '\0');
}

TEST_F(GameKeysTest, UpTriggersTheNearestSwitchOncePerPress)
{
    InitLevelObjects();
    AINameTable = {};
    // An AI code is a position in the name table, counted from 1. Fifteen fillers put AISwitch at
    // 16, the code given to base below.
    for (int code = 1; code < 16; ++code)
        AINameTable.Add(("AI" + std::to_string(code)).c_str(), recordTick);
    AINameTable.Add("AISwitch", noSwitch);
    base.aiCode = 16;
    // The farther switch is created first, so picking the first one found in the table would fail
    // the test.
    const i32 far = create(120, 100);
    const i32 near = create(110, 100);
    ASSERT_GT(far, 0);
    ASSERT_GT(near, 0);
    // Positions carry 16 fraction bits. The player stands at x 100, so the switches at 120 and 110
    // are 20 and 10 away.
    LocalPlayer.m_x = 100 << 16;
    LocalPlayer.m_y = 100 << 16;
    // SetUp left the bindings empty, so the up key has to be given to the player here.
    ControlTable[0].keyboardSet = 1;
    ControlBindings[0][kActionUp][0] = VK_UP;
    UpReleasedLatch = 0;
    HandleGameKeys(0);  // a tick without up arms the latch
    winKeyboardHook(0, VK_UP, 0);
    HandleGameKeys(0);
    HandleGameKeys(0);  // still held
    EXPECT_EQ(Triggered, std::vector<i32>{near});
    winKeyboardHook(0, VK_UP, KF_UP);
    // The tick that sees the key released arms the latch again, and the tap after it triggers the
    // same switch a second time.
    HandleGameKeys(0);
    tap(VK_UP);
    EXPECT_EQ(Triggered, (std::vector<i32>{near, near}));
}

}  // namespace
}  // namespace object_testing
