#include "gamedata/global_data.h"

// The stores arrive with the save slots; until then there is none.
DataStore* GetGlobalData()
{
    return nullptr;
}
