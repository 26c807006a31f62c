#include "objects/scenes.h"

#include "engine/file_object.h"
#include "gamedata/data_store.h"
#include "gamedata/global_data.h"
#include "gameplay/object_grid.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

constexpr const char* kDanceSection = "DancePlayer";
constexpr const char* kDanceKey = "data";
constexpr i32 kDanceTicks = 280;
constexpr i32 kDanceEndTicks = 71;
constexpr i32 kDanceAnimation = 4;
constexpr i32 kDanceOverAnimation = 26;
constexpr i32 kNotDancingAnimation = 13;

// Stores the player's whole record aside for the dance.
void storeRecord(Tplayer& player, DataStore* store)
{
    MemFile file;
    player.Save("player", &file);
    if (store)
        store->Set(kDanceSection, kDanceKey,
                   DataValue::FromBlob(DataBlob::View(file.Bytes().data(), static_cast<i32>(file.Bytes().size()))));
}

// Puts the stored record back, keeping the score of the current level.
void restoreRecord(Tplayer& player, DataStore* store)
{
    const i32 level = player.m_levelIndex;
    const bool levelKnown = level >= 0 && level < kLevelSlots;
    const i32 levelScore = levelKnown ? player.m_levelScore[level] : 0;
    if (store) {
        const DataBlob blob = store->Get(kDanceSection, kDanceKey, DataValue::FromBlob({})).AsBlob();
        // A record that is missing or short would leave the player half
        // restored; he keeps the one he has.
        if (blob.size >= 0 && static_cast<u32>(blob.size) >= kPlayerStoredSize) {
            MemFile file(blob.data, static_cast<size_t>(blob.size));
            player.Load("player", &file);
        }
        store->RemoveSection(kDanceSection);
    }
    if (levelKnown)
        player.m_levelScore[level] = levelScore;
    player.m_totalScore = 0;
    for (i32 score : player.m_levelScore)
        player.m_totalScore += score;
}

}  // namespace

i32 PlayerDanceStep(Tplayer* player)
{
    DataStore* store = GetGlobalData();
    switch (player->m_dancing) {
    case 1:
        storeRecord(*player, store);
        player->m_dancing = 3;
        player->m_invulnerableTicks += kDanceTicks;
        player->m_scriptTicks += kDanceTicks;
        player->m_speedX = player->m_speedY = 0;
        player->m_accelX = player->m_accelY = 0;
        return kDanceAnimation;
    case 3:
        if (player->m_scriptTicks < kDanceEndTicks)
            player->m_dancing = 4;
        return kDanceAnimation;
    case 4:
        player->m_dancing = 0;
        player->m_invulnerableTicks = 0;
        restoreRecord(*player, store);
        // The record was stored while the dance was starting.
        player->m_dancing = 0;
        return kDanceOverAnimation;
    default:
        return kNotDancingAnimation;
    }
}

i32 FindObjectAtTile(i32 tileX1, i32 tileY1)
{
    const auto tileOf = [](i32 coordinate) { return (coordinate >> 16) / 32; };
    // The pixels of a tile's objects, and two more on each side: tile 0 also
    // holds the 31 pixels left of and above the level.
    const auto pixel = [](i32 tile, i32 offset) {
        return static_cast<i32>(std::clamp<i64>((i64{tile} - 1) * 32 + offset, INT32_MIN, INT32_MAX));
    };
    static std::vector<i32> near;
    ObjectsNear(pixel(tileX1, -33), pixel(tileY1, -33), pixel(tileX1, 33), pixel(tileY1, 33), 0, near);
    for (i32 slot : near) {
        const GameObject* object = ObjectAt(slot);
        if (object->m_aiFunction && tileOf(object->m_x) == i64{tileX1} - 1 && tileOf(object->m_y) == i64{tileY1} - 1)
            return slot;
    }
    return -1;
}
