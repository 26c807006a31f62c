// Video modes and display switching; surfaces, palette and present.
#pragma once

#include "platform/types.h"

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

extern VidMode vidCurrentMode;
extern VidMode vidRequestedMode;
// The game screen's size and depth, published by every mode switch.
extern u32 vidGameWidth;
extern u32 vidGameHeight;
extern u32 vidBitsPerPixel;

// Video memory in bytes: local total and free, AGP total and free.
struct VidMemInfo {
    u32 localTotal;
    u32 localFree;
    u32 agpTotal;
    u32 agpFree;
};
// False when there is no video memory to report.
bool vidGetVideoMemory(VidMemInfo* info);

void vidInit();
void vidShutdown();
void vidCloseDisplay(bool keepWindow);
void vidSuspendDisplay(bool wait);
void vidResumeDisplay();
