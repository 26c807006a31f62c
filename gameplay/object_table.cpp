/*
 * Keeps the level's objects in one block of fixed-size slots, creates and deletes them there, and
 * steps them once a tick. InitLevelObjects must run first: it takes the block from the memory
 * pool, builds an object in each slot and sets the level bounds. A slot counts as live while its
 * m_aiFunction is set, and the loops and searches here go by that. CreateObjectFromBase fills a
 * free slot, UpdateObjects then runs that function for it, and the shared steps further down serve
 * as such functions or as parts of them. Event cells carry a spawned bit that deletions and resets
 * here set or clear.
 */
#include "gameplay/object_table.h"

#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/loader_hooks.h"
#include "engine/particles.h"
#include "engine/property_list.h"
#include "engine/sound_channels.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "gamedata/level_manager.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/find_data_file.h"
#include "gameplay/object_grid.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/player.h"
#include "gameplay/player_contacts.h"
#include "gameplay/stored_sums.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

i32 ObjectCapacity = 0;
u16* NetIds = nullptr;
i32 HighestObject = 1;
i32 FreeSlotHint = 1;
// One past the highest slot handed out since the table was made: the slots
// above it were never used, so the search for the highest object starts
// below them instead of reading every slot of the table each tick.
i32 SlotsEverTaken = 1;

// The starting values are those setLevelBounds gives for a layer of no tiles.
i32 LevelLastColumn = -1;
i32 LevelLastRow = -1;
i32 LevelRightPixel = -1;
i32 LevelBottomPixel = -1;
i32 LevelRightEdge = -0x10000;
i32 LevelBottomEdge = -0x10000;
i32 LevelGravity = 0;
i32 LastNearDistance = 0;

namespace {

constexpr u16 kPropertyScore = 112;
constexpr u16 kPropertyTag = 237;
// Lives in an event cell's value. RemoveObject and ResetLevelObjects clear it so that the cell may
// spawn again; ObjectVanishTick sets it.
constexpr u8 kSpawnedBit = 0x10;
constexpr int kPlayfield = 3;
constexpr u16 kPropertyExpires = 5;
constexpr u16 kPropertyShardName = 29;
constexpr u16 kPropertyDebrisName = 80;
constexpr u16 kPropertyTriggerSound = 185;
constexpr u16 kPropertyTriggerVolume = 186;
constexpr u16 kVanishAnimation = 5;
constexpr i32 kDestructibleAICode = 13;
constexpr i32 kDebrisAICode = 12;
constexpr i32 kTriggerSoundBase = 32;
constexpr i32 kPixel = 0x10000;

// The slots' storage; each slot holds a built object at all times.
u8* Slots = nullptr;

void setLevelBounds()
{
    const i32 columns = static_cast<i32>(LayerWidth[kPlayfield]);
    const i32 rows = static_cast<i32>(LayerHeight[kPlayfield]);
    LevelLastColumn = columns - 1;
    LevelLastRow = rows - 1;
    LevelRightPixel = columns * 32 - 1;
    LevelBottomPixel = rows * 32 - 1;
    // A tile is 32 pixels (5 bits) and a pixel has 16 fraction bits, hence the shift by 21; one
    // pixel is then taken off. With 100 columns the last pixel is 3199 and this edge is 3199 *
    // 0x10000. The shift is unsigned so that a large count wraps instead of overflowing a signed
    // number.
    LevelRightEdge = static_cast<i32>((static_cast<u32>(columns) << 21) - 0x10000u);
    LevelBottomEdge = static_cast<i32>((static_cast<u32>(rows) << 21) - 0x10000u);
}

// Whether the low two bits of a cell's flags let it take part in this game.
bool keepsEvent(u32 value)
{
    // A cell with 0 in these bits is kept in every game. At EventFilterLevel 1 the cells marked 1
    // and those marked 2 both drop out.
    switch (value & 3) {
    case 1: return EventFilterLevel <= 0;
    case 2: return EventFilterLevel >= 2;
    case 3: return PlayerCount != 1;
    default: return true;
    }
}

// Goes row by row, left to right. The visitor gets the cell itself, not a copy, so it can change
// the map.
template <class Visit>
void forEachEventCell(Visit visit)
{
    if (!EventMap)
        return;
    for (u32 row = 0; row < EventMapHeight; ++row)
        for (u32 column = 0; column < EventMapWidth; ++column)
            visit(EventMap[row][column], static_cast<i32>(column), static_cast<i32>(row));
}


void removeLevelObjects()
{
    // Without a table ObjectAt would compute an address from a null pointer.
    if (!Slots)
        return;
    for (i32 slot = 1; slot < HighestObject; ++slot)
        if (ObjectAt(slot)->m_aiFunction)
            DeleteGameObject(slot);
}

// The table's memory goes with the level's pool; this only forgets it.
void releaseObjectTable()
{
    // With a capacity of 0 AllocGameObject finds no slot, and with HighestObject at 1 the loops
    // over the table are empty, so neither reaches the null storage.
    Slots = nullptr;
    NetIds = nullptr;
    ObjectCapacity = 0;
    HighestObject = 1;
    FreeSlotHint = 1;
    SlotsEverTaken = 1;
}

}  // namespace

GameObject* ObjectAt(i32 slot)
{
    // Objects are built anew in the same bytes, so launder is needed to reach the one that lives
    // there now. The index is not checked.
    return std::launder(reinterpret_cast<GameObject*>(Slots + static_cast<size_t>(slot) * kObjectSlotSize));
}

GameObject* AllocGameObject(i32 classIndex, i32* slot)
{
    // The search starts at 1 and not at FreeSlotHint, so the lowest free slot is taken.
    for (i32 i = 1; i < ObjectCapacity; ++i) {
        if (ObjectAt(i)->m_aiFunction)
            continue;
        *slot = i;
        // During the object loop this keeps the new object in view of overlap questions until its
        // own step files it; outside the loop it does nothing.
        LooseObject(i);
        FreeSlotHint = i + 1;
        SlotsEverTaken = std::max(SlotsEverTaken, i + 1);
        // Tested only after a slot is found, so that the caller can tell a bad class from a full
        // table. Nothing is built, and the slot stays free.
        if (classIndex < 0 || classIndex >= kObjectClassCount)
            return nullptr;
        return objectServices.ConstructGameObject(classIndex, Slots + static_cast<size_t>(i) * kObjectSlotSize);
    }
    *slot = -2;
    return nullptr;
}

void DeleteGameObject(i32 slot)
{
    // HighestObject is not lowered here; UpdateObjects works it out again at the start of the next
    // tick. Loops may therefore delete as they go.
    if (slot < FreeSlotHint)
        FreeSlotHint = slot;
    ObjectAt(slot)->Remove();
    NetIds[slot] = 0;
}

void InitLevelObjects()
{
    SetBossHealthBar(0);
    ObjectCapacity = kObjectCapacity;
    Slots = static_cast<u8*>(memPoolAlloc(0, kObjectCapacity * kObjectSlotSize));
    NetIds = static_cast<u16*>(memPoolAlloc(0, kObjectCapacity * sizeof(u16)));
    // Slot 0 and the unused slots are built too, because a search reads m_aiFunction of slots that
    // were never handed out.
    for (i32 slot = 0; slot < kObjectCapacity; ++slot)
        new (Slots + static_cast<size_t>(slot) * kObjectSlotSize) GameObject;
    HighestObject = 1;
    FreeSlotHint = 1;
    SlotsEverTaken = 1;
    setLevelBounds();
    LevelGravity = LevelManager::GetGravity(CurrentLevelName);
    forEachEventCell([](EventCell& cell, i32 column, i32 row) {
        if (!cell.base)
            return;
        // A cell filtered out loses its base object for good, so a later ResetLevelObjects does
        // not bring it back.
        if (!keepsEvent(cell.value)) {
            cell.base = nullptr;
            cell.value = 0;
            return;
        }
        objectServices.SpawnStartPlatform(&cell, column, row);
    });
    winUpdate();
}

void ResetLevelObjects()
{
    SetBossHealthBar(0);
    // The old objects go first, so that their slots are free for the platforms spawned below.
    removeLevelObjects();
    forEachEventCell([](EventCell& cell, i32 column, i32 row) {
        cell.value &= ~u32{kSpawnedBit};
        objectServices.SpawnStartPlatform(&cell, column, row);
    });
    trainTrackHooks.build();
}

i32 CreateObjectFromBase(i32 x, i32 y, BaseObject* base, u32 createFlags)
{
    i32 slot = 0;
    // AI codes count from 1 and classes from 0: code 13 asks for class 12. Code 0 becomes -1 and
    // is refused as unknown.
    GameObject* object = AllocGameObject(static_cast<i32>(base->aiCode) - 1, &slot);
    if (!object) {
        const char* name = base->name ? base->name->name : "";
        if (slot == -2)
            winMessage("Failed to create game object %s: no empty slot", name);
        else
            winMessage("Failed to create game object %s: unknown AI code", name);
        return 0;
    }
    object->m_index = slot;
    object->m_aiFunction = AINameTable.ValueAt(static_cast<i32>(base->aiCode) - 1);
    object->m_x = object->m_spawnX = x;
    object->m_y = object->m_spawnY = y;
    object->m_baseObject = base;
    object->m_createFlags = createFlags;
    object->SetAnimation(1);
    object->m_updatePass = 1;
    object->m_collisionClass = 0;
    u8 collisionClass = 0;
    switch (base->kind) {
    case KIND_PICKUP: collisionClass = COLLISION_PICKUP; break;
    case KIND_ENEMY: collisionClass = COLLISION_ENEMY; break;
    case KIND_REACTIVE: collisionClass = COLLISION_REACTIVE; break;
    default: break;
    }
    // Kinds other than pickup, enemy and reactive keep collision class 0, and their score property
    // is not read here. The score is cut to 16 bits.
    if (collisionClass) {
        object->m_collisionClass = collisionClass;
        if (const PropertyEntry* score = object->FindProperty(kPropertyScore))
            object->m_score = static_cast<u16>(score->value());
    }
    // UpdateObjects reads this bound afresh at each turn of its loop. If slot 10 creates an object
    // in slot 14 during pass 1, the new one is stepped in the same pass; one put in slot 3 waits
    // for a later pass or tick.
    if (slot >= HighestObject)
        HighestObject = slot + 1;
    RefileBox(slot);
    return slot;
}

void UpdateObjects()
{
    HighestObject = 1;
    // Counts down from the highest slot ever handed out: with SlotsEverTaken at 41 the first one
    // read is 40. If none is live, HighestObject stays 1 and the passes do nothing.
    for (i32 slot = std::min(SlotsEverTaken, ObjectCapacity) - 1; slot >= 1; --slot)
        if (ObjectAt(slot)->m_aiFunction) {
            HighestObject = slot + 1;
            break;
        }
    BeginBoxGrid();
    BeginObjectGrid();
    // Objects of pass 2 run after all those of pass 1 and so see where these have moved. An object
    // whose step changes it from pass 1 to pass 2 is stepped again in the same tick.
    for (u8 pass = 1; pass <= 2; ++pass) {
        for (i32 slot = 1; slot < HighestObject; ++slot) {
            GameObject* object = ObjectAt(slot);
            if (!object->m_aiFunction || object->m_updatePass != pass)
                continue;
            BeginObjectStep(slot);
            // Leaving the level only sets the state; the object's own function still runs and acts
            // on it.
            if (!(object->m_collisionClass & kStaysActiveOutside) && !IsInsideLevelBounds(object->m_x, object->m_y))
                object->m_state = OBJECT_LEFT_AREA;
            if (object->m_blinkCountdown)
                --object->m_blinkCountdown;
            CheckPlayerContact(slot);
            // The function is read again because the player's contact may have deleted the object
            // or given it another function.
            if (AIFunction ai = ObjectAt(slot)->m_aiFunction)
                ai(slot);
            RefileBox(slot);
            // Also called when the object has just been deleted: the grid then sees no function
            // and drops the slot.
            FileObjectAfterStep(slot);
        }
    }
    EndObjectGrid();
    EndBoxGrid();
}

void RemoveObject(i32 slot)
{
    // The cell must be asked for while the object still exists.
    EventCell* cell = ObjectAt(slot)->GetEventCell();
    DeleteGameObject(slot);
    if (cell)
        cell->value &= ~u32{kSpawnedBit};
}

i32 RandomRange(i32 hi, i32 lo)
{
    // Taken in 64 bits, so that the difference of two far-apart numbers does not overflow. For hi
    // 10 and lo 4 the span is 6, and a random 20 gives 20 % 6 + 4 = 6. A span of 0 would divide by
    // zero, hence the early return.
    const i64 span = i64{hi} - lo;
    if (span == 0)
        return lo;
    return static_cast<i32>(std::rand() % span + lo);
}

i32 FindNearestObject(i32 x, i32 y, i32 maxDistSq, AIFunction ai)
{
    i32 found = -1;
    i64 best = maxDistSq;
    for (i32 slot = 1; slot < HighestObject; ++slot) {
        const GameObject* object = ObjectAt(slot);
        if (!object->m_aiFunction || object->m_aiFunction != ai)
            continue;
        // Whole pixels, with the fraction cut off. The limit itself is excluded: with maxDistSq
        // 10000, an object 60 across and 80 down gives exactly 10000 and is not found.
        const i64 dx = (i64{x} - object->m_x) / 65536;
        const i64 dy = (i64{y} - object->m_y) / 65536;
        if (dx * dx < best && dx * dx + dy * dy < best) {
            best = dx * dx + dy * dy;
            found = slot;
        }
    }
    return found;
}

i32 FindObjectByTag(const char* name)
{
    const size_t length = std::strlen(name);
    for (i32 slot = 1; slot < HighestObject; ++slot) {
        const GameObject* object = ObjectAt(slot);
        if (!object->m_aiFunction || !object->m_baseObject)
            continue;
        // FindProperty is asked first so that an object without a tag is not taken for one whose
        // tag is empty.
        if (object->FindProperty(kPropertyTag) && object->FindPropertyText(kPropertyTag) == std::string_view(name, length))
            return slot;
    }
    return -1;
}

void ObjectVanishTick(i32 slot)
{
    GameObject* object = ObjectAt(slot);
    object->m_collisionClass = COLLISION_VANISHING;
    // Without this animation the object goes at once, and its cell is marked as spawned so that it
    // does not come back. The cell is fetched before the deletion.
    if (!object->SetAnimation(kVanishAnimation)) {
        EventCell* cell = object->GetEventCell();
        DeleteGameObject(slot);
        if (cell)
            cell->value |= kSpawnedBit;
        return;
    }
    if (object->AdvanceAnimation() > 0)
        DeleteGameObject(slot);
    else
        DrawObject(slot);
}

void ObjectExpireTick(i32 slot)
{
    GameObject* object = ObjectAt(slot);
    // Any collision class within the mask ends the object at once, before its properties or health
    // are looked at.
    if (object->m_collisionClass & kCollisionClassMask) {
        DeleteGameObject(slot);
        return;
    }
    const PropertyEntry* expires = object->m_baseObject ? object->m_baseObject->properties.Find(kPropertyExpires) : nullptr;
    // ObjectVanishTick takes over from the next tick; in this one the object is not drawn here.
    if (expires && expires->value()) {
        object->SetFrame(0);
        object->m_drawMode = 0;
        object->m_aiFunction = ObjectVanishTick;
        return;
    }
    const Tplayer& p = LocalPlayer;
    // The attack power comes off on each tick that passes this test. Health 5 against power 2 goes
    // 3, 1, -1, and the third tick deletes the object. The explosion is started while the slot
    // still holds it.
    if (p.m_attackTicks <= 1 || p.m_character == CHARACTER_PIM) {
        object->m_health = static_cast<i16>(object->m_health - p.m_attackPower);
        if (object->m_health <= 0) {
            object->m_health = 0;
            ParticlePixelExplosion(slot, 2);
            DeleteGameObject(slot);
            return;
        }
    }
    object->m_state = OBJECT_RUNNING;
    DrawObject(slot);
    object->AdvanceAnimation();
}

void ObjectFallTick(i32 slot)
{
    GameObject* object = ObjectAt(slot);
    const AnimFrame* frame = object->m_frame;
    // One pixel past the frame's lower edge: an origin of -20 and a height of 40 give 21 pixels
    // below m_y. Without a frame it is 1.
    const i32 footRow = frame ? frame->origin.y + frame->height + 1 : 1;
    // A stored object may stand anywhere: its sums wrap as the objects'
    // 32-bit sums do.
    const i32 footY = Wrapped(object->m_y + i64{footRow} * kPixel);
    const bool left = IsSolidAt(Wrapped(i64{object->m_x} - 12 * kPixel), footY) != 0;
    const bool right = IsSolidAt(Wrapped(i64{object->m_x} + 12 * kPixel), footY) != 0;
    i32 x = object->m_x;
    // Going up, a solid hit at either probe smashes the box. Going down, it takes both probes and
    // more than 2 pixels a tick. With only one side solid, the box moves a pixel a tick toward
    // that side when it is the left one's right, or the right one's left, so it slides off the
    // edge.
    if (object->m_speedY < 0) {
        if (left || right)
            object->m_state = BOX_SMASHED;
        object->m_speedY = std::max(object->m_speedY, -8 * kPixel);
    } else {
        if (left && right && object->m_speedY > 2 * kPixel)
            object->m_state = BOX_SMASHED;
        else if (left && !right)
            x = Wrapped(i64{x} + kPixel);
        else if (right && !left)
            x = Wrapped(i64{x} - kPixel);
        object->m_speedY = std::min(object->m_speedY, 8 * kPixel);
    }
    // Under the water line a quarter of the level's gravity is added. Above it the gain is fixed:
    // 0.375 pixels a tick while rising, 0.125 while falling. This comes after the limit of 8, so a
    // falling box can move 8.125 pixels in one tick.
    if (object->m_y > WaterLine)
        object->m_speedY = Wrapped(i64{object->m_speedY} + LevelGravity / 4);
    else
        object->m_speedY += object->m_speedY < 0 ? 0x6000 : 0x2000;
    i32 y = Wrapped(i64{object->m_y} + object->m_speedY);
    // A smashed box still running the box function takes its new position without being kept apart
    // from other boxes or drawn.
    if (object->m_state == BOX_SMASHED && object->m_aiFunction == AIFunctionOf(AI_CODE_BOX)) {
        object->m_x = x;
        object->m_y = y;
        return;
    }
    // Works on the new position before it is stored, and may change it through the pointers.
    SeparateBoxes(slot, &x, &y);
    object->m_x = x;
    object->m_y = y;
    DrawObject(slot);
}

i32 IsNearPlayer(i32 slot, i32 maxDistSq)
{
    // Set before any early return, so that a failed test leaves the limit and not an older
    // distance.
    LastNearDistance = maxDistSq;
    const Tplayer& p = LocalPlayer;
    if (!p.m_presence)
        return -1;
    const GameObject* object = ObjectAt(slot);
    const i64 dx = (i64{p.m_x} - object->m_x) / 65536;
    const i64 dy = (i64{p.m_y} - object->m_y) / 65536;
    const i64 distance = dx * dx + dy * dy;
    if (distance >= maxDistSq)
        return -1;
    LastNearDistance = static_cast<i32>(distance);
    return 0;
}

void PlayTriggerSound(EventCell* cell, Tplayer* player)
{
    const auto find = [cell](u16 key) { return FindCellProperty(*cell, key); };
    const PropertyEntry* sound = find(kPropertyTriggerSound);
    if (!sound)
        return;
    // Set as soon as the cell names a sound, even if that sound turns out not to be playable.
    player->m_triggerSoundTicks = 70;
    const PropertyEntry* volume = find(kPropertyTriggerVolume);
    // The property comes from level data: a number past the level's sounds plays nothing.
    const i64 index = i64{sound->intValue()} + kTriggerSoundBase;
    // A property value of 3 means entry 35 of LevelSounds. The sum is made in 64 bits so that a
    // huge value cannot wrap back into range.
    if (index < 0 || index >= kLevelSoundCount || !LevelSounds[index])
        return;
    PlaySample(player->m_x, player->m_y, LevelSounds[index], volume ? volume->intValue() : 0, 0);
    logPrintf("\n Trying to play soundfx for trigger");
}

namespace {

// A base object named by a text property of an event cell (the cell's own,
// else its base object's), loaded with its file.
void preloadNamedBy(const EventCell& cell, u16 key)
{
    // The text is a view that need not end in a zero byte, so it is copied into a string before
    // the loader gets it.
    const std::string_view text = FindCellText(cell, key);
    if (text.empty())
        return;
    // The loader skips names without a backslash and names that would leave
    // the program folder.
    FindBaseObject(std::string(text).c_str());
}

}  // namespace

void PreloadObjectResources()
{
    // The results are dropped: these calls are made only to have the objects loaded. These two are
    // loaded for every level, the rest only when a cell names them.
    FindBaseObject("Shards\\Alien_A");
    FindBaseObject("Projectiles\\Oil");
    forEachEventCell([](EventCell& cell, i32, i32) {
        if (!cell.base)
            return;
        if (cell.base->aiCode == AI_CODE_BOX || cell.base->aiCode == kDestructibleAICode)
            preloadNamedBy(cell, kPropertyShardName);
        else if (cell.base->aiCode == kDebrisAICode)
            preloadNamedBy(cell, kPropertyDebrisName);
    });
}

LoaderHooks ObjectTableLoaderHooks()
{
    // removeLevelObjects has to run before releaseObjectTable, since it finds nothing to delete
    // once the slots are forgotten.
    return {
        .findDataFile = FindDataFileForLoaders,
        .resetLevelCounters = [] { LevelExitState = LevelExitCounter = 0; },
        .preloadObjectResources = PreloadObjectResources,
        .removeLevelObjects = removeLevelObjects,
        .releaseObjectTable = releaseObjectTable,
    };
}
