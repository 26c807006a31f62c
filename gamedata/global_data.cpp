// Placeholder until the per-player managers land: one store for everybody.
#include "gamedata/global_data.h"

DataStore* GetGlobalData()
{
    static DataStore store("", "");
    return &store;
}
