// Input queues, clocks and the random table.
#pragma once

#include "platform/types.h"

extern u8 winKeyDown[512];
extern u8 rndTable[256];
extern u32 rndIndex;

void winStartClocks();
u32 winGetTimeMs();
u32 winGetTicks();
void rndSeed(u32 seed);
void winInstallKeyboardHook();
void winRemoveKeyboardHook();
void winClearMouseEvents();
void joyClearState();
// Whether joystick id (0 to 3) is attached; false under "-nojoy".
bool joyIsPresent(u32 id);
