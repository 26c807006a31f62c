/*
 * Writes the running level into the global data store and rebuilds it from there. Storing gives
 * each storable object a section named after its slot, holding its base object's name and file and
 * a binary record. Restoring checks the player and event records first; only then does it delete
 * the running objects, apply the event map, recreate the objects and load trains, player and
 * counters. Both directions must keep the same section names and record layout.
 */
#include "gameplay/level_snapshot.h"

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/name_table.h"
#include "gamedata/global_data.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_object.h"
#include "gameplay/event_map.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "platform/input.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr u32 kSpawnFieldsSize = 8;


std::string objectSection(i32 slot)
{
    char name[24];
    std::snprintf(name, sizeof name, "Object%d", slot);
    return name;
}

DataValue blobOf(const MemFile& file)
{
    const std::vector<u8>& bytes = file.Bytes();
    return DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size())));
}

// The anvil is never stored: it is told by its AI function, whatever AI
// code its base object gives.
bool isStorable(const GameObject& object)
{
    const AIFunction anvil = AIFunctionOf(AINameTable.IndexOf("AIAnvil"));
    // storeObject reads m_baseObject without a check of its own, so an object without one must be
    // turned away here.
    return object.m_baseObject && object.m_aiFunction && object.m_aiFunction != anvil;
}

void storeObject(DataStore& store, const std::string& section, GameObject& object)
{
    const BaseObject& base = *object.m_baseObject;
    // A base object without a name is stored as an empty string, which restoreObject skips.
    store.Set(section, "BaseObject", DataValue::FromString(base.name ? base.name->name : ""));
    store.Set(section, "BaseFile", DataValue::FromString(base.file));
    MemFile record;
    // The spawn position goes first because restoreObject needs it to create the object before
    // Load can read the rest.
    writeI32(record, object.m_spawnX);
    writeI32(record, object.m_spawnY);
    object.Save(section, &record);
    store.Set(section, "data", blobOf(record));
}

void restoreObject(DataStore& store, const std::string& section)
{
    const std::string name = store.Get(section, "BaseObject", DataValue()).AsString();
    const std::string file = store.Get(section, "BaseFile", DataValue()).AsString();
    if (name.empty())
        return;
    const DataBlob& data = store.Get(section, "data", DataValue()).AsBlob();
    if (static_cast<u32>(data.size) < kSpawnFieldsSize)
        return;
    BaseObject* base = FindBaseObject((file + "\\" + name).c_str());
    if (!base)
        return;
    MemFile record(data.data, static_cast<size_t>(data.size));
    i32 x = 0, y = 0;
    readI32(record, x);
    readI32(record, y);
    // The new object takes the slot this call returns, which need not be the number in its section
    // name; 0 means none was created.
    i32 slot = CreateObjectFromBase(x, y, base, 0);
    if (!slot)
        return;
    GameObject* object = ObjectAt(slot);
    object->m_createFlags = kCreatedFromEventMap;
    object->Load(section, &record);
    // The object exists again, so its cell is marked as spawned; the restored event map must
    // already be in place.
    if (EventCell* cell = object->GetEventCell())
        cell->value |= kEventSpawned;
}

i32 intOr(const DataStore& store, const char* section, const char* key, i32 fallback)
{
    return store.Get(section, key, DataValue::FromInt(fallback)).AsInt();
}

}  // namespace

i32 StoreLevelSnapshot()
{
    GlobalDataManager* store = GetGlobalData();
    if (!store)
        return 0;
    u32 start = winGetTimeMs();
    store->Set("game", "levelName", DataValue::FromString(CurrentLevelName));
    store->Set("game", "gamecounter", DataValue::FromInt(static_cast<i32>(GameTicks)));
    store->Set("game", "framecounter", DataValue::FromInt(static_cast<i32>(FrameCounter)));
    store->Set("game", "renderframe", DataValue::FromInt(static_cast<i32>(LastTickTime)));

    MemFile player;
    LocalPlayer.Save("player", &player);
    store->Set("player", "data", blobOf(player));
    objectServices.SaveTrains(store);

    // The count is an exclusive bound: with HighestObject at 5, slots 1 to 4 are visited and 5 is
    // stored as NumObjects.
    i32 numObjects = std::min(HighestObject, ObjectCapacity);
    store->Set("game", "NumObjects", DataValue::FromInt(numObjects));
    logPrintf("STORING %d Objects.\n", numObjects);
    for (i32 slot = 1; slot < numObjects; ++slot) {
        std::string section = objectSection(slot);
        GameObject* object = ObjectAt(slot);
        if (isStorable(*object))
            storeObject(*store, section, *object);
        else
            store->RemoveSection(section);
    }

    u32 numEvents = 0;
    std::vector<u8> events = WriteEventRecords(numEvents);
    store->Set("game", "EventFile",
               DataValue::FromBlob(DataBlob::View(events.data(), static_cast<i32>(events.size()))));
    store->Set("game", "NumEvents", DataValue::FromInt(static_cast<i32>(numEvents)));
    logPrintf("Time StorePlayerGame = %d msec\n", static_cast<i32>(winGetTimeMs() - start));
    return 1;
}

i32 RestoreLevelSnapshot()
{
    GlobalDataManager* store = GetGlobalData();
    if (!store)
        return 0;
    u32 start = winGetTimeMs();

    // A snapshot has its level's name and the player record; its events
    // must read back whole before anything of the running level goes.
    const DataValue none;
    const DataValue& player = store->Get("player", "data", none);
    const DataValue& events = store->Get("game", "EventFile", none);
    const DataValue& numEvents = store->Get("game", "NumEvents", none);
    EventRecords records;
    // The type checks come first, so Parse runs only on a blob and an integer; its records reach
    // the event map later, at Apply.
    bool whole = store->Get("game", "levelName", none).Type() == DataType::String &&
                 player.Type() == DataType::Blob && events.Type() == DataType::Blob &&
                 numEvents.Type() == DataType::Int &&
                 records.Parse(events.AsBlob().data, static_cast<u64>(events.AsBlob().size), numEvents.AsInt());
    if (!whole) {
        logPrintf("RestorePlayerGame: no whole snapshot, the level stays as it is");
        return 0;
    }
    // Copied: what the objects and the player load may write into the store.
    DataBlob record = player.AsBlob();

    for (i32 slot = 1; slot < std::min(HighestObject, ObjectCapacity); ++slot)
        if (ObjectAt(slot)->m_aiFunction)
            DeleteGameObject(slot);
    // This goes after the deletions and before the objects return, because restoreObject sets
    // spawned marks in the map's cells.
    records.Apply();

    // A stored count of -3 becomes 0 and one above ObjectCapacity is cut to it; a missing count
    // restores no objects.
    i32 numObjects = std::clamp(intOr(*store, "game", "NumObjects", 0), 0, ObjectCapacity);
    logPrintf("RESTORING %d Objects.\n", numObjects);
    for (i32 i = 0; i < numObjects; ++i) {
        std::string section = objectSection(i);
        // A slot that held nothing storable has no section, and StoreLevelSnapshot starts at slot
        // 1.
        if (store->FindSection(section))
            restoreObject(*store, section);
    }
    objectServices.LoadTrains(store);

    MemFile playerFile(record.data, static_cast<size_t>(record.size));
    LocalPlayer.Load("player", &playerFile);

    // Set after the loads, so the stored values stand whatever those did to the counters; one
    // missing from the store keeps its running value.
    GameTicks = static_cast<u32>(intOr(*store, "game", "gamecounter", static_cast<i32>(GameTicks)));
    FrameCounter = static_cast<u32>(intOr(*store, "game", "framecounter", static_cast<i32>(FrameCounter)));
    LastTickTime = static_cast<u32>(intOr(*store, "game", "renderframe", static_cast<i32>(LastTickTime)));
    if (!GetMPlay()->m_inSession)
        ResetLevelTimer();
    logPrintf("Time RestorePlayerGame = %d msec", static_cast<i32>(winGetTimeMs() - start));
    return 1;
}
