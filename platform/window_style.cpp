// Window styles (windowed or full screen), zooms of the game screen and the
// stored zoom presets of each game size.
#include "platform/window.h"

#include "host/sdl_window.h"
#include "platform/startup.h"
#include "platform/video.h"

#include <algorithm>

namespace {

bool fullScreenFromMaximised = false;

u32 gameSizeKey()
{
    return vidGameHeight << 16 | (vidGameWidth & 0xFFFF);
}

bool gameSizeKnown()
{
    return vidGameWidth > 0 && vidGameHeight > 0;
}

// Moves a window over the work area's right or bottom edge back inside it,
// never past its left or top edge: a window manager places a new window for
// its first, small size, often in the middle of the screen, and a stored
// place may lie on a screen that is no longer there.
void keepInside(host::WinRect& rect, const host::WinRect& area)
{
    const int dx = std::max(0, std::min(rect.right - area.right, rect.left - area.left));
    const int dy = std::max(0, std::min(rect.bottom - area.bottom, rect.top - area.top));
    rect = host::WinRect{rect.left - dx, rect.top - dy, rect.right - dx, rect.bottom - dy};
}

// The zoom of the stored preset for the game size (the last match wins).
void presetZoom(u32& zoomX, u32& zoomY)
{
    zoomX = zoomY = 1;
    u32 count = std::min<u32>(winSnapCount, 32);
    for (u32 i = 0; i < count; ++i) {
        if (winSnapTable[i].sizeKey == gameSizeKey()) {
            zoomX = std::max<u32>(winSnapTable[i].zoomX, 1);
            zoomY = std::max<u32>(winSnapTable[i].zoomY, 1);
        }
    }
}

void storePreset(u32 zoomX, u32 zoomY)
{
    u32 key = gameSizeKey();
    winSnapCount = std::min<u32>(winSnapCount, 32);
    if (zoomX == 1 && zoomY == 1) {
        for (u32 i = 0; i < winSnapCount;) {
            if (winSnapTable[i].sizeKey == key)
                winSnapTable[i] = winSnapTable[--winSnapCount];
            else
                ++i;
        }
        return;
    }
    for (u32 i = 0; i < winSnapCount; ++i) {
        if (winSnapTable[i].sizeKey == key) {
            winSnapTable[i].zoomX = static_cast<u16>(zoomX);
            winSnapTable[i].zoomY = static_cast<u16>(zoomY);
            return;
        }
    }
    if (winSnapCount < 32)
        winSnapTable[winSnapCount++] = WindowSnapPreset{key, static_cast<u16>(zoomX), static_cast<u16>(zoomY)};
}

// One dragged edge: the outer length of the nearest whole zoom, reduced
// while the moved edge leaves the work area.
void snapEdge(int& moving, int fixed, bool movingIsLow, int frame, int game, int workLow, int workHigh)
{
    int length = movingIsLow ? fixed - moving : moving - fixed;
    int zoom = std::max(1, (length - frame + game / 2) / game);
    for (;;) {
        int outer = zoom * game + frame;
        moving = movingIsLow ? fixed - outer : fixed + outer;
        bool inside = movingIsLow ? moving >= workLow : moving <= workHigh;
        if (inside || zoom == 1)
            return;
        --zoom;
    }
}

}  // namespace

void winSetWindowStyle(bool fullScreen, bool show)
{
    if (!winMainWnd)
        return;
    if (fullScreen) {
        // A maximised window's rectangle is the screen's: its manager gives
        // it back the size and place it had before, once it is restored.
        if (winStyleState == 1)
            fullScreenFromMaximised = host::isMaximized(winMainWnd);
        if (winStyleState == 1 && !fullScreenFromMaximised) {
            host::WinRect rect = host::windowRect(winMainWnd);
            winPlacement.left = rect.left;
            winPlacement.top = rect.top;
            winPlacement.width = rect.width();
            winPlacement.height = rect.height();
            winPlacement.valid = 1;
        }
        if (winMenu)
            winMenu->attached = false;
        winStyleState = 2;
        host::setFullscreen(winMainWnd, true);
        if (show && !host::isMaximized(winMainWnd))
            host::showWindow(winMainWnd, true);
        return;
    }
    bool wasFullScreen = winStyleState == 2;
    // Restored by its manager, which may not have done so yet: neither
    // placed nor sized here, which would race the manager.
    const bool backFromMaximised = wasFullScreen && fullScreenFromMaximised;
    fullScreenFromMaximised = false;
    host::setFullscreen(winMainWnd, false);
    if (wasFullScreen && winPlacement.valid && !backFromMaximised) {
        host::setWindowRect(winMainWnd, host::WinRect{winPlacement.left, winPlacement.top,
                                                      winPlacement.left + winPlacement.width,
                                                      winPlacement.top + winPlacement.height});
    }
    winStyleState = 1;
    winBuildMenu();
    if (!backFromMaximised)
        winSnapWindowSize();
    host::showWindow(winMainWnd, true);
    host::raiseWindow(winMainWnd);
}

void winSnapWindowSize()
{
    if (!winMainWnd || winStyleState == 2 || !gameSizeKnown())
        return;
    host::setMinimumSize(winMainWnd, vidSettings.sizingMode == 4 ? 1 : static_cast<int>(vidGameWidth) + winFrameWidth,
                         vidSettings.sizingMode == 4 ? 1 : static_cast<int>(vidGameHeight) + winFrameHeight);
    if (winFreeScale || host::isMaximized(winMainWnd) || host::isMinimized(winMainWnd))
        return;
    u32 zoomX = 1, zoomY = 1;
    if (vidSettings.sizingMode == 2 || vidSettings.sizingMode == 3)
        presetZoom(zoomX, zoomY);
    host::WinRect rect = host::windowRect(winMainWnd);
    rect.right = rect.left + static_cast<int>(zoomX * vidGameWidth) + winFrameWidth;
    rect.bottom = rect.top + static_cast<int>(zoomY * vidGameHeight) + winFrameHeight;
    keepInside(rect, host::workAreaFor(winMainWnd));
    host::setWindowRect(winMainWnd, rect);
}

bool winSnapSizing(u32 edge, host::WinRect& rect)
{
    if (winStyleState != 1 || !gameSizeKnown() || winFreeScale)
        return false;
    int w = static_cast<int>(vidGameWidth), h = static_cast<int>(vidGameHeight);
    if (vidSettings.sizingMode == 0) {
        // Exactly zoom 1, whatever was dragged.
        rect.right = rect.left + w + winFrameWidth;
        rect.bottom = rect.top + h + winFrameHeight;
        return true;
    }
    if (vidSettings.sizingMode > 3)
        return false;
    host::WinRect work = host::workArea();
    bool left = edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT;
    bool right = edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT;
    bool top = edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT;
    bool bottom = edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT;
    if (left)
        snapEdge(rect.left, rect.right, true, winFrameWidth, w, work.left, work.right);
    if (right)
        snapEdge(rect.right, rect.left, false, winFrameWidth, w, work.left, work.right);
    if (top)
        snapEdge(rect.top, rect.bottom, true, winFrameHeight, h, work.top, work.bottom);
    if (bottom)
        snapEdge(rect.bottom, rect.top, false, winFrameHeight, h, work.top, work.bottom);
    u32 zoomX = static_cast<u32>(std::max(1, (rect.width() - winFrameWidth) / w));
    u32 zoomY = static_cast<u32>(std::max(1, (rect.height() - winFrameHeight) / h));
    storePreset(zoomX, zoomY);
    return true;
}
