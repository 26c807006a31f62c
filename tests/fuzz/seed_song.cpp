// Seeds for fuzz_song: a pattern song with effects and a bank, a stream
// song, and a stereo 16-bit sample bank inside a song.
#include "tools/forge/writers/am_writer.h"

#include <fstream>
#include <string>

// Takes the target folder as its only argument, which must already exist because no step here
// makes it. Returns 2 for a wrong argument count and 1 when the song text does not parse. The
// parsed song is the base of the other two, which change copies of it.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::string folder = argv[1];
    forge::AmSong song;
    std::string error;
    const char* text =
        "speed 4\ntempo 140\nchannels 2\ninstrument 1 square\ninstrument 2 noise\norder 0 1 254 0\n"
        "pattern 0\nC-5 01 40 ... | --- .. .. ...\n--- .. .. A04 | C-4 02 .. 880\n--- .. .. E60 | --- .. .. 4A3\n"
        "E-5 01 .. 310 | --- .. .. E62\n=== .. .. D02 | --- .. .. ...\n"
        "pattern 1\nC-6 01 .. 037 | D-5 02 20 F06\n--- .. .. EE1 | --- .. .. 7B2\n--- .. .. B00 | === .. .. ...\n";
    if (!forge::parseSongText(text, song, error))
        return 1;
    std::ofstream(folder + "/patterns", std::ios::binary) << forge::writeSongAM(song);

    // What is not reset below, such as the instruments, goes into the stream file as parsed.
    forge::AmSong stream = song;
    stream.flags = 0;
    stream.patterns.clear();
    std::vector<u8> events;
    forge::streamNote(events, 0, 0, 60, 100, 0, 127, 64);
    forge::streamController(events, 1, 0, 6, 90);
    forge::streamNote(events, 1, 2, 67, 90, 1, 100, 192);
    forge::streamKeyOff(events, 0, 10);
    forge::streamController(events, 0, 1, 4, 0xFF00);
    forge::streamEnd(events);
    stream.streams.push_back({0, events});
    stream.streams.push_back({1, events});
    std::ofstream(folder + "/streams", std::ios::binary) << forge::writeSongAM(stream);

    forge::AmSong stereo = song;
    forge::AmSample s = forge::toneSample(forge::Wave::saw, true);
    s.flags |= SAMPLE_STEREO | SAMPLE_BIDI;
    // The block has to be there before the next line reaches through envelope into its volume
    // part.
    s.envelope = forge::AmEnvelopeBlock{};
    s.envelope->volume = {ENV_ON | ENV_LOOP, {{0, 32767}, {4, 0}, {8, 32767}}, 0, 0, 2, 500};
    // This replaces the whole instrument list, while the copied patterns still name instruments 01
    // and 02.
    stereo.instruments = {forge::instrumentOf(0, s, "stereo")};
    std::ofstream(folder + "/stereo", std::ios::binary) << forge::writeSongAM(stereo);
    return 0;
}
