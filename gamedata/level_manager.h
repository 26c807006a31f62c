// The level rules.
#pragma once

#include "platform/types.h"

// The world (0 to 3) that the level belongs to; -1 for a level in no world.
i32 GetLevelWorld(const char* levelName);
