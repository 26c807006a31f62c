// The audio kit's playing state: the 64 channel records (effect voices first,
// then the song's music channels), the song position, and the mixer's clocks
// and buffers. The sequencer and the mixer work on one AudEngine; the kit
// owns the program's engine and guards it with its lock.
#pragma once

#include "platform/music_format.h"

constexpr int kAudChannels = 64;
constexpr u32 kMixBlockFrames = 2048;
constexpr u16 kMaxPeriod = 0x7800;

struct AudEnvState {
    i16 value;
    i16 slope;
    u16 tick;
    u8 index;
    u16 depth;   // 32767 at a note start; falls by the fade after key off
};
enum { ENV_VOLUME = 0, ENV_PITCH = 1, ENV_PAN = 2 };

struct AudChannel {
    u32 owner;          // 0 music channel; non-zero an effect voice in use
    u8 note;            // 0..119; bit 7 key off
    u8 instrument;
    u8 sampleIndex;
    u8 active;
    u8 playing;
    u8 retrigger;
    u16 channelVolume;
    u16 pan, panTarget; // bits 0-14 position, bit 15 surround
    u16 noteVolume;
    u16 sendLevel3, sendLevel2;
    const AudEnvelopeBlock* envelope;
    AudEnvState env[3];
    const AudSample* sample;
    i64 position;       // element offset into the sample's data
    u16 fraction;
    u16 sampleFlags;
    u32 start, loopStart, loopEnd, end;   // element offsets; loop fields swap in a back-and-forth loop
    u32 rightOffset;    // where the right half starts in a stereo sample, else 0
    u32 baseRate;
    i32 step;           // 16.16 elements per output frame
    u16 volume, baseVolume;
    u16 outputPeriod, period;
    u16 vibratoDepth, vibratoRate, vibratoPhase;
    u8 vibratoWaveform, tremoloWaveform;
    u16 tremoloPhase, tremoloRate, tremoloDepth;
    u16 portaTarget, portaSpeed;
    i16 pitchOffset;
    u8 vibratoMemory, tremoloMemory, portaMemory, offsetMemory;  // portaMemory: a stream song's channel mode
    u8 command, parameter;
    u32 generation;     // counts the voices started on an effect channel
};

struct AudSong {
    u8 playing;
    u8 flags;
    u8 musicChannels;
    u8 firstMusicChannel;
    u8 speed, initialSpeed;
    u8 tempo, initialTempo;
    u8 orderIndex, lastOrderIndex;
    u8 orders[256];
    u8 row, lastRow;
    u8 rowsToSkip;
    u8 breakFlag;
    u8 loop;
    u16 tickInRow;      // pattern songs; stream songs: ticks since the last event
    u8 patternDelay;
    u8 loopRow, loopCount;
    u16 minPeriod, maxPeriod;
    u8 initialPans[64];
    // The pattern or stream in play and the offset of its next row or event;
    // no pattern in play when `pattern` is null.
    const AudPattern* pattern;
    u32 position;
};

struct AudEngine {
    AudChannel channels[kAudChannels];
    AudSong song;
    const AudModule* module;   // patterns and instruments of the loaded song
    u8 effectChannels;

    u32 mixRate;
    u8 mixFlags;               // 1 stereo, 2 16-bit, 4 interpolation
    u32 samplesPerTick;        // 16.16
    u32 updateInterval;        // 16.16
    u32 tickCountdown, updateCountdown;
    u32 frameCounter, tickCounter;

    i32 musicMaster, musicTarget, musicStep;
    i32 sfxMaster, sfxTarget, sfxStep;

    i32 musicMix[kMixBlockFrames * 2];
    i32 effectsMix[kMixBlockFrames * 2];
    // One more source mixed in after music and effects (the CD tracks): it
    // adds interleaved stereo frames at mixRate into the buffer it is given.
    void (*extraSource)(i16* stereo, u32 frames, u32 rate, void* user);
    void* extraUser;
    i16 extraMix[kMixBlockFrames * 2];
};

// A fresh engine: no song, 8 effect channels, 22050 Hz stereo 16-bit.
void audEngineInit(AudEngine& e);

// Sequencer.
void audResetMusicState(AudEngine& e);
void audInstallModule(AudEngine& e, const AudModule* module);
void audMusicTick(AudEngine& e);
// True only where a music tick leaves the channel as it stands.
bool audTickLeavesChannel(const AudEngine& e, int index);
void audUpdateFades(AudEngine& e);
// Starts the channel's stored note on its instrument; false when there is
// no instrument, sample or data for it.
bool audStartNote(AudEngine& e, AudChannel& c, bool resetEnvelopes);
void audComputeStep(const AudEngine& e, AudChannel& c);
u32 audTickLength(const AudEngine& e);   // samples per tick, 16.16
// Samples per tick and the channel-update interval for the rate and tempo.
void audRecomputeTiming(AudEngine& e);
extern const u16 audPeriodTable[120];

// Mixer.
void audMixerSelect(AudEngine& e, u8 options);
void audMixerSetRate(AudEngine& e, u32 rate);
void audUpdateChannels(AudEngine& e);
void audRenderBlock(AudEngine& e, u32 frames);
// Renders `bytes` of output in the mixer's format (8-bit unsigned or 16-bit
// signed, mono or interleaved stereo), music and effects summed and clipped.
void audMixBuffer(AudEngine& e, u8* out, u32 bytes);
u32 audBytesPerFrame(const AudEngine& e);
