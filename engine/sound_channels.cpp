/*
 * Plays sounds through a fixed pool of channels, each a small state machine. The play functions
 * choose a channel, record sample, position and volume, and set a start state without touching a
 * voice. UpdateSoundChannels, which must run regularly, then derives volume and pan from the
 * listener and starts, renews, echoes or stops the voices. CheckChannels returns channels whose
 * voice has ended to the pool. Channels 0 and 1 have play functions of their own, so the search
 * for a free channel begins at 2.
 */
#include "engine/sound_channels.h"

#include "engine/level_data.h"
#include "platform/log.h"

#include <algorithm>
#include <cstdlib>

SoundChannel SoundChannels[kSoundChannels];

// Read once at start-up, so changing the environment variable later has no effect.
bool LogSoundChannels = std::getenv("MIRTHWICK_LOG_SOUNDS") != nullptr;

namespace {

constexpr i32 kUnderWaterFrequency = 20000;
constexpr i32 kEchoDelay = 20;

int firstFree(int from)
{
    for (int i = from; i < kSoundChannels; ++i)
        if (SoundChannels[i].state == CHANNEL_FREE)
            return i;
    return -1;
}

// The level's own sounds are named by their number in the level (from 1),
// any other sample only as a sound.
void logStart(const SoundChannel& c, i32 volume)
{
    const int channel = static_cast<int>(&c - SoundChannels);
    // The null test keeps a channel without a sample from matching an empty level slot.
    for (int i = 0; i < kLevelSoundCount; ++i)
        if (LevelSounds[i] && LevelSounds[i] == c.sample) {
            logPrintf("SND: channel %d plays level sound %d at volume %d", channel, i + 1, volume);
            return;
        }
    logPrintf("SND: channel %d plays a sound at volume %d", channel, volume);
}

bool validChannel(i32 n) { return n >= 0 && n < kSoundChannels; }

void place(SoundChannel& c, i32 x, i32 y, const AudSample* sample, i32 volumeOffset)
{
    c.x = x;
    c.y = y;
    c.sample = sample;
    c.volume = sndEffectsVolume + volumeOffset;
    if (sndEffectsVolume > 256)
        sndEffectsVolume = 256;
}

// Starts the channel's voice; the channel moves to `next`, or is freed when
// it is too quiet to hear or no voice could be had.
void start(SoundChannel& c, u32 freq, i32 volume, i32 pan, i32 next)
{
    if (volume < 4) {
        c.state = CHANNEL_FREE;
        return;
    }
    c.voice = soundVoiceOps.play(c.sample, freq, static_cast<u32>(volume), static_cast<u32>(pan), 0);
    c.state = c.voice ? next : CHANNEL_FREE;
    if (LogSoundChannels && c.voice)
        logStart(c, volume);
}

}  // namespace

SoundChannelHooks soundChannelHooks;

SoundVoiceOps soundVoiceOps = {sndPlaySample, sndSetVoice, sndStopVoice, sndIsVoicePlaying};

int PlaySample(i32 x, i32 y, const AudSample* sample, i32 volumeOffset, i32 frequency)
{
    if (!sndEnabled)
        return -1;
    int n = firstFree(2);
    if (n < 0)
        return -1;
    SoundChannel& c = SoundChannels[n];
    place(c, x, y, sample, volumeOffset);
    // An x of 0 marks a sound without a position: it skips the water test here and the distance
    // and pan work in the update.
    if (x != 0 && y > soundChannelHooks.waterLine()) {
        c.frequency = kUnderWaterFrequency;
        c.state = CHANNEL_START_UNDER_WATER;
    } else {
        c.frequency = frequency;
        c.state = CHANNEL_START;
    }
    return n;
}

int PlaySampleChannel0(i32 x, i32 y, const AudSample* sample, i32 volumeOffset, i32 frequency)
{
    if (!sndEnabled)
        return -1;
    SoundChannel& c = SoundChannels[0];
    place(c, x, y, sample, volumeOffset);
    if (x != 0 && y > soundChannelHooks.waterLine()) {
        c.frequency = kUnderWaterFrequency;
        c.state = CHANNEL_START_UNDER_WATER;
    } else {
        c.frequency = frequency;
        c.state = CHANNEL_START;
    }
    return 0;
}

int PlaySampleChannel1(i32, i32, const AudSample* sample, i32 volumeOffset)
{
    if (!sndEnabled)
        return -1;
    SoundChannel& c = SoundChannels[1];
    c.sample = sample;
    c.x = c.y = 0;
    c.volume = sndMusicVolume + volumeOffset;
    if (sndMusicVolume > 128)
        sndMusicVolume = 128;
    c.frequency = 0;
    c.state = CHANNEL_START_UNPOSITIONED;
    return 1;
}

// A loop lives by being renewed. Each update turns RENEWED into UNRENEWED, and an update that
// finds UNRENEWED stops the voice, so the caller must call again between updates and pass back the
// channel returned last time. If that channel now holds another sample or state, a new one is
// taken.
int PlayLoopingSample(i32 x, i32 y, const AudSample* sample, i32 volumeOffset, i32 frequency, i32 currentChannel)
{
    if (!sndEnabled)
        return -1;
    int n = -1;
    if (validChannel(currentChannel)) {
        SoundChannel& c = SoundChannels[currentChannel];
        if ((c.state == CHANNEL_LOOP_RENEWED || c.state == CHANNEL_LOOP_UNRENEWED) && c.sample == sample) {
            c.state = CHANNEL_LOOP_RENEWED;
            n = currentChannel;
        }
    }
    if (n < 0) {
        // From channel 2: the two kept channels never hold a loop.
        n = firstFree(2);
        if (n < 0)
            return -1;
        SoundChannels[n].state = CHANNEL_START_LOOP;
    }
    SoundChannel& c = SoundChannels[n];
    place(c, x, y, sample, volumeOffset);
    c.frequency = y > soundChannelHooks.waterLine() ? kUnderWaterFrequency : frequency;
    return n;
}

void StopChannel(i32 channel)
{
    if (!validChannel(channel))
        return;
    // The voice is cleared as well as stopped, so a second call does not stop it again.
    SoundChannel& c = SoundChannels[channel];
    if (c.voice)
        soundVoiceOps.stop(c.voice);
    c.voice = 0;
    c.state = CHANNEL_FREE;
}

void StopAllChannels()
{
    for (SoundChannel& c : SoundChannels) {
        if (c.state != CHANNEL_FREE && c.voice) {
            c.state = CHANNEL_FREE;
            soundVoiceOps.stop(c.voice);
        }
    }
}

// The update does not notice that a voice has ended, so without this call a channel left in
// CHANNEL_PLAYING would stay taken.
void CheckChannels()
{
    for (SoundChannel& c : SoundChannels)
        if (c.state != CHANNEL_FREE && c.voice && !soundVoiceOps.isPlaying(c.voice))
            c.state = CHANNEL_FREE;
}

// A number outside the pool counts as free, so the -1 of a failed play call can be passed in.
bool IsChannelFree(i32 channel) { return !validChannel(channel) || SoundChannels[channel].state == CHANNEL_FREE; }

int CountChannelsPlaying(const AudSample* sample)
{
    int count = 0;
    for (int i = 2; i < kSoundChannels; ++i)
        count += SoundChannels[i].state != CHANNEL_FREE && SoundChannels[i].sample == sample;
    return count;
}

// Copies the source with its position, so the echo fades with distance too. The volume is capped
// at 63 before the division: 100 gives 31, 15 and 7 for divisors 2, 4 and 8. The copy ends in
// CHANNEL_PLAYING and so makes no echoes itself.
void StartEchoChannel(i32 source, i32 divisor)
{
    if (!validChannel(source) || divisor == 0)
        return;
    int n = firstFree(2);
    if (n < 0 || n == source)
        return;
    SoundChannel& c = SoundChannels[n];
    c = SoundChannels[source];
    c.voice = 0;   // the copy gets its own voice when it starts
    c.volume = std::min(c.volume, 63) / divisor;
    c.state = (divisor == 2 || divisor == 4) ? CHANNEL_START_MIRRORED : CHANNEL_START;
}

void UpdateSoundChannels()
{
    if (!sndEnabled)
        return;
    const SoundListener listener = soundChannelHooks.listener();
    const i32 water = soundChannelHooks.waterLine();
    const u32 tick = soundChannelHooks.tickCount();
    // An echo placed in a higher channel than its source is started later in this same pass, one
    // in a lower channel at the next update.
    for (int i = 0; i < kSoundChannels; ++i) {
        SoundChannel& c = SoundChannels[i];
        if (c.state == CHANNEL_FREE)
            continue;
        i32 volume = c.volume, pan = 32;
        if (c.x != 0) {
            if (!listener.present) {
                volume = 0;
            } else {
                // 8-pixel steps across, 4-pixel steps down.
                i64 dx = (static_cast<i64>(c.x) - listener.x) / (1 << 19);
                i64 dy = (static_cast<i64>(c.y) - listener.y) / (1 << 18);
                // A source 320 pixels to the right at the listener's height has dx 40 and d 1600,
                // which takes 33 off the volume: 64 becomes 31, and pan becomes 32 + 31 * 40 / 128
                // = 41.
                i64 d = dx * dx + dy * dy;
                i64 v = d > 48 ? c.volume - d / 48 : c.volume;
                if (v <= 0) {
                    volume = 0;
                } else {
                    volume = static_cast<i32>(v);
                    pan = 32 + static_cast<i32>(std::clamp<i64>(v * dx / 128, -31, 31));
                }
            }
        }
        // Capping after the distance loss lets a volume above 64 carry further: 128 still plays at
        // 64 when the loss is 64.
        volume = std::clamp(volume, 0, 64);
        u32 freq = c.frequency ? static_cast<u32>(c.frequency) : 0xFFFFFFFFu;
        // The water line is read anew each update; if it has dropped below the sound, the delay is
        // 0 and the echo chain ends after the next echo.
        i32 echo = c.y > water ? kEchoDelay : 0;
        // The timer keeps eight bits, so the difference is taken modulo 256: tick 5 after timer
        // 250 gives 11.
        i32 t = static_cast<i32>((tick - static_cast<u32>(c.echoTimer)) & 0xFF);

        switch (c.state) {
        case CHANNEL_START:
            start(c, freq, volume, pan, CHANNEL_PLAYING);
            break;
        case CHANNEL_STOP:
            soundVoiceOps.stop(c.voice);
            c.state = CHANNEL_FREE;
            break;
        case CHANNEL_START_UNDER_WATER:
            start(c, freq, volume, pan, CHANNEL_ECHO_1);
            c.echoTimer = static_cast<i32>(tick & 0xFF);
            break;
        case CHANNEL_START_MIRRORED:
            // Pan lies in 1 to 63, so the mirrored value stays within 0 to 62; 41 becomes 22.
            start(c, freq, volume, 63 - pan, CHANNEL_PLAYING);
            break;
        case CHANNEL_START_LOOP:
            start(c, freq, volume, pan, CHANNEL_LOOP_RENEWED);
            break;
        case CHANNEL_LOOP_RENEWED:
            soundVoiceOps.set(c.voice, freq, static_cast<u32>(volume), static_cast<u32>(pan));
            c.state = CHANNEL_LOOP_UNRENEWED;
            break;
        case CHANNEL_LOOP_UNRENEWED:
            soundVoiceOps.stop(c.voice);
            c.state = CHANNEL_FREE;
            break;
        case CHANNEL_START_UNPOSITIONED:
            c.voice = soundVoiceOps.play(c.sample, 0xFFFFFFFFu, 255, 32, 1);
            c.state = c.voice ? CHANNEL_PLAYING_UNPOSITIONED : CHANNEL_FREE;
            break;
        // Under water the waits shrink from 20 to 10 to 5 ticks, each to be exceeded, with
        // divisors 2, 4 and 8. The state advances even when no channel was free for the echo.
        case CHANNEL_ECHO_1:
            if (t > echo) {
                StartEchoChannel(i, 2);
                c.state = echo / 2 > 0 ? CHANNEL_ECHO_2 : CHANNEL_PLAYING;
                c.echoTimer = static_cast<i32>(tick & 0xFF);
            }
            break;
        case CHANNEL_ECHO_2:
            if (t > echo / 2) {
                StartEchoChannel(i, 4);
                c.state = echo / 4 > 0 ? CHANNEL_ECHO_3 : CHANNEL_PLAYING;
                c.echoTimer = static_cast<i32>(tick & 0xFF);
            }
            break;
        case CHANNEL_ECHO_3:
            if (t > echo / 4) {
                StartEchoChannel(i, 8);
                c.state = CHANNEL_PLAYING;
            }
            break;
        default:
            break;
        }
    }
}
