// Presenting a finished frame: a flip of the full-screen chain, or the
// window mode's back buffer shown in the window; and the frame rate.
#include "platform/video.h"

#include "platform/present.h"

#include "host/sdl_present.h"
#include "platform/input.h"
#include "platform/video_internal.h"
#include "platform/window.h"

#include <algorithm>

namespace {

u32 presentTimes[256];
u32 presentIndex = 0;
// The surface presented last, which a held present shows again.
const VidSurface* shownSurface = nullptr;
bool frameMoved = false;

void recordPresentTime()
{
    presentTimes[presentIndex++ & 255] = winGetTimeMs();
    winClockFrameDrawn();
}

// The frame a surface holds, as the present shows it.
host::FrameDesc describeFrame(const VidSurface* surface, host::FrameChange change)
{
    host::FrameDesc frame;
    frame.pixels = surface->store;
    frame.pitch = static_cast<int>(surface->storePitch);
    frame.width = static_cast<int>(std::min(vidGameWidth, surface->width));
    frame.height = static_cast<int>(std::min(vidGameHeight, surface->height));
    frame.bpp = surface->bpp;
    frame.format16 = vidPixelFormat.code == 0x555 ? 0x555 : 0x565;
    frame.palette = vidPaletteRgb;
    frame.change = change;
    return frame;
}

// The surface presented last, which holds what it showed until the next
// present: the engine draws a frame and presents it before the window's
// events, which may repaint it, are seen again.
bool lastShownFrame(host::FrameDesc& frame)
{
    if (!shownSurface || !shownSurface->store)
        return false;
    frame = describeFrame(shownSurface, host::FrameChange::Unknown);
    return true;
}

bool showSurface(const VidSurface* surface, host::FrameChange change = host::FrameChange::Unknown)
{
    if (change == host::FrameChange::Unknown && frameMoved)
        change = host::FrameChange::Moved;
    frameMoved = false;
    if (!surface || !surface->store || !winMainWnd)
        return false;
    shownSurface = surface;
    host::setFrameSource(lastShownFrame);
    return host::presentFrame(winMainWnd, describeFrame(surface, change));
}

}  // namespace

void vidResetPresentTimes()
{
    std::fill(std::begin(presentTimes), std::end(presentTimes), 0u);
    presentIndex = 0;
}

int vidGetFrameRate()
{
    u32 now = winGetTimeMs();
    return static_cast<int>(std::count_if(std::begin(presentTimes), std::end(presentTimes),
                                          [now](u32 stamp) { return now - stamp <= 1000; }));
}

bool vidPresentDib()
{
    return showSurface(vidBackSlots[0]);
}

bool vidFlip()
{
    recordPresentTime();
    u32 chain = 0;
    while (chain < 3 && vidFrontSlots[chain] && vidFrontSlots[chain]->kind == VIDMODE_DDRAW)
        ++chain;
    if (chain < 2) {
        showSurface(vidFrontSlots[0]);
        return vidRecordError(VIDERR_NOT_FLIPPABLE);
    }
    // The front surface takes the first back buffer's pixels, each back
    // buffer the next one's, and the last the old front's.
    u8* front = vidFrontSlots[0]->store;
    for (u32 i = 0; i + 1 < chain; ++i)
        vidFrontSlots[i]->store = vidFrontSlots[i + 1]->store;
    vidFrontSlots[chain - 1]->store = front;
    return showSurface(vidFrontSlots[0]);
}

bool vidPresent(VidBlit* blit)
{
    VidBlit request{};
    if (!blit) {
        if (vidCurrentMode.kind == VIDMODE_DDRAW) {
            request = VidBlit{vidGetSurface(VID_FLIP_CHAIN, 1), nullptr, vidBackSlots[0], nullptr, 1};
            bool copied = vidBlitMethods[1] && vidBlitMethods[1](&request);
            bool flipped = vidFlip();
            return copied && flipped;
        }
        if (vidCurrentMode.kind != VIDMODE_DIB)
            return false;
        request = VidBlit{vidFrontSlots[0], nullptr, vidBackSlots[0], nullptr, 1};
        recordPresentTime();
        blit = &request;
    }
    if (blit->destination && blit->destination == vidFrontSlots[0] && blit->destination->store == &vidWindowTag)
        return vidWindowPresent && vidWindowPresent();
    if (blit->method > 3 || !vidBlitMethods[blit->method])
        return false;
    return vidBlitMethods[blit->method](blit);
}

bool vidPresentHeld()
{
    // Only the surface shown last that is still where the frame is shown
    // from: the flip chain's front, or the window mode's back buffer.
    const VidSurface* surface = shownSurface;
    if (!surface || surface->lost || (surface != vidFrontSlots[0] && surface != vidBackSlots[0]))
        return false;
    recordPresentTime();
    return showSurface(surface, host::FrameChange::Held);
}

u32 vidPresentCount()
{
    return presentIndex;
}

void vidHintFrameMoved()
{
    frameMoved = true;
}

void vidForgetShownSurface(const VidSurface* surface)
{
    if (surface == shownSurface)
        shownSurface = nullptr;
}

void vidPaintWindow()
{
    if (!winMainWnd)
        return;
    if (vidCurrentMode.kind == VIDMODE_DIB)
        vidPresentDib();
    else
        host::presentBlack(winMainWnd);
}
