#include "gameplay/input_bindings.h"

#include "gameplay/config_file.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"
#include "platform/input.h"

JoystickState JoystickTable[kJoystickCount] = {};

void DetectJoysticks()
{
    for (u32 joystick = 0; joystick < static_cast<u32>(kJoystickCount); ++joystick)
        JoystickTable[joystick].state = joyIsPresent(joystick) ? 1 : 0;
}
u8 PauseReleaseLatch = 0;
u8 UpReleasedLatch = 0;

namespace {

constexpr i32 kPollInterval = 3;  // ticks

u8 direction(i32 value)
{
    return static_cast<u8>(value & 0xf);
}

// The entry of the player whose turn it is: players 1 and 2 have entries 0
// and 1; outside a game (player 0) the first entry counts.
const ControlEntry& currentControls()
{
    const i32 player = CurrentPlayer >= 1 && CurrentPlayer <= PLAYER_SLOTS ? CurrentPlayer - 1 : 0;
    return ControlTable[player];
}

// The joystick of a device number, or null for the keyboard and bad numbers.
JoystickState* joystickOf(u32 device)
{
    return device >= 1 && device <= static_cast<u32>(kJoystickCount) ? &JoystickTable[device - 1] : nullptr;
}

bool joystickCodeHeld(const JoystickState& joystick, u32 code)
{
    switch (code) {
    case JOY_LEFT: return joystick.x < 0;
    case JOY_RIGHT: return joystick.x > 0;
    case JOY_UP: return joystick.y < 0;
    case JOY_DOWN: return joystick.y > 0;
    default: break;
    }
    // A button mask needs every one of its buttons; an empty mask holds nothing.
    const u32 mask = code & 0x7ff;
    return (code & ~0x7ffu) == JOY_BUTTONS && mask && (joystick.buttons & mask) == mask;
}

bool keyActionHeld(u32 set, int action)
{
    return IsKeyCodeHeld(ControlBindings[set][action][0]) || IsKeyCodeHeld(ControlBindings[set][action][1]);
}

void pollJoystick(JoystickState& joystick, u32 id)
{
    if (GameTicks - joystick.lastPollTick < kPollInterval && !GamePaused)
        return;
    i32 reading[5];
    if (!joyRead(id, reading)) {
        // An unplugged pad holds nothing: what it held at the last poll
        // would otherwise steer on.
        joystick.x = joystick.y = 0;
        joystick.buttons = 0;
        return;
    }
    joystick.lastPollTick = GameTicks;
    joystick.x = JoystickDirection(reading[0]);
    joystick.y = JoystickDirection(reading[1]);
    joystick.buttons = static_cast<u32>(reading[2]);
}

void readJoystick(PlayerInput& player, JoystickState& joystick, u32 id, i32& x, i32& y)
{
    pollJoystick(joystick, id);
    if (player.subState == 0) {
        if (IsBindingPressed(CurrentPlayer, 2 * kActionLeft))
            x = -1;
        if (IsBindingPressed(CurrentPlayer, 2 * kActionRight))
            x = 1;
        if (IsBindingPressed(CurrentPlayer, 2 * kActionDown))
            y = 1;
        if (IsBindingPressed(CurrentPlayer, 2 * kActionUp))
            y = -1;
    }
    u8& actions = player.bits[1];
    const auto setIf = [&actions](bool held, u8 bit) { actions = held ? actions | bit : actions & ~bit; };
    setIf(IsBindingPressed(CurrentPlayer, 2 * kActionAttack), kInputAttack);
    setIf(IsBindingPressed(CurrentPlayer, 2 * kActionJump), kInputJump);
    setIf(IsBindingPressed(CurrentPlayer, 2 * kActionRun), kInputRun);
    actions &= ~kInputItem;
    const bool pauseHeld = joystick.buttons & kJoystickPauseHeld;
    if (pauseHeld && !(joystick.state & kJoystickPauseHeld))
        GamePaused = !GamePaused;
    joystick.state = pauseHeld ? joystick.state | kJoystickPauseHeld : joystick.state & ~kJoystickPauseHeld;
}

void readKeyboard(PlayerInput& player, u32 set, i32& x, i32& y)
{
    u8& actions = player.bits[1];
    if (player.sliding) {
        if (keyActionHeld(set, kActionJump))
            actions |= kInputJump;
        return;
    }
    if (player.subState != 3 && player.dancing == 0 && player.health != 0) {
        if (keyActionHeld(set, kActionLeft))
            x = -1;
        if (keyActionHeld(set, kActionRight))
            x = 1;
        if (keyActionHeld(set, kActionUp))
            y = -1;
        if (keyActionHeld(set, kActionDown))
            y = 1;
        const struct {
            int action;
            u8 bit;
        } buttons[] = {{kActionAttack, kInputAttack}, {kActionItem, kInputItem}, {kActionJump, kInputJump}, {kActionRun, kInputRun}};
        for (const auto& button : buttons)
            if (keyActionHeld(set, button.action))
                actions |= button.bit;
        if (ViewportCount == 1 && winCapsLock)
            actions |= kInputRun;
        return;
    }
    if (player.dancing >= 3) {
        if (player.frameIndex >= 19)
            player.dancing = 0;
        for (int action = 0; action < BINDING_ACTIONS; ++action)
            if (keyActionHeld(set, action)) {
                player.dancing = 0;
                actions &= ~kInputAttack;
                break;
            }
    }
}

}  // namespace

i32 JoystickDirection(i32 axis)
{
    return axis < -kJoystickThreshold ? -1 : axis > kJoystickThreshold ? 1 : 0;
}

bool IsKeyCodeHeld(u32 code)
{
    return code >= 1 && code < KEY_CODE_LIMIT && winKeyDown[code];
}

bool IsBindingPressed(i32, i32 codeIndex)
{
    const JoystickState* joystick = joystickOf(currentControls().device);
    const i32 set = CurrentPlayer + 1;
    if (!joystick || set < 0 || set >= BINDING_SETS || codeIndex < 0 || codeIndex + 1 >= BINDING_ACTIONS * BINDING_CODES)
        return false;
    const u32* codes = &ControlBindings[set][0][0] + codeIndex;
    return joystickCodeHeld(*joystick, codes[0]) || joystickCodeHeld(*joystick, codes[1]);
}

void ReadPlayerInput(PlayerInput& player)
{
    if (player.scriptTicks) {
        player.bits[0] = 0;
        player.bits[1] &= 0x01 | 0x40 | 0x80;
        return;
    }
    player.bits[1] &= ~(kInputAttack | kInputItem | kInputJump | kInputRun | 0x20);
    i32 x = 0;
    i32 y = 0;
    const ControlEntry& controls = currentControls();
    if (JoystickState* joystick = joystickOf(controls.device))
        readJoystick(player, *joystick, controls.device - 1, x, y);
    if (controls.keyboardSet >= 1 && controls.keyboardSet <= static_cast<u32>(BINDING_SETS))
        readKeyboard(player, controls.keyboardSet - 1, x, y);
    u8& actions = player.bits[1];
    if (player.animId == 24) {
        actions &= ~(kInputAttack | kInputRun);
        y = 0;
    }
    if (y != -1)
        UpReleasedLatch = 1;
    if (actions & kInputAttack) {
        if (GamePaused) {
            GamePaused = 0;
            PauseReleaseLatch = 1;
            actions &= ~kInputAttack;
        } else if (PauseReleaseLatch) {
            actions &= ~kInputAttack;
        }
    } else {
        PauseReleaseLatch = 0;
    }
    player.bits[0] = static_cast<u8>(direction(x) | direction(y) << 4);
}

void ReadPlayerInput(i32)
{
    Tplayer& p = LocalPlayer;
    PlayerInput input{{p.InputBits[0], p.InputBits[1]}, p.m_scriptTicks, p.m_subState, static_cast<u8>(p.m_sliding != 0),
                      p.m_dancing, p.m_health, p.m_animId, p.m_frameIndex};
    ReadPlayerInput(input);
    p.InputBits[0] = input.bits[0];
    p.InputBits[1] = input.bits[1];
    p.m_dancing = input.dancing;
}

void SetDefaultInputDevices(i32 playerNumber)
{
    for (int player = 0; player < 2; ++player) {
        ControlEntry& entry = ControlTable[player];
        if (entry.bindingSet < 2) {
            entry.device = 0;
            entry.keyboardSet = entry.bindingSet + 1;
        } else {
            entry.device = entry.bindingSet - 1;
            entry.keyboardSet = 0;
        }
    }
    // A missing local player number counts as player 1's set.
    const i32 local = playerNumber >= 1 && playerNumber <= PLAYER_SLOTS ? playerNumber - 1 : -1;
    if (local < 0 || ControlTable[local].bindingSet != 0)
        ControlTable[0].keyboardSet = 1;
    if (joyIsPresent(0)) {
        ControlTable[0].device = 1;
        ControlTable[1].device = joyIsPresent(1) ? 2 : 1;
    }
}

void SetDefaultInputDevices()
{
    SetDefaultInputDevices(LocalPlayer.m_playerNumber);
}

void FlushInput()
{
    while (winGetKeyEvent())
        ;
    while (winGetTypedChar())
        ;
}
