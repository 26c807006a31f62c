#include "gameplay/main_window_proc.h"

#include "engine/display.h"
#include "gamedata/cd_player.h"
#include "gameplay/frontend_services.h"
#include "platform/sound.h"
#include "platform/video.h"

u8 MainWndMinimized = 0;

namespace {

WinWindowProc previousProc = nullptr;
u8 soundBeforeMinimise = 0;
bool maximized = false;

void minimised()
{
    // A second minimise before the restore must not lose the sound switch.
    if (!MainWndMinimized)
        soundBeforeMinimise = sndEnabled;
    MainWndMinimized = 1;
    sndEnabled = 0;
    StopCdMusic();
}

void restored()
{
    MainWndMinimized = 0;
    // The other kind of display, from the request as Alt+Enter makes it:
    // the current mode's colour masks match no mode of the list.
    ToggleWindowedMode(0);
    if (frontEndServices.GuiDone())
        PlayLevelMusic();
    else
        PlayCdTrack(frontEndServices.IsHighScoreScreen() ? TRACK_HIGH_SCORES : TRACK_MENUS);
    sndEnabled = soundBeforeMinimise;
}

}  // namespace

void InstallMainWndProc()
{
    previousProc = winSubclassMainWindow(MainWndProc);
    maximized = false;
}

intptr_t MainWndProc(void* window, u32 message, uintptr_t wParam, intptr_t lParam)
{
    if (message == MM_MCINOTIFY)
        return 0;
    intptr_t result = previousProc ? previousProc(window, message, wParam, lParam) : 0;
    if (message != WM_SIZE)
        return result;
    if (wParam == SIZE_MINIMIZED) {
        minimised();
    } else if (wParam == SIZE_RESTORED && MainWndMinimized) {
        restored();
    } else if (wParam == SIZE_MAXIMIZED && !maximized && vidCurrentMode.kind == VIDMODE_DIB) {
        // The window manager's maximise asks for the whole screen: the pump
        // switches after this pass's messages, exactly as for Alt+Enter.
        winTogglePending = 1;
    }
    // Every size of a maximised window says so; only the first asks, so
    // that a window that is still maximised when it comes back from full
    // screen does not go straight back.
    if (wParam != SIZE_MINIMIZED)
        maximized = wParam == SIZE_MAXIMIZED;
    return result;
}
