// Placeholder display: no mode is ever set until the video module lands.
#include "platform/video.h"

VidMode vidCurrentMode = {0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 0, 0};
VidMode vidRequestedMode = {};

void vidInit() {}
void vidShutdown() {}
void vidCloseDisplay(bool) {}
void vidSuspendDisplay(bool) {}
void vidResumeDisplay() {}
