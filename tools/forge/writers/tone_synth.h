// Short sounds mixed from tones: the interface sounds of the sample data.
// Each tone is one wave whose pitch glides from one frequency to another
// (evenly in pitch), with a quick rise and a fall to its end, mixed with the
// others into 16-bit samples at 22050 Hz.
#pragma once

#include "tools/forge/writers/am_writer.h"

namespace forge {

struct Tone {
    Wave wave = Wave::sine;
    double from = 440, to = 440;  // Hz; noise changes its value `from` times a second
    double start = 0, length = 0.1;  // seconds
    double level = 0.5;              // 0..1 at its loudest
    // Without `flat` the tone falls away after its rise, to a tenth of its
    // level at the end, as a plucked or struck note does.
    bool flat = false;
    double vibratoRate = 0, vibratoDepth = 0;  // Hz, share of the pitch
};

constexpr u32 kToneRate = 22050;

// Signed 16-bit little-endian samples, as long as the last tone lasts.
std::vector<u8> mixTones(const std::vector<Tone>& tones);

}  // namespace forge
