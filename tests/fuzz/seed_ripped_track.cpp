// Seeds for fuzz_ripped_track: track names of every spelling before WAV
// files in mono and stereo at the rates a rip has.
#include "tools/forge/writers/wav.h"

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    const struct {
        const char* name;
        int channels, rate;
    } tracks[] = {
        {"track02.ogg", 2, 44100}, {"Track_7.WAV", 1, 22050}, {"track-99.flac", 2, 11025}, {"track100.wav", 1, 8000},
        {"notes.txt", 2, 44100},
    };
    for (const auto& track : tracks) {
        std::string name = track.name;
        std::ofstream(folder + "/" + name, std::ios::binary)
            << static_cast<char>(name.size()) << name
            << forge::wavFile(forge::levelSamples(1000, 0.05, track.rate), track.channels, track.rate);
    }
    return 0;
}
