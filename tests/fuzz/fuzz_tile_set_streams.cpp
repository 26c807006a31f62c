// Fuzzes the contents of a tile set's four streams under the sample level:
// the input is packed into a tile-set file with a right length and CRC and
// loaded from memory.
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start();
    forge::setPackLevel(1);  // the fastest: every input is packed
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<forge::Bytes> parts = fuzz::splitStreams(data, size, 4);
    forge::TileSetStreams streams{"Fuzz", {parts[0], parts[1], parts[2], parts[3]}};
    forge::Bytes bytes = forge::packTileSet(streams);
    if (fuzz::loadSampleLevel() == 0) {
        FileHandle* file = fuzz::openInput("Fuzz.til", bytes.data(), bytes.size());
        LoadTileSetFrom(file);
        fileClose(file);
        fuzz::walkTiles();
    }
    UnloadLevel();
    return 0;
}
