#include "objects/train_manager.h"

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "gamedata/data_store.h"
#include "gameplay/game_object.h"
#include "gameplay/object_table.h"
#include "objects/platforms.h"
#include "platform/log.h"

#include <cstring>

CTrainManager TrainManager;

namespace {

constexpr u16 kKindTrackNode = 25;
constexpr u16 kPropertyNodeKind = 279;
constexpr u16 kPropertyNextColumn = 280;
constexpr u16 kPropertyNextRow = 281;
constexpr u16 kPropertyCarCount = 282;
constexpr u16 kPropertyInterval = 283;
constexpr u16 kPropertySpeed = 284;
constexpr u16 kPropertyCarName = 285;
constexpr i32 kNodeStart = 0;
constexpr i32 kNodeEnd = 1;
constexpr const char* kSection = "CTrainManager";
constexpr const char* kKey = "data";

const PropertyEntry* cellProperty(const EventCell& cell, u16 id)
{
    const PropertyEntry* entry = cell.properties.Find(id);
    return entry ? entry : cell.base->properties.Find(id);
}

// The car's base name; the default when the property is absent or holds no text.
void readCarName(const EventCell& cell, char (&name)[32])
{
    const PropertyList* list = &cell.properties;
    const PropertyEntry* entry = list->Find(kPropertyCarName);
    if (!entry) {
        list = &cell.base->properties;
        entry = list->Find(kPropertyCarName);
    }
    if (!entry)
        return;
    const PropertyBlob text = list->Blob(entry);
    const size_t length = text.data ? strnlen(reinterpret_cast<const char*>(text.data), text.size) : 0;
    if (!length)
        return;
    const size_t kept = length < sizeof name ? length : sizeof name - 1;
    std::memcpy(name, text.data, kept);
    name[kept] = 0;
}

template <class Visit>
void forEachNodeCell(Visit visit)
{
    if (!EventMap)
        return;
    for (u32 row = 0; row < EventMapHeight; ++row)
        for (u32 column = 0; column < EventMapWidth; ++column) {
            const EventCell& cell = EventMap[row][column];
            if (cell.base && cell.base->kind == kKindTrackNode)
                visit(cell, static_cast<i32>(column), static_cast<i32>(row));
        }
}

}  // namespace

void CTrainManager::Clear()
{
    nodes_.clear();
    tracks_.clear();
}

void CTrainManager::Build()
{
    Clear();
    forEachNodeCell([this](const EventCell& cell, i32 column, i32 row) {
        TrackNode node;
        node.column = column;
        node.row = row;
        if (const PropertyEntry* kind = cellProperty(cell, kPropertyNodeKind))
            node.kind = kind->intValue();
        if (const PropertyEntry* next = cellProperty(cell, kPropertyNextColumn))
            node.nextColumn = next->intValue() - 1;
        if (const PropertyEntry* next = cellProperty(cell, kPropertyNextRow))
            node.nextRow = next->intValue() - 1;
        nodes_.push_back(node);
    });
    BuildTracks();
}

void CTrainManager::BuildTracks()
{
    for (i32 first = 0; first < static_cast<i32>(nodes_.size()); ++first) {
        const TrackNode& start = nodes_[first];
        if (start.kind != kNodeStart)
            continue;
        TrainTrack& track = tracks_.emplace_back();
        track.id = static_cast<i32>(tracks_.size()) - 1;
        track.nodes[0] = first;
        track.nodeCount = 1;
        const EventCell& cell = EventMap[start.row][start.column];
        readCarName(cell, track.carBaseName);
        if (const PropertyEntry* count = cellProperty(cell, kPropertyCarCount))
            track.carCount = count->intValue();
        if (const PropertyEntry* interval = cellProperty(cell, kPropertyInterval))
            track.interval = track.countdown = interval->intValue();
        if (const PropertyEntry* speed = cellProperty(cell, kPropertySpeed))
            track.speed = speed->intValue();
        if (track.carCount > 0)
            track.cars.resize(static_cast<size_t>(track.carCount));
    }
    for (TrainTrack& track : tracks_) {
        i32 current = track.nodes[0];
        while (nodes_[current].kind != kNodeEnd) {
            i32 next = -1;
            for (i32 i = 0; i < static_cast<i32>(nodes_.size()) && next < 0; ++i)
                if (nodes_[i].column == nodes_[current].nextColumn && nodes_[i].row == nodes_[current].nextRow)
                    next = i;
            if (next < 0)
                break;
            if (track.nodeCount == kTrackNodesMax) {
                logPrintf("Track %d failed to add node %d: no more empty slot (total: %d).\n", track.id, next,
                          static_cast<i32>(nodes_.size()));
                break;
            }
            track.nodes[track.nodeCount++] = next;
            current = next;
        }
    }
}

// The cars run with the moving platforms' train mode; until it moves them,
// the tracks stand still.
void CTrainManager::Update() {}

bool CTrainManager::Save(DataStore* store)
{
    if (!store)
        return false;
    MemFile file;
    for (const TrainTrack& track : tracks_) {
        for (i32 word : {track.countdown, track.carsInUse, track.carsWaiting, track.nextCar})
            writeI32(file, word);
        for (i32 i = 0; i < track.carsInUse; ++i) {
            const TrainCar& car = track.cars[static_cast<size_t>(i)];
            writeI32(file, car.position);
            writeI32(file, car.object ? car.object->m_x : 0);
            writeI32(file, car.object ? car.object->m_y : 0);
        }
    }
    const std::vector<u8>& bytes = file.Bytes();
    store->Set(kSection, kKey, DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size()))));
    return true;
}

namespace {

// The live object standing exactly at (x, y), lowest slot first.
GameObject* objectAt(i32 x, i32 y)
{
    for (i32 slot = 1; slot < ObjectCapacity; ++slot) {
        GameObject* object = ObjectAt(slot);
        if (object->m_aiFunction && object->m_x == x && object->m_y == y)
            return object;
    }
    return nullptr;
}

struct StoredTrack {
    i32 countdown, carsInUse, carsWaiting, nextCar;
    std::vector<TrainCar> cars;
};

}  // namespace

bool CTrainManager::Load(DataStore* store)
{
    if (!store || !store->FindSection(kSection))
        return false;
    const DataBlob& blob = store->Get(kSection, kKey, DataValue::FromBlob({})).AsBlob();
    if (blob.size <= 0 || !blob.data)
        return false;

    // Everything is read and checked before a track changes: a blob of
    // another level's tracks may hold more cars than a track has.
    MemFile file(blob.data, static_cast<size_t>(blob.size));
    std::vector<StoredTrack> stored(tracks_.size());
    for (size_t t = 0; t < tracks_.size(); ++t) {
        StoredTrack& s = stored[t];
        if (!readI32(file, s.countdown) || !readI32(file, s.carsInUse) || !readI32(file, s.carsWaiting) ||
            !readI32(file, s.nextCar))
            return false;
        if (s.carsInUse < 0 || s.carsInUse > tracks_[t].carCount || s.carsWaiting < 0 ||
            s.carsWaiting > s.carsInUse || s.nextCar < 0 || (s.carsInUse > 0 && s.nextCar >= s.carsInUse))
            return false;
        for (i32 i = 0; i < s.carsInUse; ++i) {
            i32 position = 0, x = 0, y = 0;
            if (!readI32(file, position) || !readI32(file, x) || !readI32(file, y))
                return false;
            s.cars.push_back({objectAt(x, y), &tracks_[t], position});
        }
    }
    for (size_t t = 0; t < tracks_.size(); ++t) {
        TrainTrack& track = tracks_[t];
        StoredTrack& s = stored[t];
        track.countdown = s.countdown;
        track.carsInUse = s.carsInUse;
        track.carsWaiting = s.carsWaiting;
        track.nextCar = s.nextCar;
        for (i32 i = 0; i < s.carsInUse; ++i) {
            TrainCar& car = track.cars[static_cast<size_t>(i)] = s.cars[static_cast<size_t>(i)];
            if (auto* platform = dynamic_cast<CPlatform*>(car.object))
                platform->m_mode = kPlatformTrainCar;
        }
    }
    return true;
}
