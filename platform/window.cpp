// The main window: its class, creation, title, idle deadlines and dialogs.
#include "platform/window.h"

#include "host/dialog.h"
#include "host/event_source.h"
#include "host/menu_strip.h"
#include "host/paths.h"
#include "host/sdl_window.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/video.h"

#include <cstring>
#include <string>
#include <vector>

// Owns the main window from the start of the video host to its end, together with the window state
// other modules read. winRegisterClasses must come before winCreateMainWindow, because it starts
// the host and sets the menu that the new window is given. winDestroyMainWindow undoes both steps.
// Dialogs and the text viewer take the display out of full screen through vidSuspendDisplay and
// bring it back with vidResumeDisplay. The idle deadlines are plain millisecond times, computed
// from the clock and the stored time-outs.
void* winMainWnd = nullptr;
host::MenuBar* winMenu = nullptr;
u8 winStyleState = 0;
u8 winQuitFlag = 0;
u8 winAppState = 0;
u8 winMenuLoopActive = 0;
u8 winRestorePending = 0;
u8 winTogglePending = 0;
u8 winInsideSuspend = 0;
host::WinRect winClientRect;
i32 winFrameWidth = 0, winFrameHeight = 0;
i32 winScreenBpp = 32;
u8 winCursorMode = 2;
u32 winScreenSaverTimeout = 0, winPowerOffTimeout = 0;
u32 winScreenSaverDeadline = 0, winPowerOffDeadline = 0;
u32 winMenuModeWords[64];
u8 winPumpGuard = 0;

namespace {

// The screen saver's time-out when the desktop does not say (it never does
// through SDL): five minutes, and twice that for the monitor.
constexpr u32 kScreenSaverTimeoutMs = 300 * 1000;

// Storage behind winMenu, which stays null until winRegisterClasses points it here.
host::MenuBar menuBar;
std::vector<u8> captionStrip;

}  // namespace

// Sets 300000 ms for the screen saver and 600000 ms for the monitor, then starts both deadlines
// from a single clock reading.
void winReadIdleTimeouts()
{
    winScreenSaverTimeout = kScreenSaverTimeoutMs;
    winPowerOffTimeout = 2 * kScreenSaverTimeoutMs;
    u32 now = winGetTimeMs();
    winScreenSaverDeadline = now + winScreenSaverTimeout;
    winPowerOffDeadline = now + winPowerOffTimeout;
}

// Uses the stored time-outs, so winReadIdleTimeouts must have run; with time-outs of zero both
// deadlines would equal the present time.
void winMoveIdleDeadlines()
{
    u32 now = winGetTimeMs();
    winScreenSaverDeadline = now + winScreenSaverTimeout;
    winPowerOffDeadline = now + winPowerOffTimeout;
}

void winGetFrameSize()
{
    // SDL sizes the client area itself; only the menu strip adds height.
    winFrameWidth = 0;
    // Depends on vidSettings, so vidSetup calls this again once it has stored new settings.
    winFrameHeight = vidSettings.noMenu ? 0 : host::kMenuStripHeight;
}

void winRegisterClasses()
{
    menuBar = host::MenuBar{};
    winMenu = &menuBar;
    const char* error = nullptr;
    if (!host::videoStart(&error)) {
        // Without a display the game would run on unseen: say so and end.
        winFatalError("No display can be opened: %s", error ? error : "unknown reason");
    }
    // Read only after videoStart, which has to open the display first.
    winScreenBpp = host::screenBpp();
}

bool winCreateMainWindow()
{
    host::WinRect outer{host::kDefaultPosition, host::kDefaultPosition, host::kDefaultPosition, host::kDefaultPosition};
    outer.right = outer.left + winPlacement.width;
    outer.bottom = outer.top + winPlacement.height;
    // This left value marks a placement without a saved position: the window then keeps the
    // default position and takes only its size from the placement. Otherwise left 100 and width
    // 640 give right 740.
    if (winPlacement.left != static_cast<i32>(0x80000000u)) {
        outer = host::WinRect{winPlacement.left, winPlacement.top, winPlacement.left + winPlacement.width,
                              winPlacement.top + winPlacement.height};
    }
    const char* title = platformHooks.appInfo && platformHooks.appInfo->name ? platformHooks.appInfo->name : "";
    winMainWnd = host::createWindow(title, outer);
    if (!winMainWnd)
        return false;
    host::setMenuBar(winMainWnd, winMenu);
    // The program icon: a picture named after the program in its folder.
    std::string icon = host::programFolder() + "/" + title + ".bmp";
    // A missing icon is only logged and the window is still created. With the title "Game" the
    // file looked for is Game.bmp in the program folder.
    if (!host::setWindowIcon(winMainWnd, icon.c_str()))
        logPrintf("WIN: No window icon (%s)", icon.c_str());
    winSetEventSource(nullptr);
    // SDL sends no WM_CREATE, so the procedure is called directly, after winMainWnd has been set.
    winMainWndProc(WM_CREATE, 0, 0);
    return true;
}

void winDestroyMainWindow()
{
    if (!winMainWnd)
        return;
    // Swapped before the window is destroyed, so that the pump no longer reads from the source
    // opened with it.
    winSetEventSource(std::make_unique<host::ListEventSource>());
    host::destroyWindow(winMainWnd);
    host::videoStop();
    winMainWnd = nullptr;
    // winMenu keeps pointing at menuBar; only its items go.
    if (winMenu)
        winMenu->items.clear();
}

bool winIsMinimized()
{
    return host::isMinimized(winMainWnd);
}

bool winGetFrameState(WinFrameState* state)
{
    // On false, state is left untouched.
    if (!winMainWnd)
        return false;
    host::WinRect rect = host::windowRect(winMainWnd);
    *state = {rect.left, rect.top, rect.width(), rect.height(), host::isMaximized(winMainWnd),
              host::isMinimized(winMainWnd)};
    return true;
}

void winSetTitle(const char* text)
{
    if (winMainWnd)
        host::setWindowTitle(winMainWnd, text);
}

void winSetCaptionImages(const void* pixels, u32 width)
{
    // The window manager draws the title bar, so the strip is only kept.
    if (!pixels || !width) {
        captionStrip.clear();
        return;
    }
    // The caller must supply width times 128 bytes, for example 32768 for a width of 256. They are
    // copied, so its buffer may be released afterwards.
    size_t bytes = static_cast<size_t>(width) * 128;
    const u8* source = static_cast<const u8*>(pixels);
    captionStrip.assign(source, source + bytes);
}

i32 winDialogBox(const host::DialogRequest& request)
{
    // Remembered before the dialog opens, so that suspend and resume stay paired. In window mode
    // neither runs, and sound output is not interrupted.
    bool leaveFullScreen = vidCurrentMode.kind == VIDMODE_DDRAW;
    if (leaveFullScreen)
        vidSuspendDisplay(false);
    i32 result = host::showDialog(request);
    if (leaveFullScreen)
        vidResumeDisplay();
    return result;
}

i32 winViewTextFile(const char* path)
{
    // Handled before full screen is left below, because winDialogBox does its own suspend and
    // resume.
    if (!path || !fileExists(path)) {
        host::DialogRequest request;
        request.templateId = 140;
        request.title = "File Not Found";
        request.text = std::string("Could not find the file:\n") + (path ? path : "") +
                       "\n\nMake sure the program is properly installed and retry.";
        request.buttons = {"OK"};
        request.closeResult = 0;
        winDialogBox(request);
        return 0;
    }
    bool leaveFullScreen = vidCurrentMode.kind == VIDMODE_DDRAW;
    if (leaveFullScreen)
        vidSuspendDisplay(false);
    bool shown = host::shellOpen(path);
    // Runs whether or not the viewer opened, so a failure also brings full screen and sound back.
    if (leaveFullScreen)
        vidResumeDisplay();
    return shown ? 1 : 0;
}
