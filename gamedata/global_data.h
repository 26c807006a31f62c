// The data store of each local player, held in memory for the whole run.
#pragma once

#include "gamedata/data_store.h"

// The store of the player whose turn it is.
DataStore* GetGlobalData();
