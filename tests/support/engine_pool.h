// For programs that run the engine's loaders outside the game (tests, fuzz
// targets): the memory pool set up as the game does it. A pool already set
// up is kept, so several parts of one program may ask for it.
#pragma once

#include "platform/memory.h"
#include "platform/startup.h"

inline void startEnginePool()
{
    static const AppInfo app = {"Mirthwick", "1.0", "1", "", 0, 32u << 20, "", "", "", 0, "", "mirthwick", "", 0, "",
                                nullptr};
    if (memGetPoolSize() != 0)
        return;
    if (!platformHooks.appInfo)
        platformHooks.appInfo = &app;
    memInit();
}
