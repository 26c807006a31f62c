// State shared by the video module's files: the display's surface slots,
// the live-surface list, the palette as presented, and error recording.
#pragma once

#include "platform/video.h"

// Result codes of the display stand-in, in the system's numbering.
enum : u32 {
    VIDERR_OUT_OF_MEMORY = 0x8007000E,
    VIDERR_INVALID_PARAMS = 0x80070057,
    VIDERR_NO_COLOR_KEY = 0x88760190,
    VIDERR_NOT_FLIPPABLE = 0x88760246,
    VIDERR_NOT_LOCKED = 0x88760248,
    VIDERR_LOCKED_SURFACE = 0x887600A0,
    VIDERR_UNSUPPORTED_MODE = 0x8876024E,
    VIDERR_OUT_OF_VIDEO_MEMORY = 0x8876017C,
    VIDERR_SURFACE_BUSY = 0x887601AE,
};

// The display's slots: the front surface and the flip chain's back buffers,
// and the back buffers the engine draws into.
extern VidSurface* vidFrontSlots[3];
extern VidSurface* vidBackSlots[3];
extern VidSurface* vidSurfaceList;
// The palette as 0x00RRGGBB, as the present shows 8-bit pixels.
extern u32 vidPaletteRgb[256];
// Routine that shows the window mode's back buffer in the window.
extern bool (*vidWindowPresent)();
// The one block that holds the window mode's back buffers.
extern u8* vidDibPixels;
// The value of the window-mode front surface's store: the window itself.
extern u8 vidWindowTag;
// Whether the full-screen stand-in is available (set by vidInit).
extern bool vidFullScreenAvailable;
// Capability bits reported for full screen (0: no hardware path).
extern u32 vidReportedCaps;

// The stand-in keeps the off-screen surfaces of video memory (placement 1 or
// 2 in full screen) in system memory. At most this many of them exist at
// once; a creation beyond answers "Out of Video Memory". No limit by default.
extern u32 vidVideoSurfaceLimit;
// What a display switch does to video memory: every such surface loses its
// pixels and comes back marked lost. Tests call it.
void vidLoseVideoSurfaces();

// Records a failure text unless vidErrorQuiet; always returns false.
bool vidRecordError(u32 code);

void vidLinkSurface(VidSurface* surface);
void vidUnlinkSurface(VidSurface* surface);
// A zeroed surface record with its own pixel memory of `pitch` bytes a row,
// 32-byte aligned; null when it cannot be allocated.
VidSurface* vidAllocSurface(const VidMode& shape, u32 pitch);
void vidFreeSurface(VidSurface* surface);

void vidComputePixelFormat();
void vidInitBlitters();
void vidInstallSoftBlitters();
bool vidCreateDibSection(const VidMode& mode);
void vidDeleteDibSection();
bool vidCreateFlipChain(const VidMode& mode);
bool vidPresentDib();
bool vidBlitSoft(VidBlit* blit);
bool vidBlitHw(VidBlit* blit);
bool vidBlitHwKeyed(VidBlit* blit);
bool vidBlitHwAlpha(VidBlit* blit);
void vidSetDdPalette();
void vidResetPresentTimes();
// A surface that goes is no longer the frame a held present shows.
void vidForgetShownSurface(const VidSurface* surface);
