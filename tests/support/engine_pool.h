// For programs that run the engine's loaders outside the game (tests, fuzz
// targets): the memory pool set up as the game does it. Include this header
// in exactly one source file of the program.
//
// The platform's placeholder pool cannot free its sub-pools, so their blocks
// are not reported as leaks; with the real pool these lines match nothing.
#pragma once

#include "platform/memory.h"
#include "platform/startup.h"

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:memPoolAlloc\nleak:memPoolReserve\nleak:memPoolFindSpace\n";
}

inline void startEnginePool()
{
    static const AppInfo app = {"Mirthwick", "1.0", "1", "", 0, 32u << 20, "", "", "", 0, "", "mirthwick", "", 0, "",
                                nullptr};
    if (!platformAppInfo)
        platformAppInfo = &app;
    memInit();
}
