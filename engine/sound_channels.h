// The 32 sound-effect channels: game code asks for a sample at a place in
// the level, and on the next update a channel turns that into a voice of the
// sound layer, quieter with the distance from the local player and panned
// by the horizontal offset. Channels 0 and 1 are kept for two callers; the
// others serve positioned, looping and echo sounds.
#pragma once

#include "platform/sound.h"

struct SoundChannel {
    i32 x, y;                 // 16.16 pixels; x 0 means not positioned
    AudVoice voice;           // 0 when none
    const AudSample* sample;
    i32 frequency;            // Hz; 0 the sample's own
    i32 volume;               // before distance
    i32 echoTimer;            // low 8 bits of the tick count when the echo stage began
    i32 state;                // 0 free, 1..13 (SoundChannelState)
};

enum SoundChannelState : i32 {
    CHANNEL_FREE = 0,
    CHANNEL_START = 1,
    CHANNEL_PLAYING = 2,
    CHANNEL_STOP = 3,
    CHANNEL_START_UNDER_WATER = 4,
    CHANNEL_START_MIRRORED = 5,
    CHANNEL_START_LOOP = 6,
    CHANNEL_LOOP_RENEWED = 7,
    CHANNEL_LOOP_UNRENEWED = 8,
    CHANNEL_START_UNPOSITIONED = 9,
    CHANNEL_PLAYING_UNPOSITIONED = 10,
    CHANNEL_ECHO_1 = 11,
    CHANNEL_ECHO_2 = 12,
    CHANNEL_ECHO_3 = 13,
};

constexpr int kSoundChannels = 32;
extern SoundChannel SoundChannels[kSoundChannels];

// Whether each positioned voice that starts is logged with its sample and
// volume (the environment variable MIRTHWICK_LOG_SOUNDS is set: a test that
// listens for what the player hears). A quiet channel that gets no voice is
// not.
extern bool LogSoundChannels;

struct SoundListener {
    i32 x, y;        // the local player's position, 16.16
    bool present;    // the player has a number and is present
};
// What the channels read from the level and the game, filled before the
// platform starts. Until then there is no listener (positioned sounds are
// silent), no water and no tick count.
struct SoundChannelHooks {
    SoundListener (*listener)() = [] { return SoundListener{0, 0, false}; };
    i32 (*waterLine)() = [] { return 0x7FFFFFFF; };  // 16.16; 0x7FFFFFFF without water
    u32 (*tickCount)() = [] { return u32{0}; };
};
extern SoundChannelHooks soundChannelHooks;

// The voice operations, the sound layer's own unless a test records them.
struct SoundVoiceOps {
    AudVoice (*play)(const AudSample* sample, u32 freq, u32 vol, u32 pan, u32 flags);
    u32 (*set)(AudVoice voice, u32 freq, u32 vol, u32 pan);
    void (*stop)(AudVoice voice);
    bool (*isPlaying)(AudVoice voice);
};
extern SoundVoiceOps soundVoiceOps;

int PlaySample(i32 x, i32 y, const AudSample* sample, i32 volumeOffset, i32 frequency);
int PlaySampleChannel0(i32 x, i32 y, const AudSample* sample, i32 volumeOffset, i32 frequency);
int PlaySampleChannel1(i32, i32, const AudSample* sample, i32 volumeOffset);
int PlayLoopingSample(i32 x, i32 y, const AudSample* sample, i32 volumeOffset, i32 frequency, i32 currentChannel);
void StopChannel(i32 channel);
void StopAllChannels();
void CheckChannels();
bool IsChannelFree(i32 channel);
int CountChannelsPlaying(const AudSample* sample);
void StartEchoChannel(i32 source, i32 divisor);
void UpdateSoundChannels();
