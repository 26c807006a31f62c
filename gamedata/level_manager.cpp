// Placeholder until the level rules land: no level is a bonus level.
#include "gamedata/level_manager.h"

bool LevelManager::IsBonusLevel(const char*)
{
    return false;
}
