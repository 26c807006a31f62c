#include "gameplay/player_death.h"

#include "engine/file_object.h"
#include "engine/level_info.h"
#include "engine/sprite_library.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/event_spawner.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/level_session.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "platform/log.h"
#include "platform/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kSection[] = "player";
constexpr i32 kMusicNameCompared = 62;

// Ticks spent waiting for the death animation to reach its frames; a
// missing or short animation must not keep the player dead for ever.
i32 deathWaitTicks = 0;

i32 deathWaitLimit(const Tplayer& p)
{
    return PlayerAnimationTicks(p, ANIM_DEATH) + 70;
}

void restartMusic()
{
    if (ViewportCount == 1)
        sndStopMusic();
    const char* music = LevelInfoBlock.musicName();
    if (std::strncmp(music, CurrentMusicName(), kMusicNameCompared) != 0) {
        sndUnloadMusic();
        LoadMusicFile(music);
    } else
        sndRestartMusic();
    sndStartMusic();
    sndSetVolumes(1);
}

std::string levelKey(const char* name, i32 level)
{
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", name, level);
    return key;
}

// Dying in a bonus level leaves it for the next level, with the lives and
// the counters of the last store: what the bonus level added is dropped.
void leaveBonusLevel(Tplayer& p)
{
    p.m_bonusState = 2;
    std::snprintf(CurrentLevelName, sizeof CurrentLevelName, "%s", LevelInfoBlock.nextLevelName());
    LevelExitState = LevelExitCounter = 1;
    const DataStore* data = GetGlobalData();
    if (!data)
        return;
    const DataStore& store = *data;
    const DataValue zero = DataValue::FromInt(0);
    p.m_lives = store.Get(kSection, "lives", zero).AsInt();
    const i32 level = p.m_levelIndex;
    if (level < 0 || level >= kLevelSlots)
        return;
    p.m_levelScore[level] = store.Get(kSection, levelKey("levelscore", level), zero).AsInt();
    p.m_levelPosters[level] = store.Get(kSection, levelKey("levelposters", level), zero).AsInt();
    p.m_levelOskars[level] = store.Get(kSection, levelKey("leveloskars", level), zero).AsInt();
    p.m_levelFilmCans[level] = store.Get(kSection, levelKey("levelfilmcans", level), zero).AsInt();
}

// With two local players the turn passes to the other one: the level
// session changes it once the game loop has ended.
void endTurn()
{
    QuitReason = QUIT_LEVEL_COMPLETE;
    HotSeatChange = 1;
}

void markGameOver()
{
    if (DataStore* store = GetGlobalData())
        store->Set("game", "over", DataValue::FromBool(true));
}

// A player already out of lives: his game is over at once. (A pending game
// over would leave him lying dead, since nothing ends the pending state.)
void outOfLives(Tplayer& p)
{
    p.m_deathDelay = 0;
    if (QuitReason != QUIT_PLAYING)
        return;
    if (NumLocalPlayers < 2) {
        QuitReason = QUIT_GAME_OVER;
        return;
    }
    markGameOver();
    endTurn();
}

void respawn(Tplayer& p, i32 index)
{
    if (p.m_lives < 0) {
        outOfLives(p);
        return;
    }
    p.m_deathDelay = 0;
    ShowLevelStartMessage(0);
    restartMusic();
    ResetLevelObjects();
    PlayerLoseLife(index);
    RestoreCheckpoint(p);

    if (NumLocalPlayers < 2) {
        if (p.m_bonusState == 1)
            leaveBonusLevel(p);
    } else if (p.m_bonusState != 1) {
        // The turn ends: the game is stored for the player's next turn, and
        // is over once he has no lives left.
        FirstLevelFlag = 1;
        if (p.m_playerNumber == 0 || p.m_lives < 1)
            markGameOver();
        endTurn();
    } else {
        // Dying in a bonus level leaves it; the same player goes on, at the
        // level he entered it from.
        QuitReason = QUIT_LEVEL_COMPLETE;
        leaveBonusLevel(p);
    }
    p.CameraSnapTicks = 1;
    SpawnAroundPlayer();
    if (FirstLevelFlag) {
        // Stored here, so the next level start restores it as a change of
        // turn rather than store it again for every player as a new game.
        FirstLevelFlag = 0;
        if (SaveLoadManager* manager = GetSaveLoadManager())
            manager->StorePlayerGame();
    }
}

void endOfSequence(Tplayer& p, i32 index)
{
    logPrintf("Warping to beginning");
    PlayerDeathCounter = 0;
    sndMusicVolume = RememberedMusicVolume;
    const i32 frames = p.m_animId == ANIM_DEATH && p.m_animation ? p.m_animation->frameCount : 0;
    ForceAnim(&p, ANIM_DEATH, static_cast<i8>(frames > 0 ? std::min(frames - 1, 127) : 0));
    if (PlayerCount == 1 || LevelExitState == 0)
        respawn(p, index);
    else if (QuitReason == QUIT_PLAYING)
        QuitReason = QUIT_PENDING | QUIT_LEVEL_COMPLETE;
}

}  // namespace

void StoreCheckpoint()
{
    DataStore* store = GetGlobalData();
    SaveLoadManager* manager = GetSaveLoadManager();
    if (!store || !manager)
        return;
    manager->StorePlayerGame();
    store->Set(kSection, "checkpoint", DataValue::FromBlob(DataBlob()));
    MemFile file;
    store->WriteBinary(file);
    const std::vector<u8>& bytes = file.Bytes();
    store->Set(kSection, "checkpoint", DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size()))));
}

bool RestoreCheckpoint(Tplayer& p)
{
    DataStore* data = GetGlobalData();
    if (!data)
        return false;
    DataStore& store = *data;
    const DataBlob& stored = store.Get(kSection, "checkpoint", DataValue()).AsBlob();
    if (stored.size <= 0 || !stored.data)
        return false;
    // The blob lives in the store that is about to be cleared.
    const std::vector<u8> bytes(stored.data, stored.data + stored.size);
    DataStore parsed("", "");
    MemFile check(bytes.data(), bytes.size());
    if (!parsed.ReadBinary(check)) {
        logPrintf("Checkpoint damaged, restarting at the level start");
        return false;
    }
    const i32 lives = p.m_lives;
    store.Clear();
    MemFile file(bytes.data(), bytes.size());
    store.ReadBinary(file);
    if (SaveLoadManager* manager = GetSaveLoadManager())
        manager->RestorePlayerGame();
    store.Set(kSection, "checkpoint", DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size()))));
    p.m_health = 12;
    p.m_lives = lives;
    return true;
}

void StepPlayerDeath(Tplayer& p, i32 index)
{
    p.m_speedX = p.m_accelX = p.m_accelY = 0;
    if (p.m_speedY < 0)
        p.m_speedY = 0;
    if (PlayerDeathCounter == 0) {
        if (p.m_animId == ANIM_DEATH)
            return;
        p.m_animLock = 0;
        SetObjectAnim(&p, ANIM_DEATH, 1);
        PlayerDeathCounter = 1;
        deathWaitTicks = 0;
        if (p.m_deathDelay == 0)
            p.m_deathDelay = 350;
        RememberedMusicVolume = sndMusicVolume;
        return;
    }
    const bool waitedEnough = ++deathWaitTicks > deathWaitLimit(p);
    if (PlayerDeathCounter == 1) {
        if (p.m_frameIndex != 0 || waitedEnough)
            PlayerDeathCounter = 2;
    } else if (PlayerDeathCounter == 2) {
        if (p.m_frameIndex > 6 || waitedEnough)
            PlayerDeathCounter = 3;
    } else if (++PlayerDeathCounter >= kDeathSequenceEnd)
        endOfSequence(p, index);
}
