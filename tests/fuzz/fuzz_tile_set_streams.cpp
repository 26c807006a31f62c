// Fuzzes the contents of a tile set's four streams under the sample level:
// the input is packed into a tile-set file with a right length and CRC.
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
    std::vector<forge::Bytes> parts = fuzz::splitStreams(data, size, 4);
    forge::TileSetStreams streams{"Fuzz", {parts[0], parts[1], parts[2], parts[3]}};
    forge::saveFile(fuzz::folder() + "/Fuzz.til", forge::packTileSet(streams));
    if (LoadLevel((fuzz::folder() + "/Sample").c_str()) == 0) {
        LoadTileSet("Fuzz");
        fuzz::walkTiles();
    }
    UnloadLevel();
    return 0;
}
