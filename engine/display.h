// Display modes, viewports and frames: the engine's side of the video layer.
#pragma once

#include "engine/light_map.h"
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


// What the display needs from the game; gameplay installs them at start-up.
// Until then the switches read as their defaults and the rest do nothing,
// except fatalError, which ends the program through the platform.
struct DisplayHooks {
    bool (*tripleBuffering)();
    bool (*hardwareAcceleration)();
    bool (*lowDetail)();
    bool (*dedicatedServer)();
    bool (*guiFrameActive)();
    // Sets both the drawing and the base view origin of the local player.
    void (*setLocalViewOrigin)(i32 x, i32 y);
    u8 (*localLightLevel)();
    // The game's share of InitEngine: resetting the quit reason and
    // registering the object behaviours.
    void (*initGame)();
    // Shows the message and ends the program; must not return.
    void (*fatalError)(const char* message);
    // Marks the whole front-end desktop for redrawing after a mode change.
    void (*invalidateDesktop)();
};
extern DisplayHooks displayHooks;
// Puts every hook back to its default.
void ResetDisplayHooks();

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
