/*
 * Creates objects from map events as the local player nears them, and finds or picks start
 * positions. SpawnAroundPlayer fills the whole square around him and stores its centre in his
 * record; UpdateSpawnWindow then starts from that centre and visits just the columns and rows
 * newly reached, so the first must run before the second. Both end in SpawnEventObject, where the
 * spawned bit in the map cell keeps an event from being created again while it is set.
 */
#include "gameplay/event_spawner.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "gamedata/level_manager.h"
#include "gameplay/game_state.h"
#include "gameplay/error_report.h"
#include "gameplay/event_map.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "platform/input.h"
#include "platform/log.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

constexpr u16 kPropertyUpdatePass = 238;
constexpr u32 kEventLit = 0x04;
constexpr u16 kSpawnableKinds = 99;
constexpr size_t kMaxStarts = 2048;

struct StartTile {
    u32 column, row;
};

void spawnColumn(i32 column, i32 centreY)
{
    for (i32 row = centreY - kSpawnReach; row <= centreY + kSpawnReach; ++row)
        SpawnEventObject(column, row);
}

void spawnRow(i32 row, i32 centreX)
{
    for (i32 column = centreX - kSpawnReach; column <= centreX + kSpawnReach; ++column)
        SpawnEventObject(column, row);
}

bool equalsIgnoringCase(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// A position's tile, with negative positions at tile 0.
i32 tileOf(i32 position)
{
    // Whole pixels first, then tiles of 32: 0xA00000 is 160 pixels and gives tile 5.
    return std::max(0, (position / 65536) / 32);
}

}  // namespace

void SpawnEventObject(i32 tileX, i32 tileY)
{
    if (tileX < 0 || tileY < 0)
        return;
    EventCell* cell = GetEventCellAt(static_cast<u32>(tileX), static_cast<u32>(tileY));
    if (!cell || !cell->base || cell->base->kind < kSpawnableKinds || cell->base->aiCode == 0 ||
        (cell->value & kEventSpawned))
        return;
    // Bits 5 to 9 and 10 to 14 of the cell are pixel offsets inside the tile. With value 0x1460
    // the offsets are 3 and 5, so column 10, row 2 gives pixel 323, 69.
    const i32 x = tileX * 32 + static_cast<i32>((cell->value >> 5) & 31);
    const i32 y = tileY * 32 + static_cast<i32>((cell->value >> 10) & 31);
    const i32 slot = CreateObjectFromBase(x << 16, y << 16, cell->base, kCreatedFromEventMap);
    // The spawned bit is still clear here, so an event whose object could not be created is tried
    // again when its tile is next visited.
    if (slot <= 0)
        return;
    cell->value |= kEventSpawned;
    GameObject& object = *ObjectAt(slot);
    const PropertyEntry* pass = object.FindProperty(kPropertyUpdatePass);
    object.m_updatePass = pass ? static_cast<u8>(pass->value()) : 1;
    if (cell->value & kEventLit)
        object.m_lightFlag = 1;
}

void SpawnAroundPosition(i32 x, i32 y, SpawnWindow& window)
{
    const i32 tx = tileOf(x);
    const i32 ty = tileOf(y);
    for (i32 row = ty - kSpawnReach; row <= ty + kSpawnReach; ++row)
        for (i32 column = tx - kSpawnReach; column <= tx + kSpawnReach; ++column)
            SpawnEventObject(column, row);
    window = {tx, ty};
}

void UpdateSpawnWindow(i32 x, i32 y, SpawnWindow& window)
{
    const i32 tx = tileOf(x);
    const i32 ty = tileOf(y);
    // A window centred a reach or more beyond the map spawns nothing while it
    // moves there, so one stored farther off (a hostile save) starts at that
    // distance: the same objects spawn, in a bounded walk.
    i32 cx = std::clamp<i32>(window.tileX, -kSpawnReach - 1, static_cast<i32>(EventMapWidth) + kSpawnReach);
    i32 cy = std::clamp<i32>(window.tileY, -kSpawnReach - 1, static_cast<i32>(EventMapHeight) + kSpawnReach);
    // Columns are spawned around the old row centre and rows around the new column centre, so the
    // corner tiles of a diagonal move are covered too. Moving the centre from column 10 to 12
    // spawns columns 31 and 32.
    while (cx > tx)
        spawnColumn(--cx - kSpawnReach, cy);
    while (cx < tx)
        spawnColumn(++cx + kSpawnReach, cy);
    while (cy < ty)
        spawnRow(++cy + kSpawnReach, cx);
    while (cy > ty)
        spawnRow(--cy - kSpawnReach, cx);
    window = {cx, cy};
}

PlayerStart FindPlayerStart(i32 choice)
{
    PlayerStart start;
    std::vector<StartTile> tags;
    for (u32 row = 0; row < EventMapHeight; ++row)
        for (u32 column = 0; column < EventMapWidth && tags.size() < kMaxStarts; ++column) {
            // The lookup gives 0 for the last column and row, so tags there are not found, and
            // each tile kept is sure to have a cell and a base object below.
            const u32 kind = GetEventValueAt(column, row);
            if (kind >= CHARACTER_TOBBO && kind <= CHARACTER_PIM)
                tags.push_back({column, row});
        }
    if (tags.empty()) {
        logPrintf("\nWARNING: No Start positions found!\n");
        return start;
    }
    // The cast keeps the index in range for a negative choice as well: -1 becomes 4294967295,
    // which with 4 tags picks index 3.
    const StartTile& tile = tags[static_cast<u32>(choice) % tags.size()];
    const EventCell& cell = *GetEventCellAt(tile.column, tile.row);
    start.tag = cell.base->kind;
    start.base = cell.base;
    start.x = static_cast<i32>(tile.column * 32) << 16;
    start.y = static_cast<i32>(tile.row * 32) << 16;
    return start;
}

PlayerStart PickStartPosition(i32 seed)
{
    std::vector<StartTile> starts;
    for (u32 row = 0; row < EventMapHeight; ++row)
        for (u32 column = 0; column < EventMapWidth && starts.size() < kMaxStarts; ++column) {
            // Reads the cell directly, so unlike FindPlayerStart this search includes the last
            // column and row.
            const u32 number = EventMap[row][column].value & 0xff;
            if (number >= 29 && number <= 31)
                starts.push_back({column, row});
        }
    if (starts.empty())
        InternalError("No Start positions found!");
    const u32 r1 = rndDraw();
    const u32 r2 = rndDraw();
    const u32 r3 = rndDraw();
    const i64 count = static_cast<i64>(starts.size());
    // The sum is 64-bit so that a large seed cannot overflow it. The remainder keeps the sum's
    // sign: a draw of 2 with seed -7 and 3 starts gives -2, which the next step lifts to 1.
    i64 index = (i64{r1 & 0x7fff} + seed) % count;
    if (index < 0)
        index += count;
    const StartTile& tile = starts[static_cast<size_t>(index)];
    PlayerStart start;
    start.x = (static_cast<i32>(tile.column * 32) << 16) + static_cast<i32>(r2 & 0x7fff);
    start.y = (static_cast<i32>(tile.row * 32) << 16) + static_cast<i32>(r3 & 0x7fff);
    return start;
}

void SetPlayerCharacter(i32, i32 tag)
{
    Tplayer& player = LocalPlayer;
    const char* name = nullptr;
    if (tag == CHARACTER_TOBBO)
        name = "Tobbo\\Tobbo";
    else if (tag == CHARACTER_LUMMO)
        name = player.m_baseObject && player.m_baseObject->name &&
                       equalsIgnoringCase(player.m_baseObject->name->name, "SpaceLummo")
                   ? "SpaceLummo\\SpaceLummo"
                   : "Lummo\\Lummo";
    else if (tag == CHARACTER_PIM)
        name = "Pim\\Pim";
    player.m_character = tag;
    // Replaces the old base object, whose name had to be read above to recognise the space
    // variant.
    player.m_baseObject = name ? FindBaseObject(name) : nullptr;
    player.m_idleTicks = 0;
    player.m_standAnim = 26;
}

void SpawnAroundPlayer()
{
    Tplayer& p = LocalPlayer;
    if (GetMPlay()->m_inSession)
        SpawnNetPlayerSprites();
    SpawnWindow window;
    SpawnAroundPosition(p.m_x, p.m_y, window);
    p.m_spawnTileX = window.tileX;
    p.m_spawnTileY = window.tileY;
    // A level in no world has no counters in the record.
    const i32 world = LevelManager::GetWorld(CurrentLevelName);
    // Stored even when the world is out of range; the test below keeps such an index away from the
    // per-level arrays.
    p.m_levelIndex = world;
    p.m_totalScore = 0;
    if (world < 0 || world >= kLevelSlots)
        return;
    p.m_levelPlayed[world] = 1;
    p.m_startFilmCans = p.m_levelFilmCans[world];
    p.m_startOskars = p.m_levelOskars[world];
    p.m_startPosters = p.m_levelPosters[world];
}

void UpdateSpawnWindow(i32)
{
    Tplayer& p = LocalPlayer;
    SpawnWindow window{p.m_spawnTileX, p.m_spawnTileY};
    UpdateSpawnWindow(p.m_x, p.m_y, window);
    p.m_spawnTileX = window.tileX;
    p.m_spawnTileY = window.tileY;
}

