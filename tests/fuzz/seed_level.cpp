// Seeds for fuzz_level: the sample level and variants of it.
#include "tools/forge/writers/sample_files.h"

#include <string>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string dir = argv[1];
    forge::Level level = forge::sampleLevel();
    forge::saveFile(dir + "/sample", forge::writeLevel(level));
    // These edits change the level object that was already written as the sample, so the variant
    // keeps everything else from it. Both are indexed at 0 directly, so the sample needs at least
    // one animated tile and one layer.
    level.animatedTiles[0].randomHold = 3;
    level.layers[0].present = false;
    level.events.push_back({0, 0, 1, 0, {forge::valueProperty(0, 0), forge::blobProperty(5, {1, 2})}});
    forge::saveFile(dir + "/variant", forge::writeLevel(level));
    forge::saveFile(dir + "/empty", forge::writeLevel(forge::Level{}));
    return 0;
}
