// Fuzzes the tile-set loader under the sample level (so that mirrored copies
// are made) and walks every tile table entry.
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::writeInput("Fuzz.til", data, size);
    if (LoadLevel((fuzz::folder() + "/Sample").c_str()) == 0) {
        LoadTileSet("Fuzz");
        fuzz::walkTiles();
    }
    UnloadLevel();
    return 0;
}
