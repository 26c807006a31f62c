#include "gameplay/player.h"

// The record's resets and stored form are written with the player's control;
// until then the record only exists.
Tplayer LocalPlayer;
i32 LevelExitState = 0;
i32 LevelExitCounter = 0;

Tplayer::Tplayer() = default;

bool Tplayer::Load(const std::string& recordName, File* file)
{
    return GameObject::Load(recordName, file);
}

bool Tplayer::Save(const std::string& recordName, File* file)
{
    return GameObject::Save(recordName, file);
}

void InitPlayerForGame(i32) {}
void InitPlayerForLevel(i32) {}
void PlayerLoseLife(i32) {}
