// Input queues, clocks and the random table.
#pragma once

#include "platform/types.h"

// One queued mouse event (6 bytes, as the game reads it).
struct MouseEvent {
    u8 event;       // 1 move, 2/3 left down/up, 4/5 right down/up, 6/7 middle down/up
    u8 buttons;     // bit 0 left, bit 1 right, bit 2 middle, after the event
    u16 x, y;       // game pixels; 0xFFFF, 0xFFFF: the pointer left the window
};

// Key table: index = virtual-key code, plus 0x100 for an extended key; the
// three lock states follow it.
extern u8 winKeyDown[512];
extern u8 winCapsLock, winNumLock, winScrollLock;
extern u8 winInputBlocked;
extern u8 rndTable[260];
extern u32 rndIndex;

// Clocks.
void winStartClocks();
u32 winGetTimeMs();
u32 winGetTicks();
// Replaces the counter behind both clocks (tests, scripted time); null
// restores the monotonic clock. The clocks restart from the new counter.
void winSetClockSource(u64 (*counter)(), u64 frequency);
// With scripted time: a frame was drawn, so the next tick is due now.
void winClockFrameDrawn();
// With scripted time: time passes while the program sleeps or waits, and
// a pump pass that drew nothing lets one millisecond pass, so that a loop
// waiting for the clock always gets on.
void winClockAdvance(u32 ms);
void winClockPumpPass();
bool winClockScripted();

// Random table.
void rndSeed(u32 seed);
u32 rndDraw();

// Keyboard.
void winInstallKeyboardHook();
void winRemoveKeyboardHook();
intptr_t winKeyboardHook(int code, u32 virtualKey, u32 flags);
void winReadKeyboardState();
void winClearKeyTable();
void winReleaseHeldKeys();
u16 winGetKeyEvent();
void winPostTypedChar(u8 character);
u8 winGetTypedChar();

// Mouse.
void winClearMouseEvents();
void winPostMouseEvent(u32 keyState, u32 position);
MouseEvent* winGetMouseEvent();
void winShowSystemCursor(bool show);

// Joysticks: ids 0..31.
void joyClearState();
bool joyIsPresent(u32 id);
bool joyRead(u32 id, i32 out[5]);
