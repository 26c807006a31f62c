/*
 * Defines the two hook tables and the default lookup, which reports an empty fileFind result as 0.
 */
#include "engine/loader_hooks.h"

#include "platform/file.h"

LoaderHooks loaderHooks;
TrainTrackHooks trainTrackHooks;

i32 LoaderHooks::FindInCurrentFolder(const char* name, std::string& path)
{
    path = fileFind(name);
    return path.empty() ? 0 : 1;
}
