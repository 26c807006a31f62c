// Ripped CD tracks on any bytes: the first byte is the length of a file name
// that follows, whose track number must be 0 (not a track) or 1 to 99; the
// rest is the track's file, which the decoder opens and decodes for a few
// seconds at most. A file whose header alone is taken as audio (as the drive
// takes the disc's last track) must be one the decoder opens.
#include "host/audio_decoder.h"
#include "host/audio_header.h"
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

    const std::span<const uint8_t> file(data + 1 + nameSize, size - 1 - nameSize);
    const bool told = host::audioHeaderReadable(file);
    const int fd = host::openMemoryFile(file.data(), file.size());
    if (fd < 0)
        return 0;
    host::AudioDecoder decoder;
    std::string error;
    const bool opened = decoder.open("/proc/self/fd/" + std::to_string(fd), &error);
    if (told && !opened)
        std::abort();
    if (opened) {
        static std::int16_t frames[2 * 4096];
        for (int chunk = 0; chunk < 32 && decoder.read(frames, 4096, 22050) > 0; ++chunk)
            fuzz::sink = fuzz::sink + static_cast<unsigned>(frames[0]);
    }
    decoder.close();
    host::closeFile(fd);
    return 0;
}
