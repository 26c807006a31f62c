// Tells from the first bytes of an audio file, without the decoders, that it
// is of a kind they read: a RIFF WAVE of PCM or floating-point samples, a
// FLAC stream, or an Ogg stream of Vorbis, whose header is whole and gives a
// sample rate and a channel count the decoder takes. The CD drive counts the
// last of its tracks this way, so that a start-up need not load the decoders.
//
// A yes is not a promise that every sample decodes (the data after the
// header is not read); a no says only that the header alone cannot tell, and
// the decoder must be asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace host {

// How much of a file the test reads: the headers of the three kinds with
// room for tags and comments before the samples.
constexpr std::size_t kAudioHeaderBytes = 64 * 1024;

// The test on the file's first bytes (at most kAudioHeaderBytes of them).
bool audioHeaderReadable(std::span<const std::uint8_t> head);

// The test on a file; false when it cannot be read.
bool audioFileHeaderReadable(const std::string& path);

}  // namespace host
