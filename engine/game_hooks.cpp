/*
 * Gives every hook a callable default, so a call made before the game installs its own has a valid
 * target; the default file lookup answers 1 or 0, never 2.
 */
#include "engine/game_hooks.h"

#include "platform/file.h"

namespace {

i32 findInCurrentFolder(const char* name, std::string& path)
{
    path = fileFind(name);
    return path.empty() ? 0 : 1;
}

void nothing() {}

}  // namespace

i32 (*FindDataFileHook)(const char* name, std::string& path) = findInCurrentFolder;
void (*ResetLevelCountersHook)() = nothing;
void (*PreloadObjectResourcesHook)() = nothing;
void (*BuildTrainTracksHook)() = nothing;
void (*ClearTrainTracksHook)() = nothing;
void (*UpdateTrainTracksHook)() = nothing;
void (*RemoveLevelObjectsHook)() = nothing;
void (*ReleaseObjectTableHook)() = nothing;
