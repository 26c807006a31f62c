// Seeds for fuzz_level_streams: the streams of the sample level.
#include "tests/fuzz/fuzz_folder.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const forge::LevelStreams level = forge::levelStreams(forge::sampleLevel());
    forge::saveFile(std::string(argv[1]) + "/sample",
                    fuzz::joinStreams({level.streams.begin(), level.streams.end()}));
    return 0;
}
