/*
 * Holds the single local player record and resets it at the points where play starts over. A game
 * start fills in lives, health and an empty score table, and a level start then clears movement
 * and timers and takes a snapshot of the items carried. Losing a life puts that snapshot back, so
 * a level start has to come before it. The functions work on LocalPlayer directly, and the index
 * they take serves for the player number and the character set-up. When a level goes, the record
 * drops its pointers into that level.
 */
#include "gameplay/player.h"

#include "engine/level_data.h"
#include "engine/property_list.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gamedata/level_manager.h"
#include "gameplay/command_line.h"
#include "gameplay/event_spawner.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/level_session.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/movement_tuning.h"
#include "gameplay/stored_sums.h"

#include <algorithm>
#include <cstring>

Tplayer LocalPlayer;
i32 LevelExitState = 0;
i32 LevelExitCounter = 0;

namespace {

constexpr i16 kFullHealth = 12;
constexpr i32 kFirstItemCount = 100;
constexpr u16 kPropertyFacesRight = 122;
constexpr u16 kPropertyStartHealth = 78;

bool multiplayerActive()
{
    return GetMPlay()->m_inSession != 0;
}

// Overwrites the player's light with the level's, so changes made to it during play end at a new
// level or a lost life.
void takeLevelLight(Tplayer& player)
{
    player.m_lightLevel = LevelLight.level;
    player.m_lightAlternate = LevelLight.alternate;
    player.m_lightTarget = LevelLight.target;
    player.m_lightOn = LevelLight.on;
    player.CameraSnapTicks = 1;
}

void clearCameraMove(Tplayer& player)
{
    player.m_cameraMoveTicks = player.m_cameraMoveX = player.m_cameraMoveY = 0;
}

}  // namespace

Tplayer::Tplayer()
{
    // The head and the first player fields start at zero but for the
    // markers of "nothing yet" below (the member initialisers do the rest).
    m_index = -1;
    m_animId = kNoAnimation;
    m_facing = 0;
    m_attackPower = 20;
}

// Only stores the tag; it takes effect at the next SetPlayerCharacter call, made at a game start,
// a level start or a lost life.
void SetPlayerStartTag(i32 tag)
{
    LocalPlayer.m_startTag = tag;
}

void InitPlayerForGame(i32 index)
{
    Tplayer& p = LocalPlayer;
    // The index counts from 0 but the number from 1, because CheckPlayerContact reads number 0 as
    // no player.
    p.m_playerNumber = index + 1;
    p.m_lives = 3;
    p.m_health = kFullHealth;
    p.m_attackReload = 35;
    SetPlayerCharacter(index, p.m_startTag);
    p.m_jumpSpeed = JumpSpeed;
    // Player::Hurt ignores damage while m_invulnerableTicks is not 0, so a negative value protects
    // as well as a positive one.
    p.m_blinkTicks = p.m_invulnerableTicks = -210;
    takeLevelLight(p);
    p.m_itemCount[0] = kFirstItemCount;
    p.m_presence = 2;
    p.m_facing = 1;
    // Well above the reload of 35, so the first attack need not wait; the gate below likewise
    // passes the minimum of 50 in attackRequest.
    p.m_attackTicks = 1000;
    p.m_actionGate = 65536;
    p.m_hudShown = 1;
    p.m_subState = 0;
    p.m_subStateTimer = 0;
    p.m_startFilmCans = p.m_startOskars = p.m_startPosters = 0;
    p.m_dancing = 0;
    std::memset(p.m_levelScore, 0, sizeof p.m_levelScore);
    std::memset(p.m_levelPosters, 0, sizeof p.m_levelPosters);
    std::memset(p.m_levelOskars, 0, sizeof p.m_levelOskars);
    std::memset(p.m_levelFilmCans, 0, sizeof p.m_levelFilmCans);
    std::memset(p.m_levelPlayed, 0, sizeof p.m_levelPlayed);
    p.m_triggerSoundTicks = -1;
    if (!multiplayerActive())
        std::strcpy(CurrentLevelName, CommandLineLevel);
    // GetGlobalData works on the current player's store, so CurrentPlayer is moved through the
    // local players and then put back to 1.
    for (i32 player = 1; player <= NumLocalPlayers; ++player) {
        CurrentPlayer = player;
        if (DataStore* store = GetGlobalData())
            store->Clear();
    }
    CurrentPlayer = 1;
    FirstLevelFlag = 0;
}

void ForgetPlayerLevelData()
{
    Tplayer& p = LocalPlayer;
    p.m_baseObject = nullptr;
    p.m_animation = nullptr;
    p.m_frame = nullptr;
    p.m_animId = kNoAnimation;
}

void InitPlayerForLevel(i32 index)
{
    Tplayer& p = LocalPlayer;
    p.m_health = kFullHealth;
    p.m_bonusTime = 0;
    SetPlayerCharacter(index, p.m_startTag);
    clearCameraMove(p);
    p.m_hurtTicks = 0;
    p.m_invulnerableTicks = p.m_blinkTicks = -210;
    SetHudFlag(0);
    p.m_linkedObject = p.m_linkKind = 0;
    // PlayerLoseLife restores these copies: 5 of an item here and 2 at death give 5 again. Slot 0
    // is refilled separately in both places.
    std::memcpy(p.m_levelStartItemCount, p.m_itemCount, sizeof p.m_itemCount);
    std::memcpy(p.m_levelStartItemFlags, p.m_itemFlags, sizeof p.m_itemFlags);
    takeLevelLight(p);
    std::memset(p.m_reserved7, 0, sizeof p.m_reserved7);
    std::memset(p.m_reserved21, 0, sizeof p.m_reserved21);
    p.m_reserved22 = 0;
    std::memset(p.m_reserved23, 0, sizeof p.m_reserved23);
    p.m_idleTicks = 0;
    p.m_leftLimit = 0;
    p.m_carryDx = p.m_carryDy = 0;
    // A step-on code or a smash does not carry over into another level.
    p.m_smashCount = p.m_codeIndex = p.m_lastCodeDigit = p.m_landTicks = 0;
    p.m_itemCount[0] = kFirstItemCount;
    // While LevelExitState is set, ControlPlayer ignores the player's input, so it must be 0
    // before play begins.
    LevelExitState = LevelExitCounter = 0;
    // A new level starts at rest: the run, slide or dash that took the player
    // through the last exit does not carry him on by himself.
    p.m_speedX = p.m_speedY = p.m_accelX = p.m_accelY = 0;
    p.m_sliding = p.m_dash = 0;

    p.m_animId = 0;
    p.SetAnimation(1);
    p.m_createFlags = kCreatedFromEventMap;
    if (const PropertyEntry* facing = p.FindProperty(kPropertyFacesRight))
        p.m_facing = facing->value() ? 1 : -1;
    // A missing, zero or negative property keeps full health. The cap keeps the value within 16
    // bits, so 40000 becomes 32767.
    if (const PropertyEntry* health = p.FindProperty(kPropertyStartHealth); health && health->intValue() > 0)
        p.m_health = static_cast<i16>(std::min(health->intValue(), 0x7fff));

    p.m_attackPower = Difficulty == DIFFICULTY_EASY ? 30 : Difficulty == DIFFICULTY_HARD ? 10 : 20;
}

void PlayerLoseLife(i32 index)
{
    Tplayer& p = LocalPlayer;
    p.m_health = kFullHealth;
    // Deaths in multiplayer or in a bonus level cost no life, but the rest of the reset still
    // runs.
    if (!multiplayerActive() && !LevelManager::IsBonusLevel(CurrentLevelName)) {
        StepWrapped(p.m_lives, -1);
        if (NumLocalPlayers == 1 && p.m_lives == 0)
            QuitReason = QUIT_GAME_OVER;
    }
    p.m_lifeLost = 1;
    p.m_attackReload = 35;
    SetPlayerCharacter(index, p.m_startTag);
    p.m_invulnerableTicks = p.m_blinkTicks = -350;
    clearCameraMove(p);
    p.m_hurtTicks = 0;
    p.m_linkedObject = p.m_linkKind = 0;

    // Items go back to their level start state; scores and per-level counters are not rolled back
    // here.
    std::memcpy(p.m_itemCount, p.m_levelStartItemCount, sizeof p.m_itemCount);
    std::memcpy(p.m_itemFlags, p.m_levelStartItemFlags, sizeof p.m_itemFlags);
    p.m_itemCount[0] = kFirstItemCount;
    p.m_selectedItem = 0;
    // Selects the highest-numbered item in stock: with items 0, 2 and 5 held, item 5. Slot 0 has
    // just been refilled, so the search finds at least that one.
    for (i32 item = kItemKinds - 1; item >= 0; --item)
        if (p.m_itemCount[item] != 0) {
            p.m_selectedItem = item;
            break;
        }

    p.m_carryDx = p.m_carryDy = 0;
    takeLevelLight(p);
    p.m_leftLimit = 0;
    clearCameraMove(p);
}
