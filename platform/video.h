// Video modes and display switching; surfaces, palette and present.
#pragma once

#include "host/win_defs.h"
#include "platform/types.h"

#include <vector>

enum : u8 {
    VIDMODE_ANY = 0,
    VIDMODE_ANYWINDOWED = 1,
    VIDMODE_ANYFULLSCREEN = 2,
    VIDMODE_DDRAWWIN = 3,
    VIDMODE_DIB = 4,
    VIDMODE_DDRAW = 5,
    VIDMODE_DIRECT3D = 6,
    VIDMODES = 7,
};

enum : u8 { VAM_SIMPLE = 0, VAM_DIRECT = 1 };

// A video mode, a mode request, and the first part of every surface description.
struct VidMode {
    u32 placement;
    u32 width;
    u32 height;
    u8 bpp;
    u8 matchMasks;
    u32 redMask, greenMask, blueMask;
    u8 kind;
    u8 access;
    u8 flipCount;
    u8 backCount;
};

// The window settings the engine hands in through vidSetup.
struct VidSettings {
    u8 noWindowModes;
    u8 noMenu;
    u8 windowOption;
    u8 noAltEnter;
    u8 noReboot;
    u8 suspendOnMinimise;
    u32 depthMenuMask;
    u32 depthMenuMask2;
    u32 sizingMode;
    int (*displaySwitch)(int);
    int (*modeFilter)(VidMode*);
    int (*setMode)(VidMode*);
};

// One drawable surface. The first seven fields are those of VidMode.
struct VidSurface {
    u32 placement;
    u32 width, height;
    u8 bpp, matchMasks;
    u32 redMask, greenMask, blueMask;
    u8* pixels;           // first pixel while locked
    i32 pitch;            // bytes a row while locked
    u8* store;            // the pixel memory
    u32 storePitch;
    u32 kind;             // 5 full-screen surface, 4 window-mode surface, 0 released
    u8 lost;
    u32 colorKey;
    u8 hasColorKey;
    VidSurface* prev;
    VidSurface* next;
};

// A blit request; a null rectangle means the whole surface.
struct VidBlit {
    VidSurface* destination;
    host::WinRect* destinationRect;
    VidSurface* source;
    host::WinRect* sourceRect;
    u32 method;           // 1 copy, 2 copy with the source colour key, 3 destination alpha
};

struct VidPixelFormat {
    u32 code;             // red bits << 8 | green bits << 4 | blue bits
    u32 blueBits, blueMask;
    u32 greenShift, greenBits, greenMask;
    u32 redShift, redBits, redMask;
    u32 blueShift;
};

struct VidMemInfo {
    u32 localTotal, localFree, agpTotal, agpFree;
};

using VidBlitFn = bool (*)(VidBlit*);

// Display flags.
enum : u32 { VIDF_SUSPENDED = 1, VIDF_RESUMING = 2, VIDF_SWITCHING = 4, VIDF_CLOSING = 8 };

extern VidMode vidCurrentMode;
extern VidMode vidRequestedMode;
extern VidSettings vidSettings;
extern u32 vidGameWidth, vidGameHeight, vidBitsPerPixel, vidPixelShift;
extern u8* vidPixels;
extern i32 vidPitch;
extern VidPixelFormat vidPixelFormat;
extern u32 vidDisplayFlags;
extern u8 vidErrorQuiet;
extern VidBlitFn vidBlitMethods[4];
extern u8 vidPalette[256][4];          // red, green, blue, flags

// Modes and switching.
void vidInit();
void vidShutdown();
void vidBuildModeList();
bool vidSetup(const VidSettings* settings);
int vidFindMode(const VidMode* request, VidMode* out, int max);
const char* vidGetModeName(int kind);
u32 vidGetCaps(int kind);
bool vidSetMode(VidMode* request);
void vidCloseDisplay(bool resize);
void vidToggleFullscreen();
void vidRestoreDisplay();
void vidSuspendDisplay(bool wait);
void vidResumeDisplay();
void vidRestoreSurfaces(bool reenterMode);
bool vidIsSurfaceLost();
bool vidGetVideoMemory(VidMemInfo* out);
const char* vidGetErrorText();
bool vidCheckDdResult(u32 result);
int vidAcceptAnyMode(VidMode* mode);

// Surfaces, palette and present. vidGetSurface's lists: the flip chain
// (index 0 the front surface, 1 the surface behind it; a window has only its
// front surface) and the back buffers in system memory; null for an index
// beyond the list and for any other list.
enum : int { VID_FLIP_CHAIN = 1, VID_BACK_BUFFERS = 3 };
VidSurface* vidGetSurface(int list, int index);
bool vidLock(VidSurface* surface);
bool vidUnlock(VidSurface* surface);
VidSurface* vidCreateSurface(VidMode* description);
bool vidReleaseSurface(VidSurface* surface);
bool vidSetColorKey(VidSurface* surface, u32 key);
void vidSetPalette(const u8* entries, u8 forceStatics);
bool vidMakePixelTable(int form, void* out, const u8* entries, int count);
int vidGetFrameRate();
bool vidPresent(VidBlit* blit);
bool vidFlip();
void vidPaintWindow();

// The current mode list (after vidBuildModeList), best first.
const std::vector<VidMode>& vidModeList();
// Hands a mode request to the set-mode callback of the settings, or to
// vidSetMode when none is installed.
bool vidRunSetMode(VidMode* request);

// The display modes the full-screen stand-in offers, as the host reports
// them (tests replace it): fills at most max entries, returns the count.
extern int (*vidQueryDisplayModes)(VidMode* out, int max);
// Forgets the display modes taken, so that the next list asks again.
void vidForgetDisplayModes();
