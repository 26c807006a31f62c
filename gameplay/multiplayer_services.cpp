#include "gameplay/multiplayer_services.h"

#include "gamedata/level_manager.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"

#include <string>

namespace {
MultiplayerSession* session = nullptr;
MultiplayerSession* makePlainSession() { return new MultiplayerSession; }
}  // namespace

MultiplayerSession* (*MakeMPlay)() = makePlainSession;
GameObject* (*CreateRemotePlayerHook)(const char*, u32, u32, i32, i32) = [](const char*, u32, u32, i32, i32) -> GameObject* {
    return nullptr;
};
void (*SetRemotePlayerSlotHook)(GameObject*, u32) = [](GameObject*, u32) {};

i32 NetGameMode = 0;
i32 IsNetClient = 1;
i32 GameMode = 0;
EngineNetServices engineNetServices = {[] {}, [] {}, [] {}};

MultiplayerSession* GetMPlay()
{
    if (!session)
        session = MakeMPlay();
    return session;
}

void MultiplayerSession::Leave()
{
    if (session == this)
        session = nullptr;
    delete this;
}

void SpawnNetPlayerSprites()
{
    static const char* const kCharacters[] = {"Lum", "Pim", "Tob"};
    static const char kColours[] = {'R', 'G', 'Y', 'B'};
    const i32 character = GetWorldCharacter(LevelManager::GetWorld(CurrentLevelName));
    if (character < 0 || character > 2)
        return;
    MultiplayerSession* session = GetMPlay();
    for (u32 slot = 0; slot < 4; ++slot) {
        const i32 colour = session->m_slots[slot].colour;
        if (static_cast<i32>(slot) == session->m_localSlot || colour < 0 || colour > 3)
            continue;
        const std::string name = std::string("internet\\") + kColours[colour] + kCharacters[character];
        if (GameObject* remote = CreateRemotePlayerHook(name.c_str(), 0, 0, LocalPlayer.m_spawnX, LocalPlayer.m_spawnY))
            SetRemotePlayerSlotHook(remote, slot);
    }
}
