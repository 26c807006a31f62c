// Seeds for fuzz_tile_set: the sample tile set and a small one.
#include "tools/forge/writers/sample_files.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    forge::saveFile(dir + "/sample", forge::writeTileSet(forge::sampleTileSet()));
    forge::TileSetFile small;
    small.tiles = {forge::solidTile(1), forge::solidTile(2, 5)};
    forge::saveFile(dir + "/small", forge::writeTileSet(small));
    return 0;
}
