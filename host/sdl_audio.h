// The audio output device: one SDL2 playback device whose callback pulls
// the mixed sound from the program.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class AudioOpenResult { ok, busy, noDevice };

// Fills `bytes` of the device's buffer; runs on SDL's audio thread.
using AudioFill = void (*)(std::uint8_t* stream, int bytes);

// Opens the default playback device at exactly this format (SDL converts to
// what the hardware takes) and starts it. `bits` is 8 (unsigned) or 16
// (signed); `frames` is the device buffer, a power of two. busy means that
// another program holds the device; noDevice that there is none to use.
AudioOpenResult openAudio(int rate, int channels, int bits, int frames, AudioFill fill);

// The name of SDL's audio driver in use ("pulseaudio", "alsa", "disk"...),
// or "" while none is.
std::string audioDriverName();

// Stops and closes the device; returns after the last callback has ended.
void closeAudio();

}  // namespace host
