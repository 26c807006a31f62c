// Writes a folder of compressed CD tracks, as an installation's ripped
// music would be, for the start-up measure of play.sh: COUNT tracks from
// track02 on, each a tone SECONDS long, as Ogg Vorbis (FLAC where this FFmpeg
// has no Vorbis encoder).
//   mw_music_tracks FOLDER COUNT SECONDS
#include "host/tests/tone_files.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    const int count = argc > 3 ? std::atoi(argv[2]) : 0;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 0;
    if (count <= 0 || count > 98 || seconds <= 0) {
        std::fprintf(stderr, "usage: %s FOLDER COUNT SECONDS\n", argv[0]);
        return 2;
    }
    for (int track = 2; track < 2 + count; ++track) {
        char name[32];
        std::snprintf(name, sizeof name, "/track%02d.", track);
        const std::string stem = argv[1] + std::string(name);
        const double frequency = 220.0 + 20 * track;
        if (!host_tests::writeTone(stem + "ogg", 44100, seconds, 8000, frequency) &&
            !host_tests::writeTone(stem + "flac", 44100, seconds, 8000, frequency)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], (stem + "ogg").c_str());
            return 1;
        }
    }
    return 0;
}
