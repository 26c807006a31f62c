// The per-player data stores: one for each local player, held in memory.
#pragma once

class DataStore;

// The current player's store; null while none exists.
DataStore* GetGlobalData();
