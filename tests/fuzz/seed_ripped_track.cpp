// Seeds for fuzz_ripped_track: track names of every spelling before WAV
// files in mono and stereo at the rates a rip has, and the metadata of a
// FLAC stream (stream information, a seek table and comments) whose header
// alone tells what it is.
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
    const std::string comments = std::string("\x05\0\0\0forge\x01\0\0\0\x07\0\0\0TITLE=A", 24);
    const std::string flac = std::string("fLaC\x00\x00\x00\x22\x10\x00\x10\x00", 12) + std::string(6, '\0') +
                             std::string("\x05\x62\x22\xF0", 4) + std::string(20, '\0') +
                             std::string("\x03\x00\x00\x12", 4) + std::string(18, '\0') + "\x84" +
                             std::string{'\0', '\0', static_cast<char>(comments.size())} + comments;
    std::ofstream(folder + "/flac-header", std::ios::binary) << static_cast<char>(12) << "track03.flac" << flac;
    for (const auto& track : tracks) {
        std::string name = track.name;
        std::ofstream(folder + "/" + name, std::ios::binary)
            << static_cast<char>(name.size()) << name
            << forge::wavFile(forge::levelSamples(1000, 0.05, track.rate), track.channels, track.rate);
    }
    return 0;
}
