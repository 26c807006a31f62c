// Seeds for fuzz_movie: small movies in palette frames (AVI), MPEG-4
// (Matroska) and raw 5-6-5 and YUV frames (NUT).
#include "tools/forge/writers/movie_writer.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string folder = argv[1];
    std::vector<forge::Picture> frames;
    for (u32 i = 0; i < 3; ++i) {
        forge::Picture p(16, 12, forge::opaque(static_cast<u8>(60 * i), 100, 200));
        p.at(i, i) = forge::opaque(255, 255, 255);
        frames.push_back(p);
    }
    bool ok = forge::writeMovie(folder + "/palette", forge::paletteMovie(), frames) &&
              forge::writeMovie(folder + "/compressed", forge::compressedMovie(), frames) &&
              forge::writeMovie(folder + "/rgb565", forge::rawMovie("rgb565le"), frames) &&
              forge::writeMovie(folder + "/yuv", forge::rawMovie("yuv420p"), frames);
    return ok ? 0 : 1;
}
