// The main window, its menu table and the message pump.
#pragma once

#include "platform/types.h"

extern void* winMainWnd;
extern u8 winQuitFlag;
extern u8 winAppState;

void winReadIdleTimeouts();
void winGetFrameSize();
void winRegisterClasses();
// Creates the main window; false when it cannot be created.
bool winCreateMainWindow();
void winDestroyMainWindow();
void winUpdate();
