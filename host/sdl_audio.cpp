/*
 * Keeps one SDL playback device and its fill function in file-level state: opening closes the
 * previous device first, and once unpaused, SDL's audio thread pulls sound through the callback
 * until the device is closed.
 */
#include "host/sdl_audio.h"

#include <SDL.h>

#include <cctype>
#include <string>

namespace host {

namespace {

SDL_AudioDeviceID device = 0;
AudioFill currentFill = nullptr;

void callback(void*, Uint8* stream, int bytes)
{
    currentFill(stream, bytes);
}

bool mentionsBusy(const char* error)
{
    // SDL gives the reason only as text, so "Device or resource busy" counts as busy, in any
    // letter case.
    std::string text = error ? error : "";
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text.find("busy") != std::string::npos;
}

}  // namespace

AudioOpenResult openAudio(int rate, int channels, int bits, int frames, AudioFill fill)
{
    closeAudio();
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return AudioOpenResult::noDevice;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = bits == 16 ? AUDIO_S16LSB : AUDIO_U8;
    want.channels = static_cast<Uint8>(channels);
    want.samples = static_cast<Uint16>(frames);
    want.callback = callback;
    // Stored before the device starts, because the callback calls it without a check.
    currentFill = fill;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0)
        return mentionsBusy(SDL_GetError()) ? AudioOpenResult::busy : AudioOpenResult::noDevice;
    SDL_PauseAudioDevice(device, 0);
    return AudioOpenResult::ok;
}

std::string audioDriverName()
{
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void closeAudio()
{
    // Zero means no device, so closing twice does nothing.
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
}

}  // namespace host
