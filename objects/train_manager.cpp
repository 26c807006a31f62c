/*
 * Runs trains of moving platforms along tracks laid out in the level's event map. Build collects
 * the node cells and chains them into tracks. Update, once per pass of the game loop, makes a
 * track's cars if it has none, launches a waiting car when the countdown runs out, and turns or
 * parks cars at the nodes they reach. Cars hold bare pointers to their platform and their track,
 * so Update checks the platform before use, and the track list must not grow while cars exist.
 * Save and Load carry the running state but not the layout, so Build comes before Load.
 */
#include "objects/train_manager.h"

#include "engine/base_object.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "gamedata/data_store.h"
#include "gameplay/collision.h"
#include "gameplay/game_object.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "objects/object_helpers.h"
#include "objects/platforms.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>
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

// The cell's own entry wins over the one from its base object. The cell must have a base, which
// forEachNodeCell makes sure of.
const PropertyEntry* cellProperty(const EventCell& cell, u16 id)
{
    const PropertyEntry* entry = cell.properties.Find(id);
    return entry ? entry : cell.base->properties.Find(id);
}

// The car's base name; the default when the property is absent or holds no text.
void readCarName(const EventCell& cell, char (&name)[32])
{
    // The list is kept beside the entry because the text has to be fetched from the list the entry
    // was found in.
    const PropertyList* list = &cell.properties;
    const PropertyEntry* entry = list->Find(kPropertyCarName);
    if (!entry) {
        list = &cell.base->properties;
        entry = list->Find(kPropertyCarName);
    }
    if (!entry)
        return;
    const PropertyBlob text = list->Blob(entry);
    // The stored text need not end in a zero, so the search for one stops at the text's size.
    const size_t length = text.data ? strnlen(reinterpret_cast<const char*>(text.data), text.size) : 0;
    if (!length)
        return;
    // At most 31 characters fit before the closing zero: a name of 40 is cut to 31.
    const size_t kept = length < sizeof name ? length : sizeof name - 1;
    std::memcpy(name, text.data, kept);
    name[kept] = 0;
}

// Goes row by row, and that settles the order of the nodes and so of the tracks. Stored trains
// carry no track id, so another order would match them to the wrong tracks.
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

// The cars' objects stay in the object table; only the manager's pointers to them go.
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
        // Without the property the node keeps kind 3 and is a waypoint.
        if (const PropertyEntry* kind = cellProperty(cell, kPropertyNodeKind))
            node.kind = kind->intValue();
        // The map counts cells from one, so 6 means column 5. An absent property or a 0 ends as
        // -1, which matches no node's cell.
        if (const PropertyEntry* next = cellProperty(cell, kPropertyNextColumn))
            node.nextColumn = next->intValue() - 1;
        if (const PropertyEntry* next = cellProperty(cell, kPropertyNextRow))
            node.nextRow = next->intValue() - 1;
        nodes_.push_back(node);
    });
    BuildTracks();
}

// Makes a track for each start node first, then follows the links of each track. Cars come later,
// in Update, so no car points into tracks_ while it grows here.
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
            track.interval = interval->intValue();
        // Starting at the full interval delays the first launch too: with 40, the first car leaves
        // in pass 40.
        track.countdown = track.interval;
        if (const PropertyEntry* speed = cellProperty(cell, kPropertySpeed))
            track.speed = speed->intValue();
        // A negative count cast to size_t would ask for an enormous vector.
        if (track.carCount > 0)
            track.cars.resize(static_cast<size_t>(track.carCount));
    }
    for (TrainTrack& track : tracks_) {
        i32 current = track.nodes[0];
        // The walk ends at an end node, at a cell without a node, or when the track is full. Two
        // waypoints that lead to each other therefore fill the 32 entries and stop.
        while (nodes_[current].kind != kNodeEnd) {
            i32 next = -1;
            for (i32 i = 0; i < static_cast<i32>(nodes_.size()) && next < 0; ++i)
                if (nodes_[i].column == nodes_[current].nextColumn && nodes_[i].row == nodes_[current].nextRow)
                    next = i;
            if (next < 0)
                break;
            // Tested before the write, which keeps the index between 0 and 31.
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

namespace {

constexpr i32 kPlatformParked = 1;
constexpr i32 kPlatformRunning = 16;

// CreateCars runs again in each pass while a track has no car, so an unlimited message would
// repeat with every pass.
RateLimitedLog missingCar;

// The car's platform while it is still the live train car it was made as;
// a car whose object has gone (or whose slot another object took) keeps
// none from then on.
CPlatform* carPlatform(TrainCar& car)
{
    auto* platform = dynamic_cast<CPlatform*>(car.object);
    // The cast gives null for a null pointer and for an object of another class. A null
    // m_aiFunction marks a slot without a live object.
    if (!platform || !platform->m_aiFunction || platform->m_mode != kPlatformTrainCar) {
        car.object = nullptr;
        return nullptr;
    }
    return platform;
}

}  // namespace

void CTrainManager::StartPosition(const TrainTrack& track, i32* x, i32* y) const
{
    const TrackNode& start = nodes_[static_cast<size_t>(track.nodes[0])];
    // One tile beside the start node, toward its next column: start 1 and next 5 give column 2, so
    // x is 64 px. If the next column is the same or lower, it is the tile to the left.
    const i32 column = start.column < start.nextColumn ? start.column + 1 : start.column - 1;
    *x = Fixed(column * 32);
    *y = Fixed(start.row * 32);
}

void CTrainManager::CreateCars(TrainTrack& track)
{
    // carsInUse stays 0 on this way out, so the next pass tries again.
    if (!FindBaseObject(track.carBaseName)) {
        if (missingCar.Due())
            logPrintf("Track %d: no car %s", track.id, track.carBaseName);
        return;
    }
    i32 x = 0, y = 0;
    StartPosition(track, &x, &y);
    for (i32 i = 0; i < track.carCount; ++i) {
        GameObject* object = GameObjectFactory::Create(track.carBaseName, 0, x, y, false);
        auto* platform = dynamic_cast<CPlatform*>(object);
        if (!platform) {
            // Only a moving platform can be a train car.
            if (object)
                DeleteGameObject(object->m_index);
            continue;
        }
        // Without this mode carPlatform would drop the car at its next check.
        platform->m_mode = kPlatformTrainCar;
        platform->m_state = kPlatformRunning;
        // Filled by carsInUse and not by i, so a failed creation leaves no gap among the cars in
        // use. Position 1 means the car stands by node 0 and heads for node 1.
        track.cars[static_cast<size_t>(track.carsInUse)] = {platform, &track, 1};
        ++track.carsInUse;
        // Parked cars stand a pixel apart.
        platform->m_x = Wrapped(i64{platform->m_x} + Fixed(track.carsWaiting));
        // Raised after the offset is taken: the first car stands at 64 px and the second at 65.
        ++track.carsWaiting;
    }
}

// The direction comes from the node and its next cell, not from where the car stands. Callers have
// already checked the car's object with carPlatform.
void CTrainManager::SetCourse(TrainCar& car, const TrackNode& node) const
{
    GameObject* object = car.object;
    const i32 dx = node.nextColumn - node.column;
    const i32 dy = node.nextRow - node.row;
    // The product is formed in 64 bits and brought back to 32 by Wrapped.
    const i64 speed = i64{car.track->speed} * kPixel;
    if (dy == 0) {
        object->m_speedX = Wrapped(dx < 0 ? -speed : speed);
        object->m_speedY = 0;
    } else if (dx == 0) {
        object->m_speedX = 0;
        object->m_speedY = Wrapped(dy < 0 ? -speed : speed);
    } else {
        // Neither distance is zero here, so the length is at least 1 and can be divided by. For 4
        // across and 7 down it is 8.
        const double length = std::trunc(std::sqrt(double(dx) * dx + double(dy) * dy));
        const auto part = [&](i32 d) {
            const double value = std::trunc(d / length * kPixel * double(car.track->speed));
            // Clamped first, because casting a double outside the range of i32 is undefined.
            return static_cast<i32>(std::clamp(value, -2147483648.0, 2147483647.0));
        };
        object->m_speedX = part(dx);
        object->m_speedY = part(dy);
    }
}

void CTrainManager::Park(TrainCar& car)
{
    TrainTrack& track = *car.track;
    GameObject* object = car.object;
    // The player is let go before the car jumps back to the start, and only if this very car
    // carries them.
    if (LocalPlayer.m_presence && LocalPlayer.m_linkedObject == object->m_index)
        ReleaseStandOnObject(object->m_index);
    object->m_state = kPlatformParked;
    StartPosition(track, &object->m_x, &object->m_y);
    // The next launch takes its course from node 0, the one before this position. The old speed
    // stays in the object until that launch overwrites it.
    car.position = 1;
    object->m_x = Wrapped(i64{object->m_x} + Fixed(track.carsWaiting));
    ++track.carsWaiting;
}

void CTrainManager::Move(TrainCar& car)
{
    const TrainTrack& track = *car.track;
    // A car that has run past its track's last node (one that neither ends
    // the track nor leads on) parks, as at the end.
    if (car.position < 0 || car.position >= track.nodeCount) {
        Park(car);
        return;
    }
    const TrackNode& node = nodes_[static_cast<size_t>(track.nodes[car.position])];
    const GameObject* object = car.object;
    // Cells are 32 px wide, so an x of 160 px is column 5. Until the car is inside the node's cell
    // it keeps its course, near the camera or not.
    if ((Pixels(object->m_x) >> 5) != node.column || (Pixels(object->m_y) >> 5) != node.row)
        return;
    if (node.kind != kNodeEnd && IsNearCamera(object->m_x, object->m_y)) {
        // The course is set from the node just reached before the position moves on to the next.
        // Update relies on this when it launches from position - 1.
        SetCourse(car, node);
        ++car.position;
    } else {
        Park(car);
    }
}

void CTrainManager::Update()
{
    for (TrainTrack& track : tracks_) {
        if (track.id == -1)
            continue;
        if (track.carsInUse == 0)
            CreateCars(track);
        if (StepWrapped(track.countdown, -1) <= 0) {
            // Restarts even when no car waits. With an interval of 40, a car that parks in pass
            // 136 leaves in pass 160, not at once.
            track.countdown = track.interval;
            // A count of zero must not get past here, since the remainders below divide by
            // carsInUse.
            if (track.carsWaiting > 0 && track.carsInUse > 0) {
                TrainCar& car = track.cars[static_cast<size_t>(track.nextCar)];
                // Load does not check the range of stored positions, so it is checked here before
                // position - 1 picks a node.
                if (carPlatform(car) && car.position >= 1 && car.position <= track.nodeCount) {
                    SetCourse(car, nodes_[static_cast<size_t>(track.nodes[car.position - 1])]);
                    car.object->m_state = kPlatformRunning;
                }
                // Counted off even if the car's object has gone; otherwise a lost car would hold
                // up those behind it.
                --track.carsWaiting;
                track.nextCar = (track.nextCar + 1) % track.carsInUse;
                // The cars still waiting move up a pixel.
                for (i32 i = 0; i < track.carsWaiting; ++i) {
                    // The waiting cars are the entries from nextCar on, wrapping round at
                    // carsInUse. When the first of two leaves, the other goes from 65 to 64 px.
                    TrainCar& waiting = track.cars[static_cast<size_t>((track.nextCar + i) % track.carsInUse)];
                    if (carPlatform(waiting))
                        waiting.object->m_x = Wrapped(i64{waiting.object->m_x} - kPixel);
                }
            }
        }
        for (i32 i = 0; i < track.carsInUse; ++i) {
            TrainCar& car = track.cars[static_cast<size_t>(i)];
            if (carPlatform(car))
                Move(car);
        }
    }
}

bool CTrainManager::Save(DataStore* store)
{
    if (!store)
        return false;
    MemFile file;
    for (const TrainTrack& track : tracks_) {
        // Four words a track and three a car, so a track with two cars takes 40 bytes. Load reads
        // them in this order, and the two must change together.
        for (i32 word : {track.countdown, track.carsInUse, track.carsWaiting, track.nextCar})
            writeI32(file, word);
        for (i32 i = 0; i < track.carsInUse; ++i) {
            const TrainCar& car = track.cars[static_cast<size_t>(i)];
            writeI32(file, car.position);
            // A car without an object is stored at (0, 0). Load then gives it a platform only if
            // one stands exactly there.
            writeI32(file, car.object ? car.object->m_x : 0);
            writeI32(file, car.object ? car.object->m_y : 0);
        }
    }
    const std::vector<u8>& bytes = file.Bytes();
    store->Set(kSection, kKey, DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size()))));
    return true;
}

namespace {

// The live moving platform standing exactly at (x, y), lowest slot first:
// only a platform takes the train mode.
CPlatform* platformAt(i32 x, i32 y)
{
    for (i32 slot = 1; slot < ObjectCapacity; ++slot) {
        auto* platform = dynamic_cast<CPlatform*>(ObjectAt(slot));
        if (platform && platform->m_aiFunction && platform->m_x == x && platform->m_y == y)
            return platform;
    }
    return nullptr;
}

// What Load has read for one track, held back until the whole blob has passed its checks.
struct StoredTrack {
    i32 countdown, carsInUse, carsWaiting, nextCar;
    std::vector<TrainCar> cars;
};

}  // namespace

// Cars find their platforms by place, so the objects must be back in the table at their stored
// positions before this runs.
bool CTrainManager::Load(DataStore* store)
{
    if (!store || !store->FindSection(kSection))
        return false;
    // The store hands back the default itself when the record is missing,
    // so the default must outlive the read.
    const DataValue missing;
    const DataBlob& blob = store->Get(kSection, kKey, missing).AsBlob();
    // A value that is not a blob yields no bytes and ends here. So does the empty blob that Save
    // writes for a level without tracks.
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
        // These limits keep later indexing inside the cars: no more in use than the track has, no
        // more waiting than in use, and a next car among those in use.
        if (s.carsInUse < 0 || s.carsInUse > tracks_[t].carCount || s.carsWaiting < 0 ||
            s.carsWaiting > s.carsInUse || s.nextCar < 0 || (s.carsInUse > 0 && s.nextCar >= s.carsInUse))
            return false;
        for (i32 i = 0; i < s.carsInUse; ++i) {
            i32 position = 0, x = 0, y = 0;
            if (!readI32(file, position) || !readI32(file, x) || !readI32(file, y))
                return false;
            // A place without a platform is no error; the car just has no object. The track
            // pointer stays good because Load does not resize tracks_.
            s.cars.push_back({platformAt(x, y), &tracks_[t], position});
        }
    }
    // A blob that holds more than the tracks is another layout's too.
    if (file.Remaining() != 0)
        return false;
    // No check follows, so the tracks change together or not at all.
    for (size_t t = 0; t < tracks_.size(); ++t) {
        TrainTrack& track = tracks_[t];
        StoredTrack& s = stored[t];
        track.countdown = s.countdown;
        track.carsInUse = s.carsInUse;
        track.carsWaiting = s.carsWaiting;
        track.nextCar = s.nextCar;
        for (i32 i = 0; i < track.carCount; ++i) {
            TrainCar& car = track.cars[static_cast<size_t>(i)];
            // Entries past the stored cars are emptied, so no pointer from the earlier run remains
            // in them.
            car = i < s.carsInUse ? s.cars[static_cast<size_t>(i)] : TrainCar{};
            // carPlatform asks for this mode and would otherwise drop the car at the next update.
            if (auto* platform = dynamic_cast<CPlatform*>(car.object))
                platform->m_mode = kPlatformTrainCar;
        }
    }
    return true;
}
