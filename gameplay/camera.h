// The scrolling of the player's view.
#pragma once

#include "platform/types.h"

void UpdateCamera(i32 player);
