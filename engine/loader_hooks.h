// What the engine's loaders call in the rest of the game: the object table's
// share of a level's load and unload, and the train tracks. Both tables are
// filled before the platform starts; until then each entry does the least:
// the data-file lookup finds names in the current folder, the others do
// nothing.
#pragma once

#include "platform/types.h"

#include <string>

struct LoaderHooks {
    // Finds a data file by name: 1 with path = where it was found, for
    // fileOpen, when it exists, 2 with path = the name under the fallback
    // data folder, 0 when neither exists. Only names that IsSafeDataName
    // accepts are passed.
    i32 (*findDataFile)(const char* name, std::string& path) = FindInCurrentFolder;
    // Clears the level's pickup counters and the level-exit state before a
    // load.
    void (*resetLevelCounters)() = [] {};
    // Loads the base objects that objects create during play, once the
    // level's own base objects and events are in place.
    void (*preloadObjectResources)() = [] {};
    // Removes every live object of the level (before its memory is
    // released), and forgets the object table and frees its working buffers
    // (after).
    void (*removeLevelObjects)() = [] {};
    void (*releaseObjectTable)() = [] {};

    static i32 FindInCurrentFolder(const char* name, std::string& path);
};
extern LoaderHooks loaderHooks;

// The level's train tracks, built from the event map at a load and cleared
// at an unload; the game loop advances every track once a pass.
struct TrainTrackHooks {
    void (*build)() = [] {};
    void (*clear)() = [] {};
    void (*update)() = [] {};
};
extern TrainTrackHooks trainTrackHooks;
