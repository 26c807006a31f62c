// Placeholder display: no mode is ever set until the video module lands.
#include "platform/video.h"

VidMode vidCurrentMode = {0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0};
VidMode vidRequestedMode = {};
u32 vidGameWidth = 0;
u32 vidGameHeight = 0;
u32 vidBitsPerPixel = 0;

bool vidGetVideoMemory(VidMemInfo*) { return false; }

void vidInit() {}
void vidShutdown() {}
void vidCloseDisplay(bool) {}
void vidSuspendDisplay(bool) {}
void vidResumeDisplay() {}
