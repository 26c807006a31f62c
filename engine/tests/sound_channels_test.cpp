/*
 * Checks the sound channel code without an audio device. The fixture swaps the voice operations
 * for a recorder and the listener and clock hooks for fixed answers. A test then claims channels
 * with the play calls, runs UpdateSoundChannels by hand, and reads what reached the recorder. A
 * play call only claims a channel; its voice starts in the next update, so expectations on
 * recorded plays need that update first. The channel table, the settings and the recorder are
 * globals, which SetUp puts back to a known start.
 */
#include "engine/sound_channels.h"

#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Records the voice operations and plays every voice until stopped.
struct Calls {
    struct Play {
        const AudSample* sample;
        u32 freq, vol, pan, flags;
        u32 tick;
    };
    static inline std::vector<Play> plays;
    static inline std::vector<AudVoice> stops;
    static inline std::vector<AudVoice> sets;
    // Voices listed here report that they have run out; a test adds one to end a sound without a
    // stop call.
    static inline std::vector<AudVoice> ended;
    static inline bool refuse = false;
    // Counts from 1 because 0 is what play returns for a refused voice.
    static inline u32 nextVoice = 1;
    static inline u32 tick = 0;

    // Stamps the record with the current tick, so a test can check when a voice started as well as
    // how.
    static AudVoice play(const AudSample* s, u32 freq, u32 vol, u32 pan, u32 flags)
    {
        if (refuse)
            return 0;
        plays.push_back({s, freq, vol, pan, flags, tick});
        return nextVoice++;
    }
    static u32 set(AudVoice v, u32, u32, u32)
    {
        sets.push_back(v);
        return 0;
    }
    // Records the request but leaves ended alone, so isPlaying still answers true for a stopped
    // voice.
    static void stop(AudVoice v) { stops.push_back(v); }
    static bool isPlaying(AudVoice v)
    {
        for (AudVoice e : ended)
            if (e == v)
                return false;
        return true;
    }
};

// The third field tells whether there is a listener at all. Positions are 16.16 fixed point, so
// 200 << 16 is 200 pixels down.
SoundListener listenerAtOrigin() { return {0, 0, true}; }
SoundListener nobody() { return {0, 0, false}; }
SoundListener belowTheWater() { return {0, 200 << 16, true}; }
i32 waterAt100() { return 100 << 16; }
u32 currentTick() { return Calls::tick; }

// Made-up addresses that serve as identities; the recorder compares and stores them but does not
// read through them.
const AudSample* sampleA = reinterpret_cast<const AudSample*>(0x1000);
const AudSample* sampleB = reinterpret_cast<const AudSample*>(0x2000);

class SoundChannels_ : public ::testing::Test {
protected:
    // Also called in the middle of a test to start over, so it must clear both the channels and
    // the recorder. It leaves the waterLine hook alone; a test that sets it relies on keep to put
    // it back.
    void SetUp() override
    {
        std::memset(SoundChannels, 0, sizeof SoundChannels);
        Calls::plays.clear();
        Calls::stops.clear();
        Calls::sets.clear();
        Calls::ended.clear();
        Calls::refuse = false;
        Calls::nextVoice = 1;
        Calls::tick = 0;
        sndEnabled = 1;
        sndEffectsVolume = 128;
        sndMusicVolume = 80;
        soundVoiceOps = {Calls::play, Calls::set, Calls::stop, Calls::isPlaying};
        soundChannelHooks.listener = listenerAtOrigin;
        soundChannelHooks.tickCount = currentTick;
    }

    // Taken before SetUp, which some tests run again with the values changed.
    testing_support::ScopedOverride<SoundVoiceOps, SoundChannelHooks, u8, i32, i32> keep{
        soundVoiceOps, soundChannelHooks, sndEnabled, sndEffectsVolume, sndMusicVolume};
};

}  // namespace

TEST_F(SoundChannels_, OrdinarySoundsNeverTakeTheKeptChannels)
{
    // Channels 2 to 31 are handed out in ascending order. No update runs here, so a claimed
    // channel already counts as taken before its voice starts.
    for (int i = 2; i < 32; ++i)
        EXPECT_EQ(PlaySample(0, 0, sampleA, 0, 0), i);
    EXPECT_EQ(PlaySample(0, 0, sampleA, 0, 0), -1);
    EXPECT_EQ(PlayLoopingSample(0, 0, sampleA, 0, 0, -1), -1);
    // With 2 to 31 taken, an echo has nowhere to go and must not fall back on channel 0 or 1.
    StartEchoChannel(2, 2);
    EXPECT_TRUE(IsChannelFree(0));
    EXPECT_TRUE(IsChannelFree(1));
    EXPECT_EQ(CountChannelsPlaying(sampleA), 30);
    EXPECT_EQ(PlaySampleChannel0(0, 0, sampleB, 0, 0), 0);
    EXPECT_EQ(PlaySampleChannel1(0, 0, sampleB, 0), 1);
    EXPECT_EQ(SoundChannels[1].state, CHANNEL_START_UNPOSITIONED);
    EXPECT_EQ(CountChannelsPlaying(sampleB), 0);   // 0 and 1 are not counted
    // Numbers outside the table read as free instead of indexing past its ends.
    EXPECT_TRUE(IsChannelFree(32));
    EXPECT_TRUE(IsChannelFree(-1));
    StopChannel(40);   // out of range: nothing
    StopChannel(-3);
}

TEST_F(SoundChannels_, DistanceAndPan)
{
    // The base volume is 128 (the effects volume) plus the offset; d is
    // dx^2 + dy^2 in 8-pixel steps across and 4-pixel steps down; beyond 48
    // the volume loses d / 48, and the pan follows the volume before it is
    // held to 64.
    struct Case {
        i32 dx, dy, offset;
        u32 vol, pan;     // vol 0: no voice
    };
    // The row with dx 70 in full: d is 4900, 4900 / 48 is 102, and 128 - 102 leaves volume 26; the
    // pan is 32 + 26 * 70 / 128 = 46. With dx 50 and offset 200 the volume is 328 - 52 = 276, so
    // the pan would be 32 + 107 and is held to 63, while the volume is held to 64.
    const Case cases[] = {
        {0, 0, 0, 64, 32},
        {6, 3, 0, 64, 32 + 128 * 6 / 128},      // d 45: full volume
        {7, 0, 0, 64, 32 + 127 * 7 / 128},      // d 49: loses 1
        {5, 5, 0, 64, 32 + 127 * 5 / 128},      // d 50
        {10, 0, 0, 64, 32 + 126 * 10 / 128},    // d 100: loses 2
        {-10, 0, 0, 64, 32 - 126 * 10 / 128},   // toward zero
        {70, 0, 0, 26, 32 + 26 * 70 / 128},     // d 4900: 128 - 102
        {50, 0, 200, 64, 63},                   // loud and far right: held to 63
        {-50, 0, 200, 64, 1},
        {0, 30, 0, 64, 32},                     // straight below: d 900, 128 - 18, centred
        {100, 0, 0, 0, 0},                      // out of hearing
        {80, 0, -60, 0, 0},                     // 68 - 133: nothing left
        {10, 0, -123, 0, 0},                    // 5 - 2 = 3: too quiet to start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " +" << c.offset);
        // Without a fresh start the voice and channel of the row before would still be there, and
        // the size and channel 2 checks would fail.
        SetUp();
        // One step across is 1 << 19, or 8 pixels in 16.16, and one step down is 1 << 18, or 4
        // pixels.
        PlaySample(c.dx * (1 << 19), c.dy * (1 << 18), sampleA, c.offset, 0);
        UpdateSoundChannels();
        if (c.vol == 0) {
            EXPECT_TRUE(Calls::plays.empty());
            // Channel 2 is the first one an ordinary sound gets, so it is the one this sample
            // held.
            EXPECT_TRUE(IsChannelFree(2));
            continue;
        }
        ASSERT_EQ(Calls::plays.size(), 1u);
        EXPECT_EQ(Calls::plays[0].vol, c.vol);
        EXPECT_EQ(Calls::plays[0].pan, c.pan);
    }
}

TEST_F(SoundChannels_, UnpositionedAndUnheardSounds)
{
    PlaySample(0, 5 << 16, sampleA, -100, 0);   // x 0: never attenuated; volume 28
    UpdateSoundChannels();
    ASSERT_EQ(Calls::plays.size(), 1u);
    EXPECT_EQ(Calls::plays[0].vol, 28u);
    EXPECT_EQ(Calls::plays[0].pan, 32u);
    EXPECT_EQ(Calls::plays[0].freq, 0xFFFFFFFFu);   // the sample's own rate

    // The next sound has a nonzero x and so depends on a listener; x 0 would have made it
    // unpositioned and audible.
    soundChannelHooks.listener = nobody;
    int n = PlaySample(1 << 16, 0, sampleA, 0, 11025);
    UpdateSoundChannels();
    EXPECT_EQ(Calls::plays.size(), 1u);   // volume 0: dropped
    EXPECT_TRUE(IsChannelFree(n));

    // Still without a listener: channel 1 ignores position, so it starts at full volume 255 where
    // the positioned sound was dropped.
    PlaySampleChannel1(0, 0, sampleB, 0);
    UpdateSoundChannels();
    ASSERT_EQ(Calls::plays.size(), 2u);
    EXPECT_EQ(Calls::plays[1].vol, 255u);
    EXPECT_EQ(Calls::plays[1].flags, 1u);
    EXPECT_EQ(SoundChannels[1].state, CHANNEL_PLAYING_UNPOSITIONED);
}

// A claimed channel whose voice is refused must be given back in the same update, or it would stay
// taken with nothing playing.
TEST_F(SoundChannels_, VoicesThatCannotStartFreeTheirChannel)
{
    Calls::refuse = true;
    int n = PlaySample(0, 0, sampleA, 0, 0);
    UpdateSoundChannels();
    EXPECT_TRUE(IsChannelFree(n));
}

TEST_F(SoundChannels_, EchoesUnderWater)
{
    soundChannelHooks.waterLine = waterAt100;
    soundChannelHooks.listener = belowTheWater;
    // The x of 1 is a tiny fraction of a pixel, enough to count as positioned without changing the
    // distance. Under water a frequency of 0 is replaced by 20000.
    int n = PlaySample(1, 200 << 16, sampleA, 0, 0);   // next to the listener, below the water
    ASSERT_EQ(SoundChannels[n].state, CHANNEL_START_UNDER_WATER);
    EXPECT_EQ(SoundChannels[n].frequency, 20000);
    // The loop counter is the clock that the tickCount hook reports. Running on to 59, well past
    // the last echo at 38, shows that no fifth voice follows.
    for (Calls::tick = 0; Calls::tick < 60; ++Calls::tick)
        UpdateSoundChannels();
    ASSERT_EQ(Calls::plays.size(), 4u);
    struct Expect {
        u32 tick, vol, pan;
    };
    // The ticks after the stage began must exceed 20, 10 and 5.
    const Expect expect[] = {{0, 64, 32}, {21, 31, 31}, {32, 15, 31}, {38, 7, 32}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Calls::plays[i].tick, expect[i].tick);
        EXPECT_EQ(Calls::plays[i].vol, expect[i].vol);
        EXPECT_EQ(Calls::plays[i].pan, expect[i].pan);
        EXPECT_EQ(Calls::plays[i].freq, 20000u);
    }
    EXPECT_EQ(SoundChannels[n].state, CHANNEL_PLAYING);
}

TEST_F(SoundChannels_, LoopingSoundsLiveWhileRenewed)
{
    // The final -1 says that the caller holds no channel yet; later calls pass the returned number
    // back to renew the same loop.
    int n = PlayLoopingSample(3 << 16, 0, sampleA, 0, 0, -1);
    ASSERT_GE(n, 2);
    UpdateSoundChannels();
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_EQ(PlayLoopingSample(3 << 16, 0, sampleA, 0, 0, n), n);
        UpdateSoundChannels();
    }
    EXPECT_EQ(Calls::plays.size(), 1u);   // one voice all along
    EXPECT_EQ(Calls::sets.size(), 5u);
    EXPECT_TRUE(Calls::stops.empty());
    // One update without a renewal in front of it is enough to stop the voice and free the
    // channel.
    UpdateSoundChannels();                // not renewed
    ASSERT_EQ(Calls::stops.size(), 1u);
    EXPECT_TRUE(IsChannelFree(n));
    // Another sample on the kept channel number starts a new loop elsewhere.
    int m = PlayLoopingSample(0, 0, sampleB, 0, 0, n);
    EXPECT_NE(m, -1);
    EXPECT_EQ(SoundChannels[m].state, CHANNEL_START_LOOP);
}

TEST_F(SoundChannels_, StoppedVoicesFreeTheirChannels)
{
    int a = PlaySample(0, 0, sampleA, 0, 0);
    int b = PlaySample(0, 0, sampleB, 0, 0);
    UpdateSoundChannels();
    // Voice a runs out by itself, so CheckChannels must free its channel; the single stop counted
    // below belongs to b.
    Calls::ended.push_back(SoundChannels[a].voice);
    CheckChannels();
    EXPECT_TRUE(IsChannelFree(a));
    EXPECT_FALSE(IsChannelFree(b));
    // Read before StopChannel, since a freed channel need not keep its voice number.
    AudVoice vb = SoundChannels[b].voice;
    StopChannel(b);
    EXPECT_TRUE(IsChannelFree(b));
    ASSERT_EQ(Calls::stops.size(), 1u);
    EXPECT_EQ(Calls::stops[0], vb);

    PlaySample(0, 0, sampleA, 0, 0);
    PlaySampleChannel0(0, 0, sampleA, 0, 0);
    UpdateSoundChannels();
    StopAllChannels();
    // The stop of b plus one for each of the two new sounds, on an ordinary channel and on channel
    // 0.
    EXPECT_EQ(Calls::stops.size(), 3u);
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(IsChannelFree(i));
}

TEST_F(SoundChannels_, SoundOffStartsNothing)
{
    // Must come before the play calls: with sound off they refuse with -1 and claim nothing, so
    // the update finds nothing to start.
    sndEnabled = 0;
    EXPECT_EQ(PlaySample(0, 0, sampleA, 0, 0), -1);
    EXPECT_EQ(PlaySampleChannel0(0, 0, sampleA, 0, 0), -1);
    EXPECT_EQ(PlaySampleChannel1(0, 0, sampleA, 0), -1);
    EXPECT_EQ(PlayLoopingSample(0, 0, sampleA, 0, 0, -1), -1);
    UpdateSoundChannels();
    EXPECT_TRUE(Calls::plays.empty());
}
