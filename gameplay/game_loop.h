// The game loop: one level from its first tick until a quit reason ends it.
// Logic runs in fixed ticks of the 70 Hz tick clock; the screen is drawn
// once a pass that had ticks due, however many it ran.
#pragma once

#include "platform/types.h"

// What the loop takes from the platform: the tick clock, the wait for the
// next tick, the frame and the sound volumes. Tests replace them to run the
// loop against a scripted clock without a screen.
struct GameLoopPlatform {
    u32 (*ticks)();
    // Returns once the tick is due (or sooner); the loop never sleeps past it.
    void (*waitForTick)(u32 tick);
    bool (*beginFrame)();
    // Unlocks the back buffer and presents it.
    void (*endFrame)();
    // 1 the current volumes, 2 silence, both with a short fade.
    void (*setVolumes)(u8 flags);
};
extern GameLoopPlatform gameLoopPlatform;
// Puts the platform's own operations back.
void ResetGameLoopPlatform();

constexpr i32 kMaxTicksPerPass = 35;  // a longer gap is given up and runs as one tick

// While above 0, each drawn frame first clears the back buffer and counts it
// down, and the player's tick moves the camera once more before he moves.
extern i32 BackBufferClearCount;
// Frames drawn, and the presented-frames-per-second extremes of the run.
extern u32 FrameCounter;
// The tick clock's reading at the loop's last pass; a level snapshot keeps it
// with the frame counter.
extern u32 LastTickTime;
extern i32 FrameRateMin;
extern i32 FrameRateMax;

// Runs the current level; returns when QuitReason is non-zero without the
// pending bit, or the window was closed.
void GameLoop();
// One logic tick.
void GameTick();
// The local player's part of a tick.
void TickLocalPlayer(i32 player);
