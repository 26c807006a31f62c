// forge song TEXT OUT: writes a ".am" song from the text notation.
// forge listen SONG OUT.wav [SECONDS]: renders a song through the kit's own
// sequencer and mixer (22050 Hz, 16-bit stereo, interpolated) into a WAV
// file, so that it can be heard and measured without a sound device.
#include "platform/music_engine.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/am_writer.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// Prints its own error, as writeFile does, so that callers have only to turn false into exit code
// 1.
bool readFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "forge: cannot open %s\n", path.c_str());
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "forge: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

int buildSong(const std::vector<std::string>& args)
{
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: forge song TEXT OUT\n");
        return 2;
    }
    std::string text, error;
    if (!readFile(args[0], text))
        return 1;
    forge::AmSong song;
    // The output is opened only after the whole text has parsed, so a mistake in the notation
    // leaves an existing song file untouched.
    if (!forge::parseSongText(text, song, error)) {
        std::fprintf(stderr, "forge: %s: %s\n", args[0].c_str(), error.c_str());
        return 1;
    }
    return writeFile(args[1], forge::writeSongAM(song)) ? 0 : 1;
}

// Low byte first, as WAV files need. The casts drop the higher bits, which lets put32 pass its
// whole value for the lower half: 88200 (0x00015888) is written as 88 58 01 00.
void put16(std::string& s, u32 v)
{
    s.push_back(static_cast<char>(v));
    s.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& s, u32 v)
{
    put16(s, v);
    put16(s, v >> 16);
}

int listen(const std::vector<std::string>& args)
{
    if (args.size() != 2 && args.size() != 3) {
        std::fprintf(stderr, "usage: forge listen SONG OUT.wav [SECONDS]\n");
        return 2;
    }
    // atof gives 0 for text that is not a number, and the range check below then refuses it.
    double seconds = args.size() == 3 ? std::atof(args[2].c_str()) : 10.0;
    // Written as a negated range so that "nan", for which each comparison is false, is refused
    // too.
    if (!(seconds > 0 && seconds <= 600)) {
        std::fprintf(stderr, "forge: SECONDS is 0..600\n");
        return 2;
    }
    std::string bytes;
    if (!readFile(args[0], bytes))
        return 1;
    // The stream points into `bytes` without copying, so that string must stay alive and unchanged
    // while the module loads.
    AudMemStream stream = {{'M', 'E', 'M', 'O'}, 20, static_cast<u32>(bytes.size()), 0,
                           reinterpret_cast<const u8*>(bytes.data())};
    AudMemorySource source(stream);
    AudModule module;
    audInitModule(module);
    int code = audLoadSongAM(module, source);
    if (code != AUD_OK) {
        std::fprintf(stderr, "forge: %s: %s\n", args[0].c_str(), audResultText(code));
        audClearModule(module);
        return 1;
    }
    auto engine = std::make_unique<AudEngine>();
    AudEngine& e = *engine;
    audEngineInit(e);
    audMixerSelect(e, 7);
    audMixerSetRate(e, 22050);
    audInstallModule(e, &module);
    // The song's channels are a run beginning at firstMusicChannel. They and the song are marked
    // as playing after the module is installed and before the mix.
    for (int i = 0; i < e.song.musicChannels; ++i)
        e.channels[e.song.firstMusicChannel + i].playing = 1;
    e.song.playing = 1;
    // Four bytes a frame, two channels of 16 bits. The cast rounds down to whole frames before
    // multiplying, so the buffer never ends inside one: 10 seconds are 220500 frames, 882000
    // bytes.
    std::string pcm(static_cast<size_t>(seconds * 22050) * 4, '\0');
    audMixBuffer(e, reinterpret_cast<u8*>(pcm.data()), static_cast<u32>(pcm.size()));
    // Cleared only after mixing, since the engine was given the module's address.
    audClearModule(module);

    std::string wav = "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk and 8 of the
    // data chunk's header, then the samples. For 882000 bytes of samples it is 882036.
    put32(wav, static_cast<u32>(36 + pcm.size()));
    wav += "WAVEfmt ";
    put32(wav, 16);
    // Format 1 is plain PCM; then come the channels, the frames a second, the bytes a second, the
    // bytes a frame and the bits a sample. They must agree with the buffer's layout above.
    put16(wav, 1);
    put16(wav, 2);
    put32(wav, 22050);
    put32(wav, 22050 * 4);
    put16(wav, 4);
    put16(wav, 16);
    wav += "data";
    put32(wav, static_cast<u32>(pcm.size()));
    return writeFile(args[1], wav + pcm) ? 0 : 1;
}

const forge::RegisterBuilder song({"song", "TEXT OUT", buildSong});
const forge::RegisterBuilder listener({"listen", "SONG OUT.wav [SECONDS]", listen});

}  // namespace
