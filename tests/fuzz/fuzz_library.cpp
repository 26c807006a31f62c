// Fuzzes the sprite and sound library loader and draws every frame it loads.
#include "engine/level_data.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput("Fuzz.res", data, size);
    if (LoadResourceLibrary("Fuzz", 0) == 0) {
        fuzz::walkFrames();
        FindSound("Fuzz\\Ding", 0);
        FindAnimation("Fuzz\\Idle", 0);
    }
    UnloadLevel();
    return 0;
}
