// Writers of the audio kit's forms: ".am" songs, "AI  " instrument banks and
// "AS  " samples, a small text notation for songs, and synthesised tones.
#pragma once

#include "platform/music_format.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace forge {

struct AmEnvelope {
    u8 flags = 0;              // ENV_ON, ENV_SUSTAIN, ENV_LOOP
    std::vector<AudEnvPoint> points;   // at most 10
    u8 sustain = 0, loopStart = 0, loopEnd = 0;
    u16 fade = 0;
};

struct AmEnvelopeBlock {
    u8 vibratoWaveform = 0;
    u16 vibratoDepth = 0, vibratoRate = 0;
    u8 tremoloWaveform = 0;
    u16 tremoloDepth = 0, tremoloRate = 0;
    AmEnvelope volume, pitch, pan;
};

struct AmSample {
    std::string name;
    u16 pan = 16384;
    u16 volume = 32767;
    u16 flags = 0;
    u16 flags2 = 0;
    std::optional<u32> length;   // stored length; by default from the data
    u32 loopStart = 0, loopEnd = 0;
    u32 baseRate = 22050;
    std::optional<AmEnvelopeBlock> envelope;
    std::vector<u8> data;        // the stored bytes as they go in the file
};

struct AmInstrument {
    std::string name;
    u8 bank = 0, program = 0;
    std::array<u8, 120> keyMap{};   // sample index per note
    AmEnvelopeBlock envelope;
    std::vector<AmSample> samples;
};

struct AmCell {
    int channel = 0;
    std::optional<std::pair<u8, u8>> effect;          // command, parameter
    std::optional<std::pair<u8, u8>> note;            // instrument (1-based), note byte (1..120, 128+ key off)
    std::optional<u8> volume;
};

struct AmPattern {
    u8 number = 0;
    std::vector<std::vector<AmCell>> rows;   // 1..256 rows
};

struct AmSong {
    std::string title, text;
    u8 flags = SONG_PATTERNS;
    u8 speed = 6, tempo = 125;
    u16 minPeriod = 0, maxPeriod = 0x7800;
    u8 masterVolume = 127;
    std::vector<u8> pans;         // one per channel, 0..255; its size is the channel count
    std::vector<u8> orders;
    std::vector<AmPattern> patterns;
    std::vector<std::pair<u8, std::vector<u8>>> streams;   // packed event streams by number
    std::vector<AmInstrument> instruments;
};

// Packed forms.
std::vector<u8> packPattern(const AmPattern& pattern);

// Event-stream encoders: each appends one event. `delay` is the stored
// delay (ticks counted since the previous event before this one runs).
void streamNote(std::vector<u8>& out, int channel, u16 delay, u8 note, u8 velocity, u8 instrument, u8 volume, u8 pan);
void streamKeyOff(std::vector<u8>& out, int channel, u16 delay);
void streamController(std::vector<u8>& out, int channel, u16 delay, u8 command, u16 value);
void streamEnd(std::vector<u8>& out);

std::string writeSampleAS(const AmSample& sample);
std::string writeBankAI(const std::vector<AmInstrument>& instruments);
std::string writeSongAM(const AmSong& song);

// Synthesised sounds.
enum class Wave { sine, square, saw, triangle, noise };
// The wave's value (-1..1) at `phase` (0..1) of its cycle; noise draws from
// `noise`, a generator state the caller keeps.
double waveValue(Wave wave, double phase, u32& noise);
// frames of signed 8-bit (or 16-bit little-endian) samples of a wave with
// `period` samples per cycle, amplitude 0..1, decaying to `endLevel` of it.
std::vector<u8> synthWave(Wave wave, double period, u32 frames, bool sixteenBit, double amplitude,
                          double endLevel = 1.0);
// A looping instrument sample whose note 60 sounds middle C (261.63 Hz).
AmSample toneSample(Wave wave, bool sixteenBit = false);
// A short one-shot sound effect in the kit's sample form ("AS  "), as sound
// libraries hold them: `frames` samples of a decaying wave.
std::vector<u8> effectSample(Wave wave = Wave::square, u32 frames = 256);
// An instrument with one sample on every key.
AmInstrument instrumentOf(u8 program, AmSample sample, const std::string& name);

// A song from the text notation:
//   title TEXT | speed N | tempo N | amiga | channels N | pans P... |
//   instrument N WAVE [decay] | order N... | pattern N, then one line per row
// with cells "NOTE INS VOL FX" separated by '|': NOTE as C-5 (note 60),
// C#5, --- (none) or === (key off); INS decimal or ..; VOL two hex digits
// or ..; FX a hex command and two hex parameter digits, or .... Lines
// starting with '#' are comments. Returns false with a message on error.
bool parseSongText(const std::string& text, AmSong& song, std::string& error);

}  // namespace forge
