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

// The game-state words that the data managers read and set. They belong to
// the gameplay, which points these at its own words at start-up; until then
// they point at words of their own (player 1 of one, medium difficulty, no
// level, no network session).
struct GameDataWords {
    i32* currentPlayer;
    i32* numLocalPlayers;
    i32* difficulty;
    char* levelName;  // zero-terminated, levelNameSize bytes of room
    u32 levelNameSize;
    bool (*inNetworkSession)();
};
extern GameDataWords gameDataWords;

void CreateGlobalDataManagers();
void DestroyGlobalDataManagers();
// The store of the player whose turn it is: the second while the current
// player is 2, otherwise the first. Null before CreateGlobalDataManagers.
GlobalDataManager* GetGlobalData();
// The store of a local player (1 or 2), or null.
GlobalDataManager* GetPlayerGlobalData(i32 player);
