// The memory pool of the benchmark program, started once by whichever
// benchmark runs first.
#pragma once

#include "tests/support/engine_pool.h"

inline void startBenchPool()
{
    static bool started = false;
    if (!started) {
        started = true;
        startEnginePool();
    }
}
