/*
 * Reads a player's results from one of two places: the arrays of LocalPlayer, or a data store that
 * has one key per result and world. Both routes meet in PlayerWorldResult, which checks the world
 * number before either is used, and PlayerScoreUpTo adds up through it. PlayWorldNext writes
 * instead, into the shared CurrentLevelName.
 */
#include "frontend/player_results.h"

#include "gamedata/global_data.h"
#include "gamedata/level_manager.h"
#include "gameplay/game_state.h"
#include "gameplay/player.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

constexpr const char* kSection = "player";

const char* keyOf(WorldResult what)
{
    switch (what) {
    case WorldResult::Score: return "levelscore";
    case WorldResult::Posters: return "levelposters";
    case WorldResult::Oskars: return "leveloskars";
    case WorldResult::FilmCans: return "levelfilmcans";
    }
    return "";
}

const i32* liveResults(WorldResult what)
{
    switch (what) {
    case WorldResult::Score: return LocalPlayer.m_levelScore;
    case WorldResult::Posters: return LocalPlayer.m_levelPosters;
    case WorldResult::Oskars: return LocalPlayer.m_levelOskars;
    case WorldResult::FilmCans: return LocalPlayer.m_levelFilmCans;
    }
    return LocalPlayer.m_levelScore;
}

i32 stored(i32 player, const std::string& key)
{
    const GlobalDataManager* store = GetPlayerGlobalData(player);
    if (!store)
        return 0;
    return store->Get(kSection, key, DataValue::FromInt(0)).AsInt();
}

}  // namespace

i32 PlayerWorldResult(WorldResult what, i32 world, bool fromStore, i32 player)
{
    if (world < 0 || world >= kLevelSlots)
        return 0;
    // The key is the result's name with the world number appended: the posters of world 3 are
    // under "levelposters3".
    if (fromStore)
        return stored(player, keyOf(what) + std::to_string(world));
    return liveResults(what)[world];
}

i32 PlayerLives(bool fromStore, i32 player) { return fromStore ? stored(player, "lives") : LocalPlayer.m_lives; }

i32 PlayerScoreUpTo(i32 lastWorld, bool fromStore, i32 player)
{
    i64 total = 0;
    // A negative lastWorld gives 0, as the loop does not run.
    for (i32 world = 0; world <= std::min(lastWorld, kLevelSlots - 1); ++world)
        total += PlayerWorldResult(WorldResult::Score, world, fromStore, player);
    // The sum is kept in 64 bits and clamped, so a total beyond the i32 range stops at the limit
    // instead of wrapping.
    return static_cast<i32>(std::clamp<i64>(total, INT32_MIN, INT32_MAX));
}

bool WorldPlayed(i32 world) { return world >= 0 && world < kLevelSlots && LocalPlayer.m_levelPlayed[world] != 0; }

void PlayWorldNext(i32 world)
{
    const std::string level = LevelManager::GetFirstLevel(world);
    // One byte stays free for the terminator; a longer name is cut.
    const size_t length = std::min(level.size(), sizeof CurrentLevelName - 1);
    std::memcpy(CurrentLevelName, level.data(), length);
    CurrentLevelName[length] = '\0';
}
