// The movie layer on any bytes: a movie that opens has a frame, counts its
// frames sensibly and writes its frames only into the buffer it is given,
// whatever their size and format.
#include "host/movie.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    // A name of its own in the system's temporary folder, made once.
    static const std::string path = [] {
        std::error_code error;
        std::filesystem::path temp = std::filesystem::temp_directory_path(error);
        std::string name = ((error ? std::filesystem::path("/tmp") : temp) / "mw-fuzz-movie-XXXXXX.smk").string();
        const int fd = mkstemps(name.data(), 4);
        if (fd < 0)
            std::abort();
        close(fd);
        return name;
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    host::Movie* movie = host::movieOpen(path.c_str(), 0, 0);
    unlink(path.c_str());  // an open movie keeps reading its file
    if (!movie)
        return 0;
    if (movie->frameCount == 0 || movie->currentFrame != 0 || movie->width == 0 || movie->height == 0)
        std::abort();
    // A 160 x 120 picture in the middle of guard rows, from its corner.
    constexpr std::uint16_t kGuard = 0xBEEF;
    std::vector<std::uint16_t> buffer(160 * (120 + 8), kGuard);
    for (int frame = 0; frame < 64; ++frame) {
        host::movieSetDestination(movie, frame % 3, frame % 5, 320, 120, buffer.data() + 160 * 4,
                                  frame % 2 ? host::kMovieBlit565 : host::kMovieBlit555);
        host::movieDecodeFrame(movie);
        if (movie->currentFrame + 1 >= movie->frameCount)
            break;
        std::uint32_t was = movie->currentFrame;
        host::movieNextFrame(movie);
        if (movie->currentFrame != was + 1 && !(movie->currentFrame == was && movie->frameCount == was + 1))
            std::abort();
    }
    for (size_t i = 0; i < 160 * 4; ++i)
        if (buffer[i] != kGuard || buffer[buffer.size() - 1 - i] != kGuard)
            std::abort();
    host::movieClose(movie);
    return 0;
}
