// Songs and samples for the audio tests, made with the forge writers and
// loaded by the kit's own loaders.
#pragma once

#include "platform/music_engine.h"
#include "tools/forge/writers/am_writer.h"

#include <memory>
#include <string>

namespace music_test {

inline AudMemStream memoryStream(const std::string& bytes)
{
    return {{'M', 'E', 'M', 'O'}, 20, static_cast<u32>(bytes.size()), 0, reinterpret_cast<const u8*>(bytes.data())};
}

// A loaded song on its own engine, mixing 22050 Hz 16-bit stereo.
struct Player {
    AudModule module;
    std::unique_ptr<AudEngine> engine = std::make_unique<AudEngine>();

    Player() { audInitModule(module); audEngineInit(*engine); }
    ~Player() { audClearModule(module); }
    Player(const Player&) = delete;

    int load(const std::string& bytes)
    {
        AudMemStream stream = memoryStream(bytes);
        AudMemorySource source(stream);
        int code = audLoadSongAM(module, source);
        audResetMusicState(*engine);
        audInstallModule(*engine, &module);
        return code;
    }
    void play()
    {
        AudEngine& e = *engine;
        for (int i = 0; i < e.song.musicChannels; ++i)
            e.channels[e.song.firstMusicChannel + i].playing = 1;
        e.song.playing = 1;
    }
    AudChannel& channel(int musicChannel) { return engine->channels[engine->song.firstMusicChannel + musicChannel]; }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            audMusicTick(*engine);
    }
};

// A song of one pattern (number 0) from rows of "NOTE INS VOL FX" cells, with
// one sine instrument, `channels` channels, speed 3, tempo 125. Empty rows
// pad the pattern to `minRows`, so that it does not end (and the song start
// again) right after the rows under test.
inline forge::AmSong tinySong(std::string rows, int channels = 1, int speed = 3, int minRows = 8)
{
    int count = 0;
    for (char c : rows)
        count += c == '\n';
    for (; count < minRows; ++count)
        rows += "--- .. .. ...\n";
    std::string text = "speed " + std::to_string(speed) + "\ntempo 125\nchannels " + std::to_string(channels) +
                       "\ninstrument 1 sine\norder 0\npattern 0\n" + rows;
    forge::AmSong song;
    std::string error;
    if (!forge::parseSongText(text, song, error))
        throw std::runtime_error(error);
    return song;
}

}  // namespace music_test
