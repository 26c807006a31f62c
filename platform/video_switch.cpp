// Setting a video mode, closing the display, and taking it down and up
// again around minimising, dialogs and Alt+Enter.
#include "platform/video.h"

#include "host/sdl_window.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/spy.h"
#include "platform/video_internal.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

namespace {

// How long one wait for a window message may take before the waiter looks
// again at the window and the quit flag.
constexpr u32 kRestoreWaitMs = 1000;
constexpr u32 kPaintWaitMs = 2000;

bool splashHidden = false;
u8 soundWasOpen = 0;

void freeSlot(VidSurface*& slot)
{
    if (!slot)
        return;
    if (slot->pixels)
        vidUnlock(slot);
    vidUnlinkSurface(slot);
    vidFreeSurface(slot);
    slot = nullptr;
}

void clearToBlack(VidSurface* surface)
{
    if (!surface || !surface->store)
        return;
    u32 rowBytes = surface->width * (surface->bpp / 8u);
    for (u32 y = 0; y < surface->height; ++y)
        std::memset(surface->store + static_cast<size_t>(y) * surface->storePitch, 0, rowBytes);
}

// Counts of surfaces: simple access gets one back buffer (and a flip chain
// of two in full screen); direct access takes the request's counts.
void setSurfaceCounts(const VidMode& request, VidMode& match)
{
    if (request.access == VAM_SIMPLE) {
        match.backCount = 1;
        match.flipCount = match.kind == VIDMODE_DDRAW ? 2 : 0;
    } else if (request.access == VAM_DIRECT) {
        match.flipCount = request.flipCount;
        match.backCount = request.backCount;
    }
    match.flipCount = std::min<u8>(match.flipCount, 3);
    match.backCount = std::min<u8>(match.backCount, 3);
    if (match.kind == VIDMODE_DIB)
        match.backCount = std::max<u8>(match.backCount, 1);
}

bool buildFullScreen(VidMode& match)
{
    winSetWindowStyle(true, true);
    if (!vidCreateFlipChain(match))
        return false;
    vidSetDdPalette();
    if (match.bpp == 16) {
        vidCurrentMode.redMask = 0xF800;
        vidCurrentMode.greenMask = 0x07E0;
        vidCurrentMode.blueMask = 0x001F;
        vidCurrentMode.matchMasks = 1;
    } else if (match.bpp == 32) {
        vidCurrentMode.redMask = 0xFF0000;
        vidCurrentMode.greenMask = 0x00FF00;
        vidCurrentMode.blueMask = 0x0000FF;
        vidCurrentMode.matchMasks = 1;
    }
    vidInitBlitters();
    vidWindowPresent = nullptr;
    return true;
}

bool createBackBuffers()
{
    for (u32 i = 0; i < vidCurrentMode.backCount; ++i) {
        VidMode shape = vidCurrentMode;
        shape.placement = 3;
        vidBackSlots[i] = vidCreateSurface(&shape);
        if (!vidBackSlots[i])
            return false;
    }
    return true;
}

// A switch that failed after the old display was closed: take down what
// was built, so that the next request starts from no display.
bool abandonSwitch()
{
    vidCloseDisplay(false);
    vidCurrentMode.kind = 255;
    vidDisplayFlags &= ~VIDF_SWITCHING;
    return false;
}

}  // namespace

bool vidRunSetMode(VidMode* request)
{
    if (vidSettings.setMode)
        return vidSettings.setMode(request) != 0;
    return vidSetMode(request);
}

bool vidSetMode(VidMode* request)
{
    if (!request)
        return false;
    vidDisplayFlags |= VIDF_SWITCHING;
    VidMode match;
    if (vidFindMode(request, &match, 1) != 1) {
        vidRecordError(VIDERR_UNSUPPORTED_MODE);
        vidDisplayFlags &= ~VIDF_SWITCHING;
        return false;
    }
    if (vidPixels)
        vidUnlock(nullptr);
    bool sameKind = vidCurrentMode.kind == match.kind;
    setSurfaceCounts(*request, match);
    if (!splashHidden) {
        splashHidden = true;
        winHideSplash();
    }
    // The size published is that of the mode matched, which a request of
    // width or height 0 ("any") leaves to the list.
    vidGameWidth = match.width;
    vidGameHeight = match.height;
    vidBitsPerPixel = match.bpp;
    vidPixelShift = match.bpp / 16u;
    vidRequestedMode = *request;
    vidCloseDisplay(sameKind);
    vidCurrentMode = match;

    if (match.kind == VIDMODE_DIB) {
        if (!vidCreateDibSection(match))
            return abandonSwitch();
        winSnapWindowSize();
        winSetWindowStyle(false, true);
    } else if (!buildFullScreen(match)) {
        return abandonSwitch();
    }
    vidComputePixelFormat();
    if (match.kind != VIDMODE_DIB && !createBackBuffers())
        return abandonSwitch();
    if (winMainWnd)
        host::raiseWindow(winMainWnd);
    // The first display opens sound output. DirectSound bound its output to
    // the window, so each later change of kind had to reopen it; the output
    // here is bound to no window, and an open one stays open across the
    // switch (Alt+Enter does not break the music).
    if (!sameKind && !sndOutputOpen)
        sndStartOutput();
    vidDisplayFlags &= ~VIDF_SWITCHING;
    return true;
}

void vidCloseDisplay(bool resize)
{
    if ((vidDisplayFlags & VIDF_CLOSING) || !vidFrontSlots[0])
        return;
    u32 kind = vidFrontSlots[0]->kind;
    for (int i = 0; i < 3; ++i) {
        freeSlot(vidBackSlots[i]);
        if (kind == VIDMODE_DDRAW)
            clearToBlack(vidFrontSlots[i]);
    }
    for (VidSurface*& slot : vidFrontSlots)
        freeSlot(slot);
    vidDisplayFlags |= VIDF_CLOSING;
    if (kind == VIDMODE_DIB)
        vidDeleteDibSection();
    if (vidPixels) {
        vidPixels = nullptr;
        vidPitch = 0;
    }
    vidDisplayFlags &= ~VIDF_CLOSING;
    if (kind == VIDMODE_DDRAW || kind == VIDMODE_DIB)
        logPrintf("VID: %s%s", resize ? "Resizing display " : "Closing display ",
                  kind == VIDMODE_DDRAW ? "(DirectDraw)" : "(DIBSection)");
}

void vidToggleFullscreen()
{
    if (vidSettings.displaySwitch) {
        vidSettings.displaySwitch(0);
        return;
    }
    if (vidRequestedMode.access != VAM_DIRECT && !vidSettings.noWindowModes) {
        if (vidRequestedMode.access != VAM_SIMPLE)
            return;
        VidMode mode = vidRequestedMode;
        if (vidCurrentMode.kind == VIDMODE_DIB)
            mode.kind = VIDMODE_ANYFULLSCREEN;
        else if (vidCurrentMode.kind == VIDMODE_DDRAW)
            mode.kind = VIDMODE_ANYWINDOWED;
        vidRunSetMode(&mode);
        return;
    }
    vidSuspendDisplay(true);
    vidRestoreSurfaces(true);
}

void vidSuspendDisplay(bool wait)
{
    vidDisplayFlags |= VIDF_SUSPENDED;
    winInsideSuspend = 1;
    if (winMainWnd) {
        if (vidCurrentMode.kind == VIDMODE_DDRAW)
            host::setFullscreen(winMainWnd, false);
        host::minimizeWindow(winMainWnd);
    }
    soundWasOpen = sndOutputOpen;
    vidDisplayFlags &= ~VIDF_SUSPENDED;
    if (soundWasOpen)
        sndStopOutput();
    if (!wait)
        return;
    // Wait for the player to bring the window back; a close request ends
    // the wait, and so does a window that is no longer minimised.
    while (!winWaitMessage(WM_SYSCOMMAND, SC_RESTORE, 0xFFF0, 0, 0, true, kRestoreWaitMs) && !winQuitFlag &&
           winIsMinimized()) {
    }
    vidResumeDisplay();
}

void vidResumeDisplay()
{
    vidDisplayFlags |= VIDF_RESUMING;
    if (winMainWnd && vidCurrentMode.kind == VIDMODE_DDRAW) {
        host::restoreWindow(winMainWnd);
        host::showWindow(winMainWnd, true);
        host::setFullscreen(winMainWnd, true);
        vidSetDdPalette();
    }
    if (soundWasOpen)
        sndStartOutput();
    soundWasOpen = 0;
    vidDisplayFlags &= ~VIDF_RESUMING;
    winInsideSuspend = 0;
}

void vidRestoreDisplay()
{
    bool reopen = sndOutputOpen || soundWasOpen;
    if (sndOutputOpen)
        sndStopOutput();
    winWaitMessage(WM_PAINT, 0, 0, 0, 0, false, kPaintWaitMs);
    if (reopen)
        sndStartOutput();
}

void vidRestoreSurfaces(bool reenterMode)
{
    // Memory surfaces are never lost; only the full screen and its palette
    // come back.
    if (vidCurrentMode.kind != VIDMODE_DDRAW)
        return;
    if (reenterMode && winMainWnd)
        host::setFullscreen(winMainWnd, true);
    vidSetDdPalette();
}
