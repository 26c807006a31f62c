/*
 * Checks how held keys and joystick state become a player's input bytes: bits[0] holds the
 * direction and bits[1] the actions. The fixture fills the global control, binding and joystick
 * tables; a test then changes key or pad state and calls read(), which runs ReadPlayerInput on a
 * fresh PlayerInput. Pause state and the release latch are globals and carry over from one read to
 * the next, so the order of the reads matters in the pause tests.
 */
#include "gameplay/input_bindings.h"

#include "gameplay/config_file.h"
#include "gameplay/game_state.h"
#include "host/joystick.h"
#include "platform/input.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Windows virtual-key codes, used both as binding codes and as indexes into winKeyDown.
constexpr u32 kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28, kCtrl = 0x11, kSpace = 0x20, kShift = 0x10,
              kAlt = 0x12;

// Saves the control and binding tables, replaces them with a small known set, and puts them back
// afterwards.
class InputBindingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedTable, ControlTable, sizeof ControlTable);
        std::memcpy(savedBindings, ControlBindings, sizeof ControlBindings);
        std::memset(winKeyDown, 0, sizeof winKeyDown);
        std::memset(ControlBindings, 0, sizeof ControlBindings);
        std::memset(JoystickTable, 0, sizeof JoystickTable);
        // The values stand in the order of the binding actions: up, down, left, right, attack,
        // item, jump, run. Changing that order would bind keys to other actions without an error.
        const u32 keys[BINDING_ACTIONS] = {kUp, kDown, kLeft, kRight, kCtrl, kAlt, kSpace, kShift};
        for (int action = 0; action < BINDING_ACTIONS; ++action)
            ControlBindings[0][action][0] = keys[action];
        // Button codes are 0x800 plus a mask of buttons: 0x801 is the first button, 0x806 the
        // second and third together. The 0 leaves the item action unbound.
        const u32 joystick[BINDING_ACTIONS] = {JOY_UP, JOY_DOWN, JOY_LEFT, JOY_RIGHT, 0x801, 0, 0x802, 0x806};
        for (int action = 0; action < BINDING_ACTIONS; ++action)
            ControlBindings[1][action][1] = joystick[action];
        // The middle number picks the keyboard set, counted from 1: 1 reads ControlBindings[0],
        // and 0 means no keyboard.
        ControlTable[0] = {0, 1, 0};
        CurrentPlayer = 0;
        GamePaused = 0;
        GameTicks = 100;
        ViewportCount = 1;
        winCapsLock = 0;
        // A latch left over from a pause would swallow the first attack of the next test.
        PauseReleaseLatch = 0;
    }

    void TearDown() override
    {
        std::memcpy(ControlTable, savedTable, sizeof ControlTable);
        std::memcpy(ControlBindings, savedBindings, sizeof ControlBindings);
        std::memset(winKeyDown, 0, sizeof winKeyDown);
        std::memset(JoystickTable, 0, sizeof JoystickTable);
        GamePaused = 0;
        CurrentPlayer = savedPlayer;
    }

    // Joystick 1 as the only device, read at this tick so that no poll runs.
    void useJoystick(i32 x, i32 y, u32 buttons)
    {
        ControlTable[0] = {2, 0, 1};
        JoystickTable[0] = {1, GameTicks, {}, x, y, buttons};
    }

    // Reads into a new PlayerInput whose action byte starts as kept, so a test can see which old
    // bits survive and which are replaced.
    PlayerInput read(u8 kept = 0)
    {
        PlayerInput player{};
        player.bits[1] = kept;
        player.health = 12;
        ReadPlayerInput(player);
        return player;
    }

    // The scripted pad as joystick 0 for one test, plugged in and at rest.
    struct ScriptedPad {
        // The destructor plugs the pad in again before it leaves the script, so a test that
        // unplugs it does not pass that on, even when a failed assertion ends the test early.
        ScriptedPad() { host::joystickUseScript(); }
        ~ScriptedPad()
        {
            host::joystickScriptAttach(true);
            host::joystickUseScript(false);
        }
    };

    // Initialised when the fixture is constructed, before SetUp sets CurrentPlayer to 0.
    const i32 savedPlayer = CurrentPlayer;
    ControlEntry savedTable[PLAYER_SLOTS];
    u32 savedBindings[BINDING_SETS][BINDING_ACTIONS][BINDING_CODES];
};

// Each half of the direction byte is a signed 4-bit number: the low half is 1 for right and f,
// that is -1, for left; the high half is 1 for down and f for up.
TEST_F(InputBindingsTest, KeyboardBindingsGiveDirectionsAndActions)
{
    const struct {
        std::initializer_list<u32> held;
        u8 direction, actions;
    } cases[] = {
        {{}, 0x00, 0},
        {{kLeft}, 0x0f, 0},
        {{kLeft, kRight}, 0x01, 0},  // right wins
        {{kUp}, 0xf0, 0},
        {{kUp, kDown}, 0x10, 0},  // down wins on the keyboard
        {{kCtrl, kAlt, kSpace, kShift}, 0, kInputAttack | kInputItem | kInputJump | kInputRun},
    };
    for (const auto& c : cases) {
        std::memset(winKeyDown, 0, sizeof winKeyDown);
        for (u32 key : c.held)
            winKeyDown[key] = 1;
        // Of the old bits 0x01, 0x40 and 0x80 must survive, together 0xc1; 0x20 and the jump bit
        // must go unless a held key sets them.
        const PlayerInput player = read(0x01 | 0x40 | 0x80 | 0x20 | kInputJump);
        EXPECT_EQ(player.bits[0], c.direction);
        EXPECT_EQ(player.bits[1], c.actions | 0xc1) << "bits of others kept, the rest read anew";
    }
}

// Two players taking turns play with their own entries: player 1 with the
// first, player 2 with the second.
TEST_F(InputBindingsTest, EachPlayerTakingTurnsReadsHisOwnKeys)
{
    constexpr u32 kD = 0x44;
    // The second entry uses keyboard set 2, which is ControlBindings[1]. Right is the one keyboard
    // code there, so the arrow key does nothing for player 2 and D does nothing for player 1.
    ControlTable[1] = {1, 2, 0};
    ControlBindings[1][kActionRight][0] = kD;
    const struct {
        i32 player;
        u32 held;
        u8 direction;
    } cases[] = {{1, kRight, 0x01}, {1, kD, 0x00}, {2, kD, 0x01}, {2, kRight, 0x00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "player " << c.player << " key " << c.held);
        CurrentPlayer = c.player;
        std::memset(winKeyDown, 0, sizeof winKeyDown);
        winKeyDown[c.held] = 1;
        EXPECT_EQ(read().bits[0], c.direction);
    }
}

// 511 is the last code that can be held and 0x200 the first one beyond the table. Code 0 counts as
// unbound: winKeyDown[0] is set to show that the code itself is refused, not just found released.
TEST_F(InputBindingsTest, CodesOutsideTheKeyTableAreNeverHeld)
{
    winKeyDown[0] = winKeyDown[511] = 1;
    EXPECT_TRUE(IsKeyCodeHeld(511));
    const u32 codes[] = {0, 0x200, 0x3ff, 1023, JOY_LEFT, JOY_BUTTONS, 0xffffffff};
    for (u32 code : codes)
        EXPECT_FALSE(IsKeyCodeHeld(code)) << code;
    ControlTable[0] = {0, 99, 77};  // bad keyboard set and device from a file: nothing read
    ControlBindings[0][kActionLeft][1] = 0x200;
    EXPECT_EQ(read().bits[0], 0);
}

TEST_F(InputBindingsTest, JoystickBindings)
{
    const struct {
        i32 x, y;
        u32 buttons;
        u8 direction, actions;
    } cases[] = {
        {-1, 0, 0, 0x0f, 0},
        {1, 1, 0, 0x11, 0},
        {0, -1, 0, 0xf0, 0},
        {0, 0, 1, 0, kInputAttack},
        {0, 0, 2, 0, kInputJump},
        {0, 0, 4, 0, 0},  // the run mask 0x806 needs buttons 2 and 3
        {0, 0, 6, 0, kInputJump | kInputRun},
    };
    for (const auto& c : cases) {
        useJoystick(c.x, c.y, c.buttons);
        // The old item bit must come back cleared, because the item action has no binding here.
        const PlayerInput player = read(kInputItem);
        EXPECT_EQ(player.bits[0], c.direction) << c.x << "," << c.y;
        EXPECT_EQ(player.bits[1], c.actions) << c.buttons;
    }
    // Both directions held: right and up win.
    ControlBindings[1][kActionRight][0] = JOY_LEFT;
    // An action has two codes, and one stick position now meets opposite actions: x = -1 is left
    // and right, y = 1 is down and up. 0xf1 is up and right, whereas on the keyboard down wins
    // over up.
    ControlBindings[1][kActionUp][0] = JOY_DOWN;
    useJoystick(-1, 1, 0);
    EXPECT_EQ(read().bits[0], 0xf1);

    // The limit itself still counts as centred: 22000 gives 0 and 22001 gives 1, and likewise on
    // the negative side.
    const struct {
        i32 axis, direction;
    } thresholds[] = {{22000, 0}, {22001, 1}, {-22000, 0}, {-22001, -1}, {0, 0}};
    for (const auto& t : thresholds)
        EXPECT_EQ(JoystickDirection(t.axis), t.direction) << t.axis;
}

// A paused game reads the pad at every call: the scripted pad stands in for
// one that is plugged in.
TEST_F(InputBindingsTest, TheJoystickPauseButtonTogglesOncePerPress)
{
    const ScriptedPad pad;
    constexpr unsigned kPauseButton = 8;  // kJoystickPauseHeld
    // The first read takes the button from this table entry. Once the game is paused the pad is
    // polled, so the script has to hold the same button down as well.
    useJoystick(0, 0, kJoystickPauseHeld);
    host::joystickScriptButton(kPauseButton, true);
    read();
    EXPECT_EQ(GamePaused, 1);
    read();
    EXPECT_EQ(GamePaused, 1);
    // The toggle needs a release in between: holding the button left the pause on, and only the
    // new press below ends it.
    host::joystickScriptButton(kPauseButton, false);
    read();
    host::joystickScriptButton(kPauseButton, true);
    read();
    EXPECT_EQ(GamePaused, 0);
}

// Unplugged while it steered and a button was down, the pad holds nothing
// at its next poll.
TEST_F(InputBindingsTest, AnUnpluggedJoystickHoldsNothing)
{
    const ScriptedPad pad;
    useJoystick(1, -1, 1);
    host::joystickScriptAttach(false);
    // An entry three ticks old makes the read poll again, and the unplugged pad then replaces the
    // old direction and button with nothing.
    JoystickTable[0].lastPollTick = GameTicks - 3;
    const PlayerInput player = read();
    EXPECT_EQ(player.bits[0], 0);
    EXPECT_EQ(player.bits[1], 0);
}

// The press that ends the pause must not also attack. It is held back until a read has seen the
// key released; the press after that counts.
TEST_F(InputBindingsTest, AttackEndsAPauseAndWaitsForItsRelease)
{
    GamePaused = 1;
    winKeyDown[kCtrl] = 1;
    EXPECT_EQ(read().bits[1] & kInputAttack, 0);
    EXPECT_EQ(GamePaused, 0);
    EXPECT_EQ(read().bits[1] & kInputAttack, 0);  // still the same press
    winKeyDown[kCtrl] = 0;
    read();
    winKeyDown[kCtrl] = 1;
    EXPECT_EQ(read().bits[1] & kInputAttack, kInputAttack);
}

TEST_F(InputBindingsTest, StatesThatLimitTheControls)
{
    for (u32 key : {kLeft, kUp, kCtrl, kSpace, kShift})
        winKeyDown[key] = 1;
    PlayerInput player{};
    player.scriptTicks = 5;
    // Old input is put in first: a running script has to clear the direction and the actions, not
    // merely leave them unread. The 0xc1 bits stay here too.
    player.bits[0] = 0x11;
    player.bits[1] = 0xff;
    ReadPlayerInput(player);
    EXPECT_EQ(player.bits[0], 0);
    EXPECT_EQ(player.bits[1], 0xc1);

    player = {};
    player.health = 12;
    // While sliding, jump is the one held control that gets through; the direction and the other
    // actions are dropped.
    player.sliding = 1;
    ReadPlayerInput(player);
    EXPECT_EQ(player.bits[0], 0);
    EXPECT_EQ(player.bits[1], kInputJump);

    player = {};
    player.health = 12;
    // This animation keeps left and jump but drops up, attack and run.
    player.animId = 24;
    ReadPlayerInput(player);
    EXPECT_EQ(player.bits[0], 0x0f);
    EXPECT_EQ(player.bits[1], kInputJump);

    player = {};
    player.health = 12;
    // Input ends the dance by setting the count to 0, but the same read does not steer yet.
    player.dancing = 3;
    ReadPlayerInput(player);
    EXPECT_EQ(player.dancing, 0);
    EXPECT_EQ(player.bits[0], 0);

    // With Shift released, Caps Lock alone must give the run action.
    winKeyDown[kShift] = 0;
    winCapsLock = 1;
    EXPECT_EQ(read().bits[1] & kInputRun, kInputRun);
}

}  // namespace
