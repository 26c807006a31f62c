// Ripped CD tracks on any bytes: the first byte is the length of a file name
// that follows, whose track number must be 0 (not a track) or 1 to 99; the
// rest is the track's file, which the decoder opens and decodes for a few
// seconds at most.
#include "host/audio_decoder.h"
#include "host/posix_file.h"
#include "host/ripped_cd.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t nameSize = std::min<size_t>(data[0], size - 1);
    const std::string name(fuzz::text(data + 1, nameSize));
    const int number = host::rippedTrackNumber(name);
    if (number < 0 || number > 99)
        std::abort();

    const int fd = host::openMemoryFile(data + 1 + nameSize, size - 1 - nameSize);
    if (fd < 0)
        return 0;
    host::AudioDecoder decoder;
    std::string error;
    if (decoder.open("/proc/self/fd/" + std::to_string(fd), &error)) {
        static std::int16_t frames[2 * 4096];
        for (int chunk = 0; chunk < 32 && decoder.read(frames, 4096, 22050) > 0; ++chunk)
            fuzz::sink = fuzz::sink + static_cast<unsigned>(frames[0]);
    }
    decoder.close();
    host::closeFile(fd);
    return 0;
}
