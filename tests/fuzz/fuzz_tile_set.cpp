// Fuzzes the tile-set loader, fed from memory, under the sample level (so
// that mirrored copies are made) and walks every tile table entry.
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
    if (fuzz::loadSampleLevel() == 0) {
        FileHandle* file = fuzz::openInput("Fuzz.til", data, size);
        LoadTileSetFrom(file);
        fileClose(file);
        fuzz::walkTiles();
    }
    UnloadLevel();
    return 0;
}
