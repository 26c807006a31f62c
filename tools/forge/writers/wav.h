// Plain 16-bit PCM WAV files, the simplest form of a ripped CD track.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace forge {

// The bytes of a WAV file holding the interleaved samples.
std::string wavFile(const std::vector<std::int16_t>& samples, int channels, int rate);

// Stereo samples of one constant level, `seconds` long: a track whose every
// mixed sample tells which track it is.
std::vector<std::int16_t> levelSamples(std::int16_t level, double seconds, int rate);

}  // namespace forge
