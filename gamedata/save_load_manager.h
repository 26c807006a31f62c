// Level snapshots in the current player's data store.
#pragma once

#include "platform/types.h"

class SaveLoadManager {
public:
    // Writes the running level into the current player's store; 1.
    i32 StorePlayerGame();
    // Rebuilds the running level from that store; 1.
    i32 RestorePlayerGame();
};

// Null before the manager is made.
SaveLoadManager* GetSaveLoadManager();
