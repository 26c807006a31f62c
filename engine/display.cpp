/*
 * Sets display modes, divides the screen into viewports and carries each frame from lock to
 * display. SetVideoModeRules registers the callbacks through which the platform filters and sets
 * modes; a request then falls back to another kind of display before it becomes fatal. For a
 * frame, BeginFrame picks and locks a surface, EndFrame unlocks it and PresentFrame shows it, in
 * that order. BackBufferChoice carries the pick between the three, so it must not change in
 * between.
 */
#include "engine/display.h"

#include "engine/blitters.h"
#include "engine/layer_renderer.h"
#include "engine/palette.h"
#include "engine/tile_cache.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/startup.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

u8 SplitOrientation = 0;
i32 PlayerCount = 1;
i32 ViewportCount = 1;
i32 ViewportWidth = 0;
i32 ViewportHeight = 0;
u8 HardwareAvailable = 0;
i32 BackBufferChoice = BACK_BUFFER_NONE;
u8* FramePixels = nullptr;
i32 FramePitch = 0;
u32 FrameWidth = 0, FrameHeight = 0;

namespace {

constexpr u32 CAP_HARDWARE = 1u << 0;
constexpr u32 CAP_BANK_SWITCHED = 1u << 1;
constexpr u32 CAP_BLITS = 1u << 3;
constexpr u32 WIDTH_MAX = 640;
constexpr u32 SIZING_MODE = 3;
// With two viewports each has half the light map, the second from this row.
constexpr i32 SECOND_VIEW_LIGHT_ROW = 32;

int setModeCallback(VidMode* mode) { return SetVideoModeWithFallback(mode); }
int modeFilterCallback(VidMode* mode) { return IsVideoModeAcceptable(mode); }

bool hardwareAccelerated() { return HardwareAvailable && displayHooks.hardwareAcceleration(); }

bool sameAsCurrent(const VidMode& mode)
{
    return mode.width == vidGameWidth && mode.height == vidGameHeight && mode.bpp == vidBitsPerPixel &&
           mode.kind == vidRequestedMode.kind && mode.access == vidRequestedMode.access &&
           mode.flipCount == vidRequestedMode.flipCount;
}

// Two back buffers, or three when triple buffering is allowed and they fit
// in the local video memory.
u8 directBackBufferCount(const VidMode& mode)
{
    VidMemInfo memory = {};
    if (!displayHooks.tripleBuffering() || !vidGetVideoMemory(&memory))
        return 2;
    // bpp / 4 is twice the bytes of a pixel, so the test asks for room for six screens: 640 x 480
    // at 16 bits needs 3686400 bytes. The 64-bit factor keeps the product from overflowing.
    u64 need = (u64{3} * mode.width * mode.height * mode.bpp / 4) & ~u64{1};
    return need < (memory.localTotal & ~u32{1}) ? 3 : 2;
}

void setMenuEntry(u16 id, bool available)
{
    MenuItem* entry = winFindMenuItem(id);
    if (!entry)
        return;
    entry->type = available ? MENU_BYTE_SWITCH : MENU_PLAIN;
    entry->flags = available ? 0 : MENU_GREYED;
}

void updateMenuChecks(int) { UpdateDisplayMenuChecks(); }

// Records the locked buffer apart from vidPixels. It returns true so that BeginFrame can chain it
// after a successful lock.
bool frameLocked(u8* pixels, i32 pitch)
{
    FramePixels = pixels;
    FramePitch = pitch;
    FrameWidth = vidGameWidth;
    FrameHeight = vidGameHeight;
    return true;
}

// One memset covers all the rows, as they lie one after another in LightMap.
void fillLightRows(i32 first, i32 count, u8 level)
{
    std::memset(LightMap[first], level, static_cast<size_t>(count) * LIGHT_MAP_COLUMNS);
}

}  // namespace

DisplayHooks displayHooks;
DesktopHooks desktopHooks;

void InitEngine()
{
    winUpdate();
    PlayerCount = 1;
    ViewportCount = 1;
    BuildNoiseTable();
    winUpdate();
    SetBlitters(8);
    winSetMenuUpdateHook(updateMenuChecks);
    winUpdate();
    displayHooks.initGame();
}

bool SetVideoModeRules(i32 depthMask)
{
    // -1 stands for both low mask bits. On a processor family below 6 the first menu mask is cut
    // to bit 0, while the second keeps the full value.
    if (depthMask == -1)
        depthMask = 3;
    VidSettings settings = {};
    settings.depthMenuMask = cpuFamily < 6 ? 1u : static_cast<u32>(depthMask);
    settings.depthMenuMask2 = static_cast<u32>(depthMask);
    settings.sizingMode = SIZING_MODE;
    settings.suspendOnMinimise = displayHooks.dedicatedServer() ? 1 : 0;
    settings.displaySwitch = ToggleWindowedMode;
    settings.modeFilter = modeFilterCallback;
    settings.setMode = setModeCallback;
    return vidSetup(&settings);
}

// Refuses widths over 640 and depths other than 8 and 16. At 16 bits the processor must be of
// family 5 or later or have MMX.
int IsVideoModeAcceptable(VidMode* mode)
{
    if (mode->width > WIDTH_MAX)
        return 0;
    if (mode->bpp == 8)
        return 1;
    if (mode->bpp == 16)
        return cpuFamily < 5 && !cpuHasMMX ? 0 : 1;
    return 0;
}

// Changes the caller's mode in place: access, flipCount and backCount are overwritten to suit the
// kind. The steps after the switch run even when it failed or was not needed, so capabilities,
// palette and desktop are refreshed each time.
bool SetVideoMode(VidMode* mode)
{
    ReleaseTileCache();
    if (mode->kind == VIDMODE_DDRAW || mode->kind == VIDMODE_ANYFULLSCREEN) {
        mode->access = VAM_DIRECT;
    } else {
        mode->access = VAM_SIMPLE;
        mode->flipCount = 0;
        mode->backCount = 0;
    }

    bool ok = true;
    // An unchanged mode is not set again and counts as success. The comparison sees the caller's
    // flipCount, before a direct mode gets its new one.
    if (!sameAsCurrent(*mode)) {
        if (mode->access == VAM_SIMPLE) {
            mode->flipCount = 0;
            ok = vidSetMode(mode);
        } else {
            mode->flipCount = directBackBufferCount(*mode);
            mode->backCount = 1;
            ok = vidSetMode(mode);
            if (!ok)
                logPrintf("Could not set Mode!");
        }
    }

    // Asks about the full-screen kind whatever mode is current, so the answer also holds while the
    // game runs in a window.
    u32 caps = vidGetCaps(VIDMODE_DDRAW);
    HardwareAvailable = (caps & CAP_HARDWARE) && (caps & CAP_BLITS) && !(caps & CAP_BANK_SWITCHED) ? 1 : 0;
    ClearTileWorkTable();
    ApplyPalette();
    desktopHooks.invalidateDesktop();
    return ok;
}

void SetVideoModeFatal(VidMode* mode)
{
    char message[512];
    std::snprintf(message, sizeof message,
                  "Could not set video mode %ux%ux%u with %s\n\nMake sure that this mode is supported by your "
                  "adapter and that drivers for your video board are properly installed. If you have not "
                  "installed DirectX, please do so.",
                  mode->width, mode->height, unsigned{mode->bpp}, vidGetModeName(mode->kind));
    displayHooks.fatalError(message);
    // The function is declared noreturn, so the program must end even if the hook comes back.
    std::abort();
}

i32 SetVideoModeWithFallback(VidMode* mode)
{
    if (!SetVideoMode(mode)) {
        // SetVideoMode gives VIDMODE_ANY simple access, so the second try keeps the size and depth
        // but does without a flip chain.
        mode->kind = VIDMODE_ANY;
        if (!SetVideoMode(mode))
            SetVideoModeFatal(mode);
    }
    LayoutViewports();
    // Failure never gets this far, so the result is always 1.
    return 1;
}

// Alt+Enter and the window manager's maximise: the game's size in the other
// kind of display. A switch that fails sets the kind that was there again,
// so that the player goes on where he was; only a display that cannot be
// set at all ends the game.
int ToggleWindowedMode(int)
{
    // Copied first, because setting a mode can change vidRequestedMode and the way back needs the
    // old values.
    const VidMode before = vidRequestedMode;
    const bool windowed = vidCurrentMode.kind == VIDMODE_DIB;
    VidMode mode = before;
    mode.kind = windowed ? VIDMODE_ANYFULLSCREEN : VIDMODE_ANYWINDOWED;
    if (SetVideoMode(&mode)) {
        LayoutViewports();
        return 0;
    }
    logPrintf("Could not switch to %s, staying in %s", windowed ? "full screen" : "a window",
              windowed ? "the window" : "full screen");
    VidMode back = before;
    back.kind = windowed ? VIDMODE_ANYWINDOWED : VIDMODE_ANYFULLSCREEN;
    SetVideoModeWithFallback(&back);
    return 0;
}

const char* VideoModeKindName(u32 kind)
{
    // Indexed by the kind's number, so the order matters: 4 gives "VIDMODE_DIB", and 8 or more
    // gives "Unknown".
    static const char* const NAMES[] = {"VIDMODE_ANY", "VIDMODE_ANYWINDOWED", "VIDMODE_ANYFULLSCREEN",
                                        "VIDMODE_DDRAWWIN", "VIDMODE_DIB", "VIDMODE_DDRAW",
                                        "VIDMODE_DIRECT3D", "VIDMODES"};
    return kind < std::size(NAMES) ? NAMES[kind] : "Unknown";
}

void LogVideoMode(VidMode* mode)
{
    logPrintf("Changing video mode to: %dx%dx%d, %s, %s", static_cast<int>(mode->width),
              static_cast<int>(mode->height), int{mode->bpp}, mode->access ? "VAM_DIRECT" : "VAM_SIMPLE",
              VideoModeKindName(mode->kind));
}

// Sizes one view and places the local player's in the last position used. At 640 x 480, two views
// one above the other are 640 x 240 with the origin at (0, 240); four are 320 x 240 with it at
// (320, 240). Three views use quarter-size views and put it at the lower left, (0, 240).
void LayoutViewports()
{
    i32 w = static_cast<i32>(vidGameWidth);
    i32 h = static_cast<i32>(vidGameHeight);
    i32 x = 0;
    i32 y = 0;
    ViewportWidth = w;
    ViewportHeight = h;
    switch (ViewportCount) {
    case 2:
        if (SplitOrientation == 0) {
            ViewportHeight = h / 2;
            y = h / 2;
        } else {
            ViewportWidth = w / 2;
            x = w / 2;
        }
        break;
    case 3:
        ViewportWidth = w / 2;
        ViewportHeight = h / 2;
        y = h / 2;
        break;
    case 4:
        ViewportWidth = w / 2;
        ViewportHeight = h / 2;
        x = w / 2;
        y = h / 2;
        break;
    default:
        break;
    }
    displayHooks.setLocalViewOrigin(x, y);

    // The light map is refilled with one level; two views fill half of the rows each, from their
    // own starting rows.
    u8 level = displayHooks.localLightLevel();
    if (ViewportCount == 2) {
        fillLightRows(0, LIGHT_MAP_ROWS / 2, level);
        fillLightRows(SECOND_VIEW_LIGHT_ROW, LIGHT_MAP_ROWS / 2, level);
    } else {
        fillLightRows(0, LIGHT_MAP_ROWS, level);
    }
}

i32 UpdateDisplayMenuChecks()
{
    setMenuEntry(MENU_ID_MMX, cpuHasMMX != 0);
    setMenuEntry(MENU_ID_HARDWARE, HardwareAvailable != 0);
    // The reverse of the other entries: ambient lighting is offered only while hardware
    // acceleration is not in use.
    setMenuEntry(MENU_ID_AMBIENT_LIGHTING, !hardwareAccelerated());
    return 0;
}

bool BeginFrame(i32)
{
    if (vidRequestedMode.access == VAM_SIMPLE) {
        BackBufferChoice = BACK_BUFFER_PLATFORM;
        // A null surface stands for the platform's own buffer, and the frame is recorded only if
        // the lock succeeds.
        return vidLock(nullptr) && frameLocked(vidPixels, vidPitch);
    }
    if (vidRequestedMode.access != VAM_DIRECT) {
        BackBufferChoice = BACK_BUFFER_NONE;
        return false;
    }
    VidSurface* surface;
    // Drawing goes straight to the flip chain only with acceleration on and no front-end frame
    // under way; otherwise it goes to system memory and PresentFrame copies it over.
    if (hardwareAccelerated() && !desktopHooks.guiFrameActive()) {
        BackBufferChoice = BACK_BUFFER_FLIP;
        surface = vidGetSurface(VID_FLIP_CHAIN, 1);
    } else {
        BackBufferChoice = BACK_BUFFER_SYSTEM;
        surface = vidGetSurface(VID_BACK_BUFFERS, 0);
    }
    if (!surface || !vidLock(surface))
        return false;
    vidPixels = surface->pixels;
    vidPitch = surface->pitch;
    return frameLocked(vidPixels, vidPitch);
}

bool EndFrame()
{
    // Cleared before the unlock, so the frame record is gone even when unlocking fails.
    FramePixels = nullptr;
    FramePitch = 0;
    FrameWidth = FrameHeight = 0;
    if (vidRequestedMode.access == VAM_SIMPLE)
        return vidUnlock(nullptr);
    // Must find the same surface that BeginFrame locked, hence the stored choice rather than a
    // fresh test of the switches, which may have changed since.
    VidSurface* surface = BackBufferChoice == BACK_BUFFER_FLIP ? vidGetSurface(VID_FLIP_CHAIN, 1)
                          : BackBufferChoice == BACK_BUFFER_SYSTEM ? vidGetSurface(VID_BACK_BUFFERS, 0)
                                                  : nullptr;
    if (!surface || !vidUnlock(surface)) {
        logPrintf("Could not unlock backbuffer");
        return false;
    }
    // The pointer is no longer valid after the unlock; null makes the debug drawing return at
    // once.
    vidPixels = nullptr;
    vidPitch = 0;
    return true;
}

bool PresentFrame(i32)
{
    if (vidRequestedMode.access == VAM_SIMPLE)
        return vidPresent(nullptr);
    // A frame drawn in system memory has to reach the flip chain's back surface before the flip;
    // one drawn there directly needs only the flip.
    if (BackBufferChoice == BACK_BUFFER_SYSTEM) {
        VidBlit blit = {};
        blit.destination = vidGetSurface(VID_FLIP_CHAIN, 1);
        blit.source = vidGetSurface(VID_BACK_BUFFERS, 0);
        blit.method = 1;
        // The blit method is called directly only in VIDMODE_DDRAW and when its table entry is
        // set; otherwise vidPresent does the copy.
        if (vidCurrentMode.kind == VIDMODE_DDRAW && vidBlitMethods[1])
            vidBlitMethods[1](&blit);
        else
            vidPresent(&blit);
    }
    return vidFlip();
}
