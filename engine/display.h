// Display modes, viewports and frames.
#pragma once

#include "platform/types.h"

// Two viewports: 0 one above the other, otherwise side by side. Set by the
// level loader.
extern u8 SplitOrientation;
