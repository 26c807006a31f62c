// Placeholder until the per-player data stores land: there is none.
#include "gamedata/global_data.h"

DataStore* GetGlobalData()
{
    return nullptr;
}
