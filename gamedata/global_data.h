// Per-player global data: one data store for each local player, held in
// memory from start-up to shut-down, holding everything of his game that must
// outlive a level (counters, switch states, remembered enemies, snapshots).
#pragma once

#include "gamedata/data_store.h"
#include "platform/types.h"

class GlobalDataManager final : public DataStore {
public:
    GlobalDataManager();
    ~GlobalDataManager() override;
};

constexpr i32 kMaxLocalPlayers = 2;

// What the data managers and the CD player take from the gameplay, filled
// before the platform starts: the game-state words they read and set, and
// the snapshot of the level that a saved game stores. Until then the words
// are words of their own (player 1 of one, medium difficulty, no level, no
// network session) and the snapshot's work gives 0.
struct GameDataHooks {
    i32* currentPlayer;
    i32* numLocalPlayers;
    i32* difficulty;
    // The current level's file name, difficulty letter first
    // ("EBridgeA.lvl"), zero-terminated, levelNameSize bytes of room.
    char* levelName;
    u32 levelNameSize;
    bool (*inNetworkSession)();
    i32 (*storePlayerGame)() = [] { return 0; };
    i32 (*restorePlayerGame)() = [] { return 0; };
};
extern GameDataHooks gameDataHooks;

void CreateGlobalDataManagers();
void DestroyGlobalDataManagers();
// The store of the player whose turn it is: the second while the current
// player is 2, otherwise the first. Null before CreateGlobalDataManagers.
GlobalDataManager* GetGlobalData();
// The store of a local player (1 or 2), or null.
GlobalDataManager* GetPlayerGlobalData(i32 player);
