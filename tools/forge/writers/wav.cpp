/*
 * Builds a WAV file in memory as a 44-byte header followed by the samples, with every number
 * written low byte first whatever the host's byte order.
 */
#include "tools/forge/writers/wav.h"

#include <cmath>

namespace forge {

namespace {

void put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

}  // namespace

std::string wavFile(const std::vector<std::int16_t>& samples, int channels, int rate)
{
    std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    // This size leaves out the first 8 bytes, the tag and the size itself: 44 - 8 = 36.
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, static_cast<std::uint32_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * channels * 2));
    put16(out, static_cast<std::uint32_t>(channels * 2));
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (std::int16_t sample : samples)
        put16(out, static_cast<std::uint16_t>(sample));
    return out;
}

std::vector<std::int16_t> levelSamples(std::int16_t level, double seconds, int rate)
{
    // Rounding to whole frames before doubling keeps left and right paired: 0.5 seconds at 44100
    // gives 22050 frames, 44100 values.
    return std::vector<std::int16_t>(2 * static_cast<size_t>(std::lround(seconds * rate)), level);
}

}  // namespace forge
