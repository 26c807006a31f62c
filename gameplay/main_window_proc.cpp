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
    VidMode mode = vidCurrentMode;
    mode.kind = vidCurrentMode.kind == VIDMODE_DIB ? VIDMODE_ANYFULLSCREEN : VIDMODE_ANYWINDOWED;
    SetVideoModeWithFallback(&mode);
    if (frontEndServices.GuiDone())
        PlayLevelMusic();
    else
        PlayCdTrack(frontEndServices.IsHighScoreScreen() ? TRACK_HIGH_SCORES : TRACK_MENUS);
    sndEnabled = soundBeforeMinimise;
}

}  // namespace

void InstallMainWndProc() { previousProc = winSubclassMainWindow(MainWndProc); }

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
    } else if (wParam == SIZE_MAXIMIZED && vidCurrentMode.kind == VIDMODE_DIB) {
        VidMode mode = vidCurrentMode;
        mode.kind = VIDMODE_ANYFULLSCREEN;
        SetVideoModeWithFallback(&mode);
    }
    return result;
}
