// Presents that know more of the frame than its pixels: one held as it was
// shown, and one whose whole view moved.
#pragma once

#include "platform/types.h"

// Shows again the frame presented last, which nothing has drawn over since,
// as a present does (the frame rate and a scripted clock count it) but with
// nothing to convert; false, and nothing done, when that frame is gone.
bool vidPresentHeld();
// Presents so far, held ones with them.
u32 vidPresentCount();
// Tells the next present that the whole view moved since the last one, so
// that its rows are converted without being compared.
void vidHintFrameMoved();
