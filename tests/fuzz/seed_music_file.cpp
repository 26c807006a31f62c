// Seeds for fuzz_music_file: the song of the sample world's notation and a
// song of streams.
#include "tools/forge/writers/am_writer.h"

#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const std::string folder = argv[1];
    forge::AmSong song;
    std::string error;
    const char* text =
        "speed 6\ntempo 125\nchannels 3\ninstrument 1 square\ninstrument 2 saw\ninstrument 3 noise\norder 0 1 0\n"
        "pattern 0\nC-5 01 40 ... | E-5 02 30 ... | C-3 03 .. ...\n--- .. .. 401 | --- .. .. ... | === .. .. ...\n"
        "pattern 1\nG-5 01 .. A02 | --- .. .. 103 | C-3 03 20 ...\n";
    // The notation has to parse before anything is written, so a failure ends with status 1 and
    // leaves the folder as it was.
    if (!forge::parseSongText(text, song, error))
        return 1;
    std::ofstream(folder + "/song", std::ios::binary) << forge::writeSongAM(song);

    // Copying the parsed song keeps its other fields, and clearing the patterns leaves the event
    // stream added below in their place.
    forge::AmSong stream = song;
    stream.flags = 0;
    stream.patterns.clear();
    std::vector<u8> events;
    // The three calls share one buffer, so the call order sets the event order: the note, its
    // key-off, then the end.
    forge::streamNote(events, 0, 0, 60, 100, 0, 127, 64);
    forge::streamKeyOff(events, 0, 10);
    forge::streamEnd(events);
    stream.streams.push_back({0, events});
    std::ofstream(folder + "/stream", std::ios::binary) << forge::writeSongAM(stream);
    return 0;
}
