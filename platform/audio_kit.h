// The audio kit: song playing, effect voices and master volumes over one
// output device. Every operation takes the kit's lock, which the output's
// callback holds while it mixes, so the playing state changes only between
// mixed blocks.
#pragma once

#include "platform/music_engine.h"

#include <functional>

// An effect voice: a channel index with the count of voices started on that
// channel, so that a handle kept after its sound ended names nothing. 0 is
// no voice.
using AudVoice = u32;

enum : u8 { AUD_DRIVER_DIRECTSOUND = 12, AUD_DRIVER_WAVE = 13 };
enum : int { AUD_STREAM_MEMORY = 2, AUD_STREAM_FILE = 4 };

int audInit();
void audShutdown();
void audGetVersion(const char** banner, const char** driverName);
int audSetSfxChannels(u32 count);
void audDetectDriver(int, int);
u8 audDriver();

// File callbacks for AUD_STREAM_FILE streams (the stream is their handle).
using AudReadFn = u32 (*)(void* buffer, u32 size, u32 count, void* file);
using AudWriteFn = u32 (*)(const void* buffer, u32 size, u32 count, void* file);
using AudSeekFn = i32 (*)(void* file, i32 offset, i32 origin);
using AudTellFn = u32 (*)(void* file);
void audSetFileFuncs(AudReadFn read, AudSeekFn seek, AudTellFn tell, AudWriteFn write);

// The device the output plays on. open returns 0, 12 (busy) or 14 (none);
// the device's callback calls audRenderOutput. Null restores the SDL device.
struct AudOutputDevice {
    int (*open)(u32 rate, u8 channels, u8 bits, u32 frames);
    void (*close)();
};
void audSetOutputDevice(const AudOutputDevice* device);

// Options: 1 stereo, 2 16-bit, 4 interpolation. The window is accepted for
// the callers' sake; there is one kind of output.
int audOpenOutput(void* window, u32 rate, u32 options, u32 latencyMs);
void audCloseOutput();
bool audOutputActive();
// Mixes `bytes` of output under the kit's lock (silence while closed).
void audRenderOutput(u8* out, u32 bytes);

// Master volumes 0..127; speed 0 sets at once, else the volume moves by
// speed per music tick. 17 for a volume out of range.
int audSetMusicVolume(i32 volume, i32 speed);
int audSetSfxVolume(i32 volume, i32 speed);

int audLoadModule(void* stream, int mode);
int audStartMusic();
void audStopMusic();
void audFreeModule();
// Song position: order index 0, row 0 and a break, so that the pattern in
// play ends at its next row.
void audRestartMusic();

AudSample* audLoadSample(void* stream, int mode);
void audFreeSample(AudSample* sample);

// volume 0..32767 or -1 (the sample's own); pan 0..32767, 32768 surround or
// -1 (the sample's own); freq in Hz or 0xFFFFFFFF (the sample's own rate).
// voice 0 takes the first free effect channel. Returns the voice or 0.
AudVoice audPlaySample(AudVoice voice, const AudSample* sample, u32 offset, u32 freq, i32 volume, i32 pan,
                       u32 flags);
// Changes rate, volume and pan of a playing voice (offset 0 keeps the
// position); 0 or 17 for a voice that ended.
int audSetVoice(AudVoice voice, u32 offset, u32 freq, i32 volume, i32 pan);
void audStopVoice(AudVoice voice);
bool audIsVoicePlaying(AudVoice voice);

// Runs fn on the kit's engine under the lock (tests and tools look inside).
void audWithEngine(const std::function<void(AudEngine&)>& fn);
