// The main window, its menu table and the message pump.
#pragma once

#include "host/dialog.h"
#include "host/menu_model.h"
#include "host/win_defs.h"
#include "platform/types.h"

#include <memory>

namespace host {
class EventSource;
}
struct MenuItem;

// Window state read by other modules.
extern void* winMainWnd;
extern host::MenuBar* winMenu;
extern u8 winStyleState;       // 0 none yet, 1 windowed, 2 full screen
extern u8 winQuitFlag;         // 1 closed, 2 Alt+F4, 3 menu "Exit"
extern u8 winAppState;         // bit 0 inactive, bit 2 paused
extern u8 winMenuLoopActive;
extern u8 winRestorePending;
extern u8 winTogglePending;
extern u8 winInsideSuspend;
extern host::WinRect winClientRect;
extern i32 winFrameWidth, winFrameHeight;
extern i32 winScreenBpp;
extern u8 winCursorMode;       // 0 hide over the client area, 2 show except in full screen
extern u32 winScreenSaverTimeout, winPowerOffTimeout;
extern u32 winScreenSaverDeadline, winPowerOffDeadline;
extern u32 winMenuModeWords[64];
extern u8 winPumpGuard;

// Menu command ids.
constexpr u16 kMenuItemBase = 40400;     // + index in the menu table
constexpr u16 kMenuDepthBase = 41000;    // + bits / 8 - 1
constexpr u16 kMenuModeBase = 41010;     // + index in winMenuModeWords

// Start-up, in the order WinMain calls them.
void winReadIdleTimeouts();
// Input moves both idle deadlines forward by their time-outs.
void winMoveIdleDeadlines();
void winGetFrameSize();
void winRegisterClasses();
// Creates the main window (hidden until a video mode shows it); false when
// it cannot be created.
bool winCreateMainWindow();
void winDestroyMainWindow();

// Window style, size and zoom.
void winSetWindowStyle(bool fullScreen, bool show);
void winSnapWindowSize();
// Snaps a window being resized by its `edge` (WMSZ_*) to whole zooms and
// keeps the zoom as the preset of the game size; true when rect changed.
bool winSnapSizing(u32 edge, host::WinRect& rect);
bool winIsMinimized();

// The main window's outer rectangle and state, kept in the placement at
// shut-down; false when there is no window.
struct WinFrameState {
    i32 left, top, width, height;
    bool maximized, minimized;
};
bool winGetFrameState(WinFrameState* state);
void winSetTitle(const char* text);
void winSetCaptionImages(const void* pixels, u32 width);

// The menu bar built from the application record's table.
void winBuildMenu();
MenuItem* winFindMenuItem(u16 id);
void winSetMenuUpdateHook(void (*hook)(int));
void winMenuCommand(u32 id);
// Says, for each document of a menu item whose opener has ended since, that
// no program of the desktop opened it. The pump calls it between frames.
void winReportFailedOpenings();

// The window procedure of the main window.
intptr_t winMainWndProc(u32 msg, uintptr_t wParam, intptr_t lParam);

// A window procedure in the Win32 terms the game uses: the window, the
// message number and its word and long parameters.
using WinWindowProc = intptr_t (*)(void* window, u32 message, uintptr_t wParam, intptr_t lParam);
// Puts procedure in front of the main window's current one and returns the
// one it replaces, to which it hands every message it does not consume.
WinWindowProc winSubclassMainWindow(WinWindowProc procedure);
// Hands a message to the main window's current procedure.
intptr_t winSendMessage(u32 msg, uintptr_t wParam, intptr_t lParam);

// The pump: runs every pending message; called once a frame.
void winUpdate();
// Waits for one message of the main window whose number matches and whose
// parameters match under the masks, or, with untilRestored, until the window
// is no longer minimised. Other messages are dropped, except a close
// request, which is handled and ends the wait. Returns false on a close or
// when timeoutMs pass without a match.
bool winWaitMessage(u16 msg, u32 wParamValue, u32 wParamMask, u32 lParamValue, u32 lParamMask,
                    bool untilRestored, u32 timeoutMs);
void winSleep(u32 ms);

// A modal dialog through the dialog sink; full screen is left while it is
// open. Returns the sink's answer.
i32 winDialogBox(const host::DialogRequest& request);
// Shows a text file in the desktop's viewer; a missing file gives the
// "File Not Found" dialog and 0.
i32 winViewTextFile(const char* path);

// Replaces where the pump takes its messages from (tests); null restores the
// source opened with the main window.
void winSetEventSource(std::unique_ptr<host::EventSource> source);
