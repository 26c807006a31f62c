/*
 * Keeps the one network session object, pumps its messages and places the other players in the
 * level. GetMPlay makes the session on first use, and again after Leave has deleted it, so a
 * pointer fetched before Leave must not be used afterwards.
 */
#include "gameplay/multiplayer_services.h"

#include "gamedata/level_manager.h"
#include "gameplay/game_object.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"

#include <string>

namespace {
MultiplayerSession* session = nullptr;
}  // namespace

i32 NetGameMode = 0;
i32 IsNetClient = 1;
i32 GameMode = 0;
MultiplayerServices multiplayerServices;

MultiplayerSession* GetMPlay()
{
    if (!session)
        session = multiplayerServices.MakeSession();
    return session;
}

void PumpSession(bool sendStatus)
{
    // The session itself receives nothing while none is open; a status
    // goes out only within one.
    MultiplayerSession* s = GetMPlay();
    if (sendStatus && !s->m_inSession)
        return;
    s->ReceiveMessages();
    if (sendStatus)
        s->SendPosition();
}

void MultiplayerSession::Leave()
{
    // Cleared before the delete, so that the next GetMPlay makes a new session instead of
    // returning this one.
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
        // Skips the local player's own slot and slots whose colour is outside 0 to 3.
        if (static_cast<i32>(slot) == session->m_localSlot || colour < 0 || colour > 3)
            continue;
        // Colour 1 with character 2 gives "internet\GTob".
        const std::string name = std::string("internet\\") + kColours[colour] + kCharacters[character];
        if (GameObject* remote = objectServices.CreateRemotePlayer(name.c_str(), 0, 0, LocalPlayer.m_spawnX, LocalPlayer.m_spawnY))
            objectServices.SetRemotePlayerSlot(remote, slot);
    }
}
