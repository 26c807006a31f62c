// The message pump: every pending message goes through the keyboard hook
// (key messages) and the window procedure; display requests of the hook and
// the window procedure run between frames.
#include "platform/window.h"

#include "host/clock.h"
#include "host/event_source.h"
#include "host/sdl_window.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/net.h"
#include "platform/sound.h"
#include "platform/spy.h"
#include "platform/startup.h"
#include "platform/video.h"

namespace {

std::unique_ptr<host::EventSource> eventSource;

bool isKeyMessage(u32 msg)
{
    return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_SYSKEYDOWN || msg == WM_SYSKEYUP;
}

void dispatch(const host::WinMsg& message)
{
    if (isKeyMessage(message.msg))
        winKeyboardHook(0, static_cast<u32>(message.wParam), static_cast<u32>(message.lParam));
    winSendMessage(message.msg, message.wParam, message.lParam);
}

// The desktop's screen saver and monitor power-off are held off until the
// player has been idle for their time-outs; then the window is asked, as
// the system would ask it, once per idle spell.
void checkIdle(u32 deadline, u32 command, bool& asked)
{
    bool idle = static_cast<i32>(winGetTimeMs() - deadline) >= 0;
    if (!idle) {
        asked = false;
        return;
    }
    if (!asked) {
        asked = true;
        winSendMessage(WM_SYSCOMMAND, command, 0);
    }
}

void updateScreenSaver()
{
    // The desktop asks the main window; a process without one (a tool or a
    // test that loads game files) has nothing to ask, and would otherwise
    // wait for a repaint that never comes.
    if (!winMainWnd)
        return;
    static bool screenSaverAsked = false;
    static bool powerOffAsked = false;
    checkIdle(winScreenSaverDeadline, SC_SCREENSAVE, screenSaverAsked);
    checkIdle(winPowerOffDeadline, SC_MONITORPOWER, powerOffAsked);
    if (!screenSaverAsked)
        host::setScreenSaverEnabled(false);
}

}  // namespace

void winSetEventSource(std::unique_ptr<host::EventSource> source)
{
    if (source) {
        eventSource = std::move(source);
        return;
    }
    eventSource = host::openEventSources(winMainWnd, winGetTimeMs,
                                         [](const std::string& problem) { logPrintf("WIN: %s", problem.c_str()); });
}

void winUpdate()
{
    // A shut-down begun on another thread stops the main thread here, where
    // it holds no lock.
    winShutdownCheckpoint();
    if (winPumpGuard)
        return;
    winPumpGuard = 1;
    spyPump();
    sndUpdate();
    netRunAcceptCallbacks();
    host::WinMsg message;
    while (eventSource && eventSource->next(message))
        dispatch(message);
    winReportFailedOpenings();
    updateScreenSaver();
    if (winRestorePending)
        vidRestoreDisplay();
    else if (winTogglePending || vidIsSurfaceLost())
        vidToggleFullscreen();
    winRestorePending = 0;
    winTogglePending = 0;
    winClockPumpPass();
    winPumpGuard = 0;
}

bool winWaitMessage(u16 msg, u32 wParamValue, u32 wParamMask, u32 lParamValue, u32 lParamMask, bool untilRestored,
                    u32 timeoutMs)
{
    u32 start = winGetTimeMs();
    for (;;) {
        sndUpdate();
        netRunAcceptCallbacks();
        if (untilRestored && !winIsMinimized())
            return true;
        host::WinMsg message;
        if (!eventSource || !eventSource->next(message)) {
            if (winGetTimeMs() - start >= timeoutMs)
                return false;
            winSleep(2);
            continue;
        }
        if (message.msg == msg && (static_cast<u32>(message.wParam) & wParamMask) == wParamValue &&
            (static_cast<u32>(message.lParam) & lParamMask) == lParamValue)
            return true;
        if (message.msg == WM_CLOSE) {
            // A close request is never lost: it ends the wait.
            dispatch(message);
            return false;
        }
        // Nor is a change of the focus, which the game hears of only once.
        if (message.msg == WM_ACTIVATEAPP || message.msg == WM_SETFOCUS || message.msg == WM_KILLFOCUS)
            dispatch(message);
    }
}

void winSleep(u32 ms)
{
    if (winClockScripted())
        winClockAdvance(ms);
    else
        host::sleepMilliseconds(ms);
}
