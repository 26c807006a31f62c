// Services of the game that the engine's loaders call. Gameplay sets them at
// start-up; until then each does the least: the data-file lookup finds names
// in the current folder, the others do nothing.
#pragma once

#include "platform/types.h"

#include <string>

// Finds a data file by name: 1 with path = where it was found, for fileOpen,
// when it exists, 2 with path = the name under the fallback data folder, 0
// when neither exists. Only names that IsSafeDataName accepts are passed.
extern i32 (*FindDataFileHook)(const char* name, std::string& path);

// Clears the level's pickup counters and the level-exit state before a load.
extern void (*ResetLevelCountersHook)();
// Loads the base objects that objects create during play, once the level's
// own base objects and events are in place.
extern void (*PreloadObjectResourcesHook)();
// Builds and clears the level's train tracks from the event map.
extern void (*BuildTrainTracksHook)();
extern void (*ClearTrainTracksHook)();
// Advances every train track once; the game loop calls it once a pass.
extern void (*UpdateTrainTracksHook)();
// Removes every live object of the level (before its memory is released),
// and forgets the object table and frees its working buffers (after).
extern void (*RemoveLevelObjectsHook)();
extern void (*ReleaseObjectTableHook)();
