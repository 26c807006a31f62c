// Seeds for fuzz_tile_set_streams: the streams of the sample tile set.
#include "tests/fuzz/fuzz_folder.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const forge::TileSetStreams set = forge::tileSetStreams(forge::sampleTileSet());
    forge::saveFile(std::string(argv[1]) + "/sample", fuzz::joinStreams({set.streams.begin(), set.streams.end()}));
    return 0;
}
