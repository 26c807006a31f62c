// The local player's controls: the key bindings and joysticks of the
// configuration turned into the two InputBits bytes each tick.
#pragma once

#include "platform/types.h"

// InputBits byte 0: x direction in bits 0-3, y in bits 4-7, each a signed
// 4-bit value (0xF -1, 1 +1). Byte 1: the action bits below; 0x01, 0x40 and
// 0x80 belong to others and are kept.
constexpr u8 kInputAttack = 0x02;
constexpr u8 kInputItem = 0x04;
constexpr u8 kInputJump = 0x08;
constexpr u8 kInputRun = 0x10;

enum BindingAction { kActionUp, kActionDown, kActionLeft, kActionRight, kActionAttack, kActionItem, kActionJump, kActionRun };

constexpr i32 kJoystickCount = 4;
constexpr i32 kJoystickThreshold = 22000;
constexpr u32 kJoystickPresent = 0xff;
constexpr u32 kJoystickPauseHeld = 0x100;

struct JoystickState {
    u32 state;  // low byte: present; 0x100: the pause button was down at the last poll
    u32 lastPollTick;
    u32 reserved[3];
    i32 x, y;  // -1, 0, +1
    u32 buttons;
};
extern JoystickState JoystickTable[kJoystickCount];
// Marks each of the four joysticks present or not, as the system reports it.
void DetectJoysticks();

// The player-record fields that the controls read and write.
struct PlayerInput {
    u8 bits[2];
    i32 scriptTicks;
    i32 subState;
    u8 sliding;
    u8 dancing;
    i16 health;
    u16 animId;
    i8 frameIndex;
};

extern u8 PauseReleaseLatch;
extern u8 UpReleasedLatch;

// -1 below -22000, +1 above 22000, else 0.
i32 JoystickDirection(i32 axis);
// Whether a keyboard binding code is held: a key code below the key-down
// table's size whose entry is set.
bool IsKeyCodeHeld(u32 code);
// Joystick test of the codes at codeIndex and codeIndex + 1 (2 x action) of
// the current player's joystick binding set; false without a joystick.
bool IsBindingPressed(i32 player, i32 codeIndex);
// Builds the current player's InputBits.
void ReadPlayerInput(PlayerInput& player);
// The same for the local player's record.
void ReadPlayerInput(i32 player);
// Device defaults for players 1 and 2, by their binding sets and the
// joysticks present; the local player's binding set (by its 1-based player
// number, 0 for none) decides whether player 1 also has the keyboard.
void SetDefaultInputDevices(i32 playerNumber);
// The same for the local player's number.
void SetDefaultInputDevices();
// Discards every pending key event and typed character.
void FlushInput();
