// Short tone tracks written with FFmpeg's own encoders, for the decoder and
// ripped-track tests.
#pragma once

#include <string>

namespace host_tests {

// A stereo sine of the given frequency and peak, `seconds` long, at rate, in
// the format the name's extension says (".wav", ".flac", ".ogg"). False when
// this FFmpeg has no encoder for it.
bool writeTone(const std::string& path, int rate, double seconds, int peak, double frequency);

}  // namespace host_tests
