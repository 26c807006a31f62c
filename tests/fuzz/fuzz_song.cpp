// The ".am" song loader on any bytes, then a second of playing what loaded:
// the sequencer and mixer must stay inside the song's data.
#include "platform/music_engine.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size)
{
    AudMemStream stream = {{'M', 'E', 'M', 'O'}, 20, static_cast<u32>(size), 0, data};
    AudMemorySource source(stream);
    static AudModule module;
    static auto engine = std::make_unique<AudEngine>();
    audInitModule(module);
    int code = audLoadSongAM(module, source);
    if (code == AUD_OK) {
        audEngineInit(*engine);
        audMixerSelect(*engine, 7);
        audInstallModule(*engine, &module);
        AudEngine& e = *engine;
        for (int i = 0; i < e.song.musicChannels; ++i)
            e.channels[e.song.firstMusicChannel + i].playing = 1;
        e.song.playing = 1;
        static u8 out[8192];
        for (int i = 0; i < 8; ++i)
            audMixBuffer(e, out, sizeof out);
    }
    audClearModule(module);
    return 0;
}
