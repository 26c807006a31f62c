// The main window, its menu table and the message pump.
#pragma once

#include "platform/types.h"

extern void* winMainWnd;
extern u8 winQuitFlag;
extern u8 winAppState;
// What the frame, caption and menu add to the client size (winGetFrameSize).
extern i32 winFrameWidth;
extern i32 winFrameHeight;

// The main window's outer rectangle and state, kept in the placement at
// shut-down; false when there is no window.
struct WinFrameState {
    i32 left, top, width, height;
    bool maximized, minimized;
};
bool winGetFrameState(WinFrameState* state);

void winReadIdleTimeouts();
void winGetFrameSize();
void winRegisterClasses();
// Creates the main window; false when it cannot be created.
bool winCreateMainWindow();
void winDestroyMainWindow();
void winUpdate();

// A window procedure in the Win32 terms the game uses: the window, the message
// number and its word and long parameters; the result goes back to the sender.
using WinWindowProc = intptr_t (*)(void* window, u32 message, uintptr_t wParam, intptr_t lParam);
// Puts procedure in front of the main window's own and returns the procedure
// it replaces, to which it hands every message it does not consume.
WinWindowProc winSubclassMainWindow(WinWindowProc procedure);
// Shows (or hides) the mouse cursor over the main window.
void winShowCursor(bool show);
