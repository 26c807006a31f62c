// The table of sprite drawers.
#pragma once

#include "platform/types.h"

// Fills the drawer table for a screen depth: 8, or 16 for any other value.
void SetBlitters(i32 depth);
