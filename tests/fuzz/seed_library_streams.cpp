// Seeds for fuzz_library_streams: the counts and streams of the sample library.
#include "tests/fuzz/fuzz_folder.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const forge::LibraryStreams library = forge::libraryStreams(forge::sampleLibrary());
    forge::Bytes seed;
    forge::putU16(seed, library.frames);
    forge::putU16(seed, library.animations);
    forge::putU8(seed, library.sounds);
    forge::putBytes(seed, fuzz::joinStreams({library.streams.begin(), library.streams.end()}));
    forge::saveFile(std::string(argv[1]) + "/sample", seed);
    return 0;
}
