// The window procedure of the main window.
#include "platform/window.h"

#include "host/sdl_present.h"
#include "host/sdl_window.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/video.h"

namespace {

// Resizing a window-mode display by hand sets a mode of the client size.
void resizeDisplay(u32 width, u32 height)
{
    // winSnapSizing leaves a drag alone in sizing mode 4, so the size arriving here need not be a
    // whole zoom of the game.
    if (vidCurrentMode.kind != VIDMODE_DIB || winIsMinimized() || (vidDisplayFlags & 3) ||
        vidSettings.sizingMode != 4 || width == 0 || height == 0)
        return;
    if (width == vidGameWidth && height == vidGameHeight)
        return;
    // Starts from the last requested mode, so everything but the size stays as it was asked for.
    VidMode mode = vidRequestedMode;
    mode.width = width;
    mode.height = height;
    vidRunSetMode(&mode);
}

void applyCursor()
{
    // Mode 0 hides the cursor everywhere, mode 2 only over a full-screen display; other values
    // show it.
    bool hide = winCursorMode == 0 || (winCursorMode == 2 && vidCurrentMode.kind == VIDMODE_DDRAW);
    host::setFrameCursorVisible(winMainWnd, !hide);
}

intptr_t systemCommand(uintptr_t wParam)
{
    switch (wParam & 0xFFF0) {
    case SC_KEYMENU:
        return 0;
    case SC_MINIMIZE:
        if (!(vidSettings.suspendOnMinimise && vidCurrentMode.kind == VIDMODE_DIB))
            vidSuspendDisplay(true);
        return 0;
    case SC_SCREENSAVE:
        // The signed difference survives the wrap of the millisecond clock: a deadline of
        // 0xFFFFFFF0 and a time of 0x10 give 32, so it has passed. This holds while the two lie
        // less than 2^31 ms apart.
        if (static_cast<i32>(winGetTimeMs() - winScreenSaverDeadline) < 0)
            return 0;
        logPrintf("WIN: Screensaver activating");
        // winUpdate acts on this after its message loop, ahead of a pending toggle, and then
        // clears both flags.
        winRestorePending = 1;
        host::setScreenSaverEnabled(true);
        return 0;
    case SC_MONITORPOWER:
        if (static_cast<i32>(winGetTimeMs() - winPowerOffDeadline) < 0)
            return 0;
        logPrintf("WIN: Monitor low-power activating");
        winRestorePending = 1;
        host::setScreenSaverEnabled(true);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

intptr_t winMainWndProc(u32 msg, uintptr_t wParam, intptr_t lParam)
{
    // Once the exit has begun every message is dropped, a close request included.
    if (winExiting)
        return 0;
    switch (msg) {
    case WM_CREATE:
        applyCursor();
        return 0;
    case WM_SIZE: {
        // The width is in the low word and the height in the high one: 0x01E00280 is 640 by 480.
        u32 width = static_cast<u32>(lParam) & 0xFFFF;
        u32 height = (static_cast<u32>(lParam) >> 16) & 0xFFFF;
        if (wParam != SIZE_MINIMIZED) {
            winClientRect = host::WinRect{0, 0, static_cast<int>(width), static_cast<int>(height)};
            resizeDisplay(width, height);
        }
        return 0;
    }
    case WM_SIZING: {
        auto* rect = reinterpret_cast<host::WinRect*>(lParam);
        host::WinRect before = *rect;
        // winSnapSizing changes the rectangle in place. With a game width of 640 and a frame of
        // 16, a dragged width of 1000 gives zoom (984 + 320) / 640 = 2, so 1296 if the work area
        // has room. The window is set only when the rectangle really changed.
        if (winSnapSizing(static_cast<u32>(wParam), *rect) &&
            (rect->width() != before.width() || rect->height() != before.height() || rect->left != before.left ||
             rect->top != before.top))
            host::setWindowRect(winMainWnd, *rect);
        return 1;
    }
    case WM_SETFOCUS:
        winReadKeyboardState();
        return 0;
    case WM_KILLFOCUS:
        // A key let go while another window has the focus may send no release here, so it must not
        // stay marked as held.
        winClearKeyTable();
        return 0;
    case WM_PAINT:
        // A full-screen display keeps its picture; the window mode paints
        // its back buffer again.
        if (vidCurrentMode.kind == VIDMODE_DDRAW)
            host::refreshWindow(winMainWnd);
        else
            vidPaintWindow();
        return 0;
    case WM_CLOSE:
        winQuitFlag = 1;
        return 0;
    case WM_ACTIVATEAPP:
        // The state is inverted: 0 while the application is active, 1 while it is not.
        winAppState = wParam ? 0 : 1;
        return 0;
    case WM_SETCURSOR:
        applyCursor();
        return 1;
    case WM_SETTINGCHANGE:
        winScreenBpp = host::screenBpp();
        winGetFrameSize();
        winSnapWindowSize();
        vidBuildModeList();
        return 0;
    case WM_CHAR:
    case WM_DEADCHAR:
        // Letters typed while the menu is open belong to the menu, not to the game.
        if (!winMenuLoopActive)
            winPostTypedChar(static_cast<u8>(wParam));
        return 0;
    case WM_COMMAND:
        winMenuCommand(static_cast<u32>(wParam & 0xFFFF));
        return 0;
    case WM_INITMENU:
        winBuildMenu();
        return 0;
    case WM_SYSCOMMAND:
        return systemCommand(wParam);
    case WM_ENTERMENULOOP:
        winMenuLoopActive = 1;
        return 0;
    case WM_EXITMENULOOP:
        winMenuLoopActive = 0;
        winReleaseHeldKeys();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        winPostMouseEvent(static_cast<u32>(wParam), static_cast<u32>(lParam));
        return 0;
    default:
        return 0;
    }
}

namespace {

intptr_t ownProcedure(void*, u32 message, uintptr_t wParam, intptr_t lParam)
{
    return winMainWndProc(message, wParam, lParam);
}

// Never null, since winSubclassMainWindow puts ownProcedure in place of a null argument;
// winSendMessage therefore calls it unchecked.
WinWindowProc currentProcedure = ownProcedure;

}  // namespace

WinWindowProc winSubclassMainWindow(WinWindowProc procedure)
{
    // Handed back so that the caller can pass messages on to it or put it back later.
    WinWindowProc previous = currentProcedure;
    currentProcedure = procedure ? procedure : ownProcedure;
    return previous;
}

intptr_t winSendMessage(u32 msg, uintptr_t wParam, intptr_t lParam)
{
    // Runs at once on the caller's thread, with no queue between, and returns the procedure's own
    // answer.
    return currentProcedure(winMainWnd, msg, wParam, lParam);
}
