// The fixed-rate game loop of one level.
#pragma once

#include "platform/types.h"

// Frames whose back buffer is still to be cleared before drawing.
extern i32 BackBufferClearCount;
