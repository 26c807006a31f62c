// Placeholder display state until the display module lands.
#include "engine/display.h"

u8 SplitOrientation = 0;
