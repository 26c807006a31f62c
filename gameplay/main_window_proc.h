// The game's window procedure in front of the platform's main window: it
// silences the game while the window is minimised and brings the display and
// the music back when it is restored.
#pragma once

#include "platform/window.h"

// The CD player's notification, which the game consumes.
enum : u32 { MM_MCINOTIFY = 0x03B9 };

extern u8 MainWndMinimized;

// Puts MainWndProc in front of the main window's procedure.
void InstallMainWndProc();

intptr_t MainWndProc(void* window, u32 message, uintptr_t wParam, intptr_t lParam);
