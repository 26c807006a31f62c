// Placeholder until the snapshots land: nothing is stored or restored.
#include "gamedata/save_load_manager.h"

i32 SaveLoadManager::StorePlayerGame()
{
    return 1;
}

i32 SaveLoadManager::RestorePlayerGame()
{
    return 1;
}

SaveLoadManager* GetSaveLoadManager()
{
    static SaveLoadManager manager;
    return &manager;
}
