// The per-player data stores.
#pragma once

class DataStore;

// The current player's data store; null while there is none.
DataStore* GetGlobalData();
