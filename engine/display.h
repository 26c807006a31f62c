// Display modes, viewports and frames: the engine's side of the video layer.
#pragma once

#include "engine/light_map.h"
#include "platform/log.h"
#include "platform/types.h"
#include "platform/video.h"

// Two viewports: 0 one above the other, otherwise side by side. Set by the
// level loader.
extern u8 SplitOrientation;
extern i32 PlayerCount;
extern i32 ViewportCount;        // 1 to 4
extern i32 ViewportWidth;
extern i32 ViewportHeight;
// 1 when the full-screen kind reports hardware blits over linear video memory.
extern u8 HardwareAvailable;
// The surface BeginFrame locked (BACK_BUFFER_*).
enum : i32 {
    BACK_BUFFER_NONE = 0,
    BACK_BUFFER_FLIP = 1,      // the flip chain's back surface
    BACK_BUFFER_SYSTEM = 2,    // the first back buffer in system memory
    BACK_BUFFER_PLATFORM = 3,  // the platform's current back buffer (simple access)
};
extern i32 BackBufferChoice;

// The back buffer BeginFrame locked, as it locked it (the viewport code may
// move vidPixels to a view); null outside a frame.
extern u8* FramePixels;
extern i32 FramePitch;
// The size of that buffer, the whole screen's, while a view narrows
// vidGameWidth and vidGameHeight to its own; 0 outside a frame.
extern u32 FrameWidth, FrameHeight;


// What the display needs from the game, filled before the platform starts.
// Until then the switches read as their defaults (triple buffering on, the
// others off), there is no view origin or light level to set, and a fatal
// error ends the program through the platform.
struct DisplayHooks {
    bool (*tripleBuffering)() = [] { return true; };
    bool (*hardwareAcceleration)() = [] { return false; };
    bool (*lowDetail)() = [] { return false; };
    bool (*dedicatedServer)() = [] { return false; };
    // Sets both the drawing and the base view origin of the local player.
    void (*setLocalViewOrigin)(i32 x, i32 y) = [](i32, i32) {};
    u8 (*localLightLevel)() = [] { return u8{0}; };
    // The game's share of InitEngine: resetting the quit reason.
    void (*initGame)() = [] {};
    // Shows the message and ends the program; must not return.
    void (*fatalError)(const char* message) = [](const char* message) { winFatalError("%s", message); };
};
extern DisplayHooks displayHooks;

// What the display needs from the front end's desktop, filled before the
// platform starts; until then no front-end frame is drawn and there is no
// desktop to redraw.
struct DesktopHooks {
    // A front-end frame is being drawn (the hardware path then stays off).
    bool (*guiFrameActive)() = [] { return false; };
    // Marks the whole desktop for redrawing after a mode change.
    void (*invalidateDesktop)() = [] {};
};
extern DesktopHooks desktopHooks;

void InitEngine();
bool SetVideoModeRules(i32 depthMask);
int IsVideoModeAcceptable(VidMode* mode);
bool SetVideoMode(VidMode* mode);
[[noreturn]] void SetVideoModeFatal(VidMode* mode);
i32 SetVideoModeWithFallback(VidMode* mode);
int ToggleWindowedMode(int unused);
void LogVideoMode(VidMode* mode);
const char* VideoModeKindName(u32 kind);
void LayoutViewports();
// The ids by which the menu update hook finds the game's menu entries of
// the display switches.
enum : u16 {
    MENU_ID_AMBIENT_LIGHTING = 1,
    MENU_ID_MMX = 2,
    MENU_ID_HARDWARE = 3,
};
// The menu update hook: the MMX, hardware-acceleration and ambient-lighting
// entries become checks bound to their switches where they are available,
// greyed plain entries elsewhere. Returns 0.
i32 UpdateDisplayMenuChecks();

bool BeginFrame(i32 unused);
bool EndFrame();
bool PresentFrame(i32 unused);
