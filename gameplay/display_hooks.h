// The display's hooks into the game: the display switches, the local view
// origin and light level, the game's share of InitEngine and the game's
// fatal error.
#pragma once

#include "engine/display.h"

DisplayHooks GameDisplayHooks();
