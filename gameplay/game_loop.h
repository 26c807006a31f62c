// The game loop: runs the current level from its first tick until a quit
// reason ends it.
#pragma once

#include "platform/types.h"

void GameLoop();

// Frames drawn in the current level, and the tick clock's reading at the
// loop's last tick; a level snapshot keeps both.
extern u32 RenderedFrames;
extern u32 LastTickTime;
// The presented-frames-per-second extremes of the whole run.
extern i32 FrameRateMin;
extern i32 FrameRateMax;
