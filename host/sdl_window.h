// The main window over SDL2: one resizable window, or the desktop's full
// screen, whose client area holds the menu strip above the game's frame.
// Window handles are opaque pointers.
#pragma once

#include "host/win_defs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Takes the main window's hold on SDL's video (once; later calls only say
// whether it is held); false, with the reason in `error`, when no display can
// be opened. videoStop lets it go again.
bool videoStart(const char** error);
void videoStop();

// A hidden, resizable window; a left of kDefaultPosition lets the window
// manager place it.
constexpr int kDefaultPosition = INT32_MIN;
void* createWindow(const char* title, const WinRect& outer);
void destroyWindow(void* window);

void setWindowTitle(void* window, const char* title);
// Gives the window the picture of a BMP file as its icon; false when the
// file does not load.
bool setWindowIcon(void* window, const char* bmpPath);
void setFullscreen(void* window, bool fullScreen);
void showWindow(void* window, bool show);
void minimizeWindow(void* window);
void restoreWindow(void* window);
void raiseWindow(void* window);
bool isMinimized(void* window);
bool isMaximized(void* window);
bool isVisible(void* window);
// The window's place and size: the corner of the window manager's frame
// (the client area's corner without a manager) and the client area's size,
// as createWindow takes them.
WinRect windowRect(void* window);
void setWindowRect(void* window, const WinRect& outer);
void setMinimumSize(void* window, int width, int height);
WinRect workArea();
// The part of the work area where a window's place (windowRect's) keeps
// the whole window, its manager's borders too, on the screen.
WinRect workAreaFor(void* window);
int screenBpp();

// The full-screen modes offered over the desktop's full screen: the
// desktop's own sizes at 32 bits (refresh rates folded together), and the
// classic sizes that fit the desktop at 8 and 16 bits, which the present
// scales up.
struct DisplayMode {
    int width, height, bpp;
};
std::vector<DisplayMode> fullScreenModes();

// The system cursor over the game's frame (it always shows over the strip).
void setFrameCursorVisible(void* window, bool visible);
// True with an input script, whose pointer is the one that counts.
bool pointerOverFrame(void* window);
void setScreenSaverEnabled(bool enabled);

struct LockStates {
    std::uint8_t caps, num, scroll;
};
LockStates lockStates();
// Sets the key-table entries of every key held down now.
void heldKeys(std::uint8_t table[512]);

// Opens a file or address with the desktop's handler (xdg-open), without a
// shell and without waiting for it; false when it cannot be started. Tests
// replace it.
extern bool (*shellOpen)(const char* target);
// The targets whose opener has ended since the last call without opening
// them (no program on the desktop opens them), oldest first.
std::vector<std::string> takeFailedOpenings();

}  // namespace host
