// Fuzzes the contents of a library: the first five bytes are its frame,
// animation and sound counts, the rest its six unpacked streams, packed into
// a library file before it is loaded and drawn.
#include "engine/level_data.h"
#include "tests/fuzz/fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    forge::LibraryStreams library;
    library.frames = static_cast<u16>(data[0] | data[1] << 8);
    library.animations = static_cast<u16>(data[2] | data[3] << 8);
    library.sounds = data[4];
    std::vector<forge::Bytes> parts = fuzz::splitStreams(data + 5, size - 5, 6);
    std::copy(parts.begin(), parts.end(), library.streams.begin());
    forge::saveFile(fuzz::folder() + "/Fuzz.res", forge::packLibrary(library));
    if (LoadResourceLibrary("Fuzz", 0) == 0)
        fuzz::walkFrames();
    UnloadLevel();
    return 0;
}
