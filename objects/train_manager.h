// The train tracks: node cells of the event map (base-object kind 25)
// linked into tracks, each running a train of moving-platform cars. One
// manager for the program; its tracks live from a level's build to its
// unload or the next build.
#pragma once

#include "platform/types.h"

#include <vector>

class DataStore;
class GameObject;

constexpr i32 kTrackNodesMax = 32;

struct TrackNode {
    i32 kind = 3;  // 0 starts a track, 1 ends it, others are waypoints
    i32 column = 0;
    i32 row = 0;
    i32 nextColumn = -1;
    i32 nextRow = -1;
};

struct TrainTrack;

struct TrainCar {
    GameObject* object = nullptr;
    TrainTrack* track = nullptr;
    i32 position = 0;  // index into the track's nodes of the node it heads for
};

struct TrainTrack {
    i32 id = -1;
    i32 nodeCount = 0;
    i32 nodes[kTrackNodesMax] = {};
    i32 interval = 70;  // passes of the game loop between launches
    i32 speed = 1;      // whole pixels per tick
    i32 carCount = 0;
    i32 carsInUse = 0;
    i32 carsWaiting = 0;
    i32 nextCar = 0;
    i32 countdown = 0;
    char carBaseName[32] = "EngineA\\TRAYA";
    std::vector<TrainCar> cars;  // carCount entries
};

class CTrainManager {
public:
    // Forgets every node and track.
    void Clear();
    // Reads the nodes from the event map and links them into tracks.
    void Build();
    // One pass of the game loop for every track: a track without cars makes
    // its train, the countdown launches the waiting cars one by one, and
    // every car steers by the nodes it reaches.
    void Update();
    // The tracks' running state as a blob under "CTrainManager", "data".
    bool Save(DataStore* store);
    // Reads that state back and binds each car to the moving platform
    // standing at its stored place; false, changing nothing, when the store
    // holds none or it does not fit the tracks as built.
    bool Load(DataStore* store);

    const std::vector<TrackNode>& Nodes() const { return nodes_; }
    const std::vector<TrainTrack>& Tracks() const { return tracks_; }

private:
    void BuildTracks();
    // Where a track's cars stand parked: the tile beside its first node,
    // on the side away from the second.
    void StartPosition(const TrainTrack& track, i32* x, i32* y) const;
    // The track's train, parked at its start, one car per its car count.
    void CreateCars(TrainTrack& track);
    // Sends the car from a node toward the node's next cell at the track's speed.
    void SetCourse(TrainCar& car, const TrackNode& node) const;
    // One pass of a car: at the node it heads for it turns toward the next,
    // or, at the end or out of the player's sight, parks at the start.
    void Move(TrainCar& car);
    void Park(TrainCar& car);

    std::vector<TrackNode> nodes_;
    std::vector<TrainTrack> tracks_;
};

extern CTrainManager TrainManager;
