// Placeholder until the level rules land: no level belongs to a world.
#include "gamedata/level_manager.h"

i32 GetLevelWorld(const char*)
{
    return -1;
}
