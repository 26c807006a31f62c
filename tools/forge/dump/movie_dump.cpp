// forge dump of movies (".smk", whatever the container inside), as the movie
// windows read them: the size, the frame count, and a checksum of each frame
// converted to 5-6-5 pixels in the windows' 320 x 240 picture.
#include "engine/ascii_case.h"
#include "host/movie.h"
#include "tools/forge/registry.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

int dumpMovie(const std::string& path, forge::JsonWriter& json)
{
    // The movie layer looks relative names up in the game's folders.
    std::string error, absolute = std::filesystem::absolute(path).string();
    host::Movie* movie = host::movieOpen(absolute.c_str(), 0, 0, &error);
    if (!movie) {
        std::fprintf(stderr, "forge: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    json.beginObject().field("format", "movie").field("width", movie->width).field("height", movie->height);
    std::vector<std::uint16_t> picture(320 * 240);
    host::movieSetDestination(movie, 0, 0, 640, 240, picture.data(), host::kMovieBlit565);
    json.key("frames").beginArray();
    for (;;) {
        std::fill(picture.begin(), picture.end(), 0);
        host::movieDecodeFrame(movie);
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(picture.data()), static_cast<uInt>(picture.size() * 2));
        json.value(static_cast<std::uint64_t>(crc));
        if (movie->currentFrame + 1 >= movie->frameCount)
            break;
        host::movieNextFrame(movie);
    }
    json.endArray().field("frameCount", movie->frameCount).endObject();
    host::movieClose(movie);
    return 0;
}

const forge::RegisterDumper movie({
    "movie",
    [](const std::string& path, const std::string&) {
        return equalsIgnoringCase(std::filesystem::path(path).extension().string(), ".smk");
    },
    dumpMovie,
});

}  // namespace
