/*
 * Keeps one data store per local player and picks it by number or by the current player word. The
 * hooks start out pointing at variables here, so they can be read before the gameplay fills them
 * in.
 */
#include "gamedata/global_data.h"

#include <cstdio>
#include <memory>

namespace {

i32 ownCurrentPlayer = 1;
i32 ownNumLocalPlayers = 1;
i32 ownDifficulty = 1;
char ownLevelName[2] = {};

bool noNetworkSession() { return false; }

std::unique_ptr<GlobalDataManager> stores[kMaxLocalPlayers];

}  // namespace

GameDataHooks gameDataHooks = {&ownCurrentPlayer, &ownNumLocalPlayers, &ownDifficulty,
                               ownLevelName,      sizeof ownLevelName, noNetworkSession};

GlobalDataManager::GlobalDataManager() : DataStore(".", "ifm.ini") {}
GlobalDataManager::~GlobalDataManager() = default;

void CreateGlobalDataManagers()
{
    for (std::unique_ptr<GlobalDataManager>& store : stores) {
        store = std::make_unique<GlobalDataManager>();
        std::fputs("Starting GlobalDataManager\n", stderr);
    }
}

void DestroyGlobalDataManagers()
{
    for (std::unique_ptr<GlobalDataManager>& store : stores)
        store.reset();
}

// Players count from 1, so player 2 has stores[1]; the range test keeps 0 and 3 outside the array.
GlobalDataManager* GetPlayerGlobalData(i32 player)
{
    return player >= 1 && player <= kMaxLocalPlayers ? stores[player - 1].get() : nullptr;
}

GlobalDataManager* GetGlobalData() { return stores[*gameDataHooks.currentPlayer == 2 ? 1 : 0].get(); }
