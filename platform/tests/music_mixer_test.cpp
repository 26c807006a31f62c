/*
 * Checks the mixer, the envelopes and the song timing by comparing rendered output with values
 * worked out in the tests. Low-level tests put a hand-made sample on a channel through
 * Mixer::voice, render some frames and compare the effects mix before clipping. Song tests load a
 * forge song into a Player, step it with ticks() or mix it to bytes, and read channel state or
 * measure the sound. The last test mixes the same engine setup in one call and in many small ones,
 * and expects identical bytes.
 */
#include "platform/tests/music_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace music_test;

namespace {

// The volume of a voice at full scale: note volume, the effects master's
// channel volume (127 x 127 x 2), envelope, fade-out and voice volume,
// multiplied and shifted by 15 bits each time.
constexpr i32 kFull = 32254;

// A signed 8-bit sample built in memory, with the zero tail the loaders add.
struct TestSample {
    // record.data points into this vector, so a TestSample has to outlive the channels that play
    // it. A copy would not do as a replacement, because its record would still point at the first
    // one's data.
    std::vector<i8> data;
    AudSample record{};

    TestSample(std::vector<i8> values, u16 flags = 0, u32 loopStart = 0, u32 loopEnd = 0)
        : data(std::move(values))
    {
        // The length is taken before the tail is added and the data pointer after it, because the
        // resize may move the buffer. Four values give a length of 4 and 4 + kSampleTail elements.
        record.length = static_cast<u32>(data.size());
        data.resize(data.size() + kSampleTail, 0);
        record.elements = static_cast<u32>(data.size());
        record.data = data.data();
        record.flags = flags;
        record.loopStart = loopStart;
        record.loopEnd = loopEnd;
        record.volume = 32767;
        record.baseRate = 22050;
    }
};

// Holds one engine and reads its effects mix. In the option bits 1 selects stereo, 2 selects
// 16-bit output and 4 selects interpolation, so 0 is 8-bit mono and 7 turns on all three.
struct Mixer {
    std::unique_ptr<AudEngine> engine = std::make_unique<AudEngine>();

    explicit Mixer(u8 options)
    {
        audEngineInit(*engine);
        audMixerSelect(*engine, options);
    }

    // An effect voice on channel 0 at full volume.
    AudChannel& voice(const AudSample& s, i32 step, u16 pan)
    {
        AudChannel& c = engine->channels[0];
        c = {};
        // Owner 1 puts the voice on the effects mix, which render() returns; owner 0 would put it
        // on the music mix.
        c.owner = 1;
        c.active = c.playing = 1;
        c.note = 60;
        c.sample = &s;
        c.sampleFlags = s.flags;
        c.end = s.length;
        c.loopStart = s.loopStart;
        c.loopEnd = s.loopEnd;
        // The step is in 16.16 fixed point: 65536 moves one element a frame, 16384 a quarter of
        // one.
        c.step = step;
        // With pan and target equal there is no glide, so the gains hold still for the whole
        // render.
        c.pan = c.panTarget = pan;
        // These volumes are what makes kFull come out. 32767 * 32258 >> 15 is 32257, and each of
        // the three further factors of 32767 takes off one more, ending at 32254.
        c.noteVolume = c.channelVolume = c.volume = c.baseVolume = 32767;
        c.env[ENV_VOLUME] = {32767, 0, 0, 0, 32767};
        // The master equals its target, so no fade changes the gain during a test.
        engine->sfxMaster = engine->sfxTarget = 127;
        return c;
    }

    // Renders n frames and returns the effects mix (before clipping).
    std::vector<i32> render(u32 n)
    {
        audRenderBlock(*engine, n);
        // A stereo frame has two values, left then right, so 10 frames return 10 values in mono
        // and 20 in stereo.
        u32 width = (engine->mixFlags & 1) ? 2 : 1;
        return std::vector<i32>(engine->effectsMix, engine->effectsMix + n * width);
    }
};

// The expected value of one voice: 8-bit samples are scaled by 256 first, so 64 becomes 16384 and
// gives 16127 at kFull. The shift rounds down, which matters for negative values.
i32 out(i32 sample16, i32 gain) { return (sample16 * gain) >> 15; }

}  // namespace

// The loop end is exclusive: elements 0 to 3 play, then the voice returns to element 1, so the
// first value sounds just once.
TEST(MusicMixer, ForwardLoopRepeatsTheLoopedPart)
{
    TestSample s({16, 32, 48, 64}, SAMPLE_LOOP | SAMPLE_LOOP_HELD, 1, 4);
    Mixer m(0);   // mono
    m.voice(s.record, 65536, 16384);
    std::vector<i32> got = m.render(10);
    const i8 expect[] = {16, 32, 48, 64, 32, 48, 64, 32, 48, 64};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(got[i], out(expect[i] * 256, kFull)) << i;
}

// The end elements sound twice, 40 40 and 10 10, because the voice turns between elements and not
// on one.
TEST(MusicMixer, BackAndForthLoopTurnsAtBothEnds)
{
    TestSample s({10, 20, 30, 40}, SAMPLE_LOOP | SAMPLE_LOOP_HELD | SAMPLE_BIDI, 0, 4);
    Mixer m(0);
    const AudChannel& c = m.voice(s.record, 65536, 16384);
    std::vector<i32> got = m.render(12);
    const i8 expect[] = {10, 20, 30, 40, 40, 30, 20, 10, 10, 20, 30, 40};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(got[i], out(expect[i] * 256, kFull)) << i;
    EXPECT_LE(c.position, 3);
}

// Past the end the mix has to be exactly zero, and the voice has to free itself by clearing
// active.
TEST(MusicMixer, NonLoopingSampleStopsAtItsEnd)
{
    TestSample s({100, 100, 100, 100});
    Mixer m(0);
    AudChannel& c = m.voice(s.record, 65536, 16384);
    std::vector<i32> got = m.render(8);
    EXPECT_NE(got[3], 0);
    for (int i = 4; i < 8; ++i)
        EXPECT_EQ(got[i], 0) << i;
    EXPECT_FALSE(c.active);
}

// Without SAMPLE_LOOP_HELD the loop lasts only while the key is down. After six frames the
// position has already wrapped to element 2, so the release plays 3 4 once more and then runs on
// through 5 to 8.
TEST(MusicMixer, SustainLoopIsLeftAfterKeyOff)
{
    TestSample s({1, 2, 3, 4, 5, 6, 7, 8}, SAMPLE_LOOP, 2, 4);
    Mixer m(0);
    AudChannel& c = m.voice(s.record, 65536, 16384);
    m.render(6);                   // 1 2 3 4 3 4: in the loop
    EXPECT_TRUE(c.active);
    // Bit 0x80 of the note marks the key as released.
    c.note |= 0x80;
    std::vector<i32> got = m.render(6);
    const i8 expect[] = {3, 4, 5, 6, 7, 8};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got[i], out(expect[i] * 256, kFull)) << i;
    // The six frames used up the last element, so one more frame is rendered before the voice is
    // expected to have ended.
    m.render(1);
    EXPECT_FALSE(c.active);
}

TEST(MusicMixer, PansSplitTheVolume)
{
    TestSample s(std::vector<i8>(64, 64));
    struct Case {
        u16 pan;
        i32 left, right;
    };
    // The right gain is kFull * pan >> 15 and the left takes the rest, so the two add up to kFull
    // whatever the rounding. At 16384 both are 16127; at 32767 the right is 32253 and the left
    // still has 1.
    const Case cases[] = {
        {0, kFull, 0},
        {32767, kFull - (kFull * 32767 >> 15), kFull * 32767 >> 15},
        {16384, kFull - (kFull * 16384 >> 15), kFull * 16384 >> 15},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.pan);
        Mixer m(1);   // stereo
        m.voice(s.record, 65536, t.pan);
        std::vector<i32> got = m.render(2);
        EXPECT_EQ(got[0], out(64 * 256, t.left));
        EXPECT_EQ(got[1], out(64 * 256, t.right));
    }
}

TEST(MusicMixer, SurroundPlaysInTheMiddleWithTheRightSideTurned)
{
    TestSample s(std::vector<i8>(64, 64));
    Mixer m(1);
    // 0x8000 selects surround and is not a position: each side gets 16127, the right one negated.
    m.voice(s.record, 65536, 0x8000);
    std::vector<i32> got = m.render(1);
    EXPECT_EQ(got[0], out(64 * 256, kFull / 2));
    // The gain is negated before the shift, so the rounding differs by side: the left is 8063 and
    // the right is -8064.
    EXPECT_EQ(got[1], out(64 * 256, -(kFull - kFull / 2)));
}

TEST(MusicMixer, PanGlidesToItsTargetIn64Chunks)
{
    // The held loop keeps a four-element sample sounding for all 64 renders.
    TestSample s(std::vector<i8>(4, 1), SAMPLE_LOOP | SAMPLE_LOOP_HELD, 0, 4);
    Mixer m(1);
    AudChannel& c = m.voice(s.record, 65536, 0);
    c.panTarget = 32767;
    // Each call renders one frame and so counts as one chunk. After 63 of them the pan must still
    // be on its way, and the next one must land on the target exactly.
    for (int i = 0; i < 63; ++i)
        m.render(1);
    EXPECT_NE(c.pan, 32767);
    m.render(1);
    EXPECT_EQ(c.pan, 32767);
}

TEST(MusicMixer, InterpolationWeights)
{
    // A step of a quarter: fractions 0, 1/4, 1/2, 3/4 take the weights 64,
    // 55, 32 and 9 of the left sample.
    TestSample s({0, 64, 0, 0});
    Mixer m(4);   // mono, interpolating
    m.voice(s.record, 16384, 16384);
    std::vector<i32> got = m.render(5);
    // Element 0 is silent and element 1 is 16384, so each value is what the left weight leaves
    // over. At a quarter it is 16384 - 14080 = 2304, and halfway it is 8192. The fifth frame lands
    // on element 1 itself.
    const i32 expect[] = {0, 16384 - (16384 * 55 >> 6), 16384 - (16384 * 32 >> 6), 16384 - (16384 * 9 >> 6), 16384};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(got[i], out(expect[i], kFull)) << i;
}

// From a step of 65536 up, elements are taken as they are even when interpolation is selected. An
// interpolated reading at position 1.5 would give half the value, 8192 before the gain.
TEST(MusicMixer, NoInterpolationAtOrAboveTheMixingRate)
{
    TestSample s({0, 64, 0, 0, 0, 0});
    Mixer m(4);
    m.voice(s.record, 65536 + 32768, 16384);   // 1.5 elements a frame
    std::vector<i32> got = m.render(2);
    EXPECT_EQ(got[1], out(64 * 256, kFull));   // position 1.5 reads element 1 as it is
}

TEST(MusicMixer, EveryRoutineAddsItsFormulaFrameByFrame)
{
    // Every mixing routine (8 or 16 bits, interpolated or not, stereo or
    // mono output, stereo or mono sample), over a run long enough for whole
    // groups of frames and a rest, with extreme sample values and pans
    // that include surround.
    constexpr u32 kHalf = 64, kFrames = 23;
    // Weight of the left element for each sixteenth of the way to the next one. The top four bits
    // of the fraction pick the entry, and the right element gets 64 minus the weight.
    constexpr i32 weights[16] = {64, 63, 62, 59, 55, 50, 44, 38, 32, 26, 20, 14, 9, 5, 2, 1};
    for (int routine = 0; routine < 16; ++routine) {
        // The four bits of the routine number switch the four choices, so 0 to 15 covers each
        // combination once.
        const bool wide = routine & 8, interpolate = routine & 4, stereoOut = routine & 2, stereoSource = routine & 1;
        for (u16 pan : {u16{0}, u16{9000}, u16{32767}, u16{0x8000}}) {
            SCOPED_TRACE(::testing::Message() << "routine " << routine << " pan " << pan);
            const u32 elements = 2 * kHalf + kSampleTail;
            std::vector<i16> wideData(elements, 0);
            std::vector<i8> narrowData(elements, 0);
            // Every fifth element is the lowest or highest value the type can hold. The rest come
            // from an unsigned multiplication that wraps, whose upper 16 bits scatter over the
            // whole range and are the same on each run.
            for (u32 i = 0; i < 2 * kHalf; ++i) {
                u32 x = i * 2654435761u >> 16;
                wideData[i] = static_cast<i16>(i % 5 == 0 ? (i % 2 ? 32767 : -32768) : static_cast<i32>(x) - 32768);
                narrowData[i] = static_cast<i8>(i % 5 == 0 ? (i % 2 ? 127 : -128) : static_cast<i32>(x >> 8) - 128);
            }
            // Brings both widths to the 16-bit scale, as the mixer does, so that one formula
            // serves all the routines.
            auto at = [&](i64 i) -> i32 { return wide ? wideData[i] : narrowData[i] * 256; };
            AudSample rec{};
            rec.length = stereoSource ? kHalf : 2 * kHalf;
            rec.elements = elements;
            rec.data = wide ? static_cast<void*>(wideData.data()) : narrowData.data();
            rec.flags = (wide ? SAMPLE_16BIT : 0) | (stereoSource ? SAMPLE_STEREO : 0);
            Mixer m(static_cast<u8>((interpolate ? 4 : 0) | (stereoOut ? 1 : 0)));
            // The interpolating step stays below 65536, since a faster one would turn
            // interpolation off and leave those routines untested.
            const i32 step = interpolate ? 40503 : 65536 + 23456;
            AudChannel& c = m.voice(rec, step, pan);
            // Replaces the end that voice() took from the length, so that it counts elements of
            // one side; the right side begins rightOffset elements later. Even the faster step has
            // only reached element 33 of 64 at the last of the 23 frames, so the voice does not
            // end here.
            c.end = kHalf;
            c.rightOffset = stereoSource ? kHalf : 0;
            c.position = 3;
            // A fraction that starts away from zero shows whether the routine carries it along
            // from frame to frame.
            c.fraction = 12345;
            std::vector<i32> got = m.render(kFrames);

            i32 gr = kFull * (pan & 0x7FFF) >> 15, gl = kFull - gr;
            if (pan & 0x8000) {
                // In mono both surround halves stay positive, because a negated right half would
                // cancel the left one.
                gl = kFull / 2;
                gr = stereoOut ? -(kFull - gl) : kFull - gl;
            }
            for (u32 k = 0; k < kFrames; ++k) {
                // The position is multiplied out anew for each frame instead of being added up, so
                // a drift in the mixer's own stepping would show.
                const i64 pos = (i64{3} << 16) + 12345 + static_cast<i64>(k) * step;
                auto read = [&](i64 base) {
                    const i32 s0 = at(base + (pos >> 16)), s1 = at(base + (pos >> 16) + 1);
                    return interpolate ? s1 + (((s0 - s1) * weights[(pos >> 12) & 15]) >> 6) : s0;
                };
                // A mono sample feeds both sides from the same element; a stereo one reads the
                // right side kHalf elements further on.
                const i32 l = read(0), r = stereoSource ? read(kHalf) : l;
                if (stereoOut) {
                    EXPECT_EQ(got[2 * k], (l * gl) >> 15) << "frame " << k;
                    EXPECT_EQ(got[2 * k + 1], (r * gr) >> 15) << "frame " << k;
                } else {
                    // Mono adds both products before the one shift. Shifting each side first could
                    // lose one to rounding. The sum still fits 32 bits, since the two gains add up
                    // to kFull.
                    EXPECT_EQ(got[k], (l * gl + r * gr) >> 15) << "frame " << k;
                }
            }
        }
    }
}

TEST(MusicMixer, SixteenBitStereoSamples)
{
    // Left half then right half, as the loader leaves stereo data.
    std::vector<i16> data = {1000, 2000, -1000, -2000};
    data.resize(data.size() + kSampleTail, 0);
    AudSample rec{};
    rec.length = 4;
    rec.elements = static_cast<u32>(data.size());
    rec.data = data.data();
    rec.flags = SAMPLE_16BIT | SAMPLE_STEREO;
    Mixer m(1);
    AudChannel& c = m.voice(rec, 65536, 16384);
    // The end counts elements of one side, so two frames play elements 0 and 1 on the left and 2
    // and 3 on the right. The output interleaves them in the order 0, 2, 1, 3.
    c.end = 2;
    c.rightOffset = 2;
    std::vector<i32> got = m.render(2);
    i32 right = kFull * 16384 >> 15, left = kFull - right;
    EXPECT_EQ(got[0], out(1000, left));
    EXPECT_EQ(got[1], out(-1000, right));
    EXPECT_EQ(got[2], out(2000, left));
    EXPECT_EQ(got[3], out(-2000, right));
}

TEST(MusicMixer, OutputFormatsAndClipping)
{
    TestSample s(std::vector<i8>(8, 127), SAMPLE_LOOP | SAMPLE_LOOP_HELD, 0, 8);
    Mixer m(2);   // 16-bit mono
    m.voice(s.record, 65536, 16384);
    // One voice gives 32002, so two of them sum to 64004, well past the 16-bit limit.
    m.engine->channels[1] = m.engine->channels[0];   // two full voices clip
    u8 buffer[8];
    audMixBuffer(*m.engine, buffer, sizeof buffer);
    // Output bytes are low byte first, so the value is put together by hand and does not depend on
    // the host's byte order.
    EXPECT_EQ(static_cast<i16>(buffer[0] | buffer[1] << 8), 32767);
    Mixer m8(0);   // 8-bit unsigned mono
    m8.voice(s.record, 65536, 16384);
    audMixBuffer(*m8.engine, buffer, 4);
    // 8-bit output keeps the upper byte and moves it to unsigned: 32002 >> 8 is 125, which is
    // stored as 253.
    EXPECT_EQ(buffer[0], (out(127 * 256, kFull) >> 8) + 128);
}

TEST(MusicMixer, SixteenBitOutputIsTheClippedSumOfMusicEffectsAndTheExtraSource)
{
    // Loud voices on both mixes, whose sums clip both ways, and an extra
    // source of extreme values, over a run long enough for whole groups of
    // values and a rest.
    std::vector<i8> loud(64);
    for (size_t i = 0; i < loud.size(); ++i)
        loud[i] = static_cast<i8>(i % 3 == 0 ? 127 : i % 3 == 1 ? -128 : static_cast<int>(i * 29 % 256) - 128);
    TestSample s(loud, SAMPLE_LOOP | SAMPLE_LOOP_HELD, 0, 64);
    // The values depend on the index alone, so the mixer's call and the test's own call below
    // produce the same samples.
    auto extra = [](i16* stereo, u32 frames, u32, void*) {
        for (u32 i = 0; i < 2 * frames; ++i)
            stereo[i] = static_cast<i16>(i % 4 == 0 ? 32767 : i % 4 == 1 ? -32768 : static_cast<i32>(i * 4099 % 65536) - 32768);
    };
    constexpr u32 kFrames = 45;
    for (u8 options : {u8{3}, u8{2}}) {
        for (bool withExtra : {false, true}) {
            SCOPED_TRACE(::testing::Message() << "options " << int{options} << (withExtra ? ", extra source" : ""));
            Mixer m(options);
            m.voice(s.record, 65536 + 9000, 3000);
            // Channel 0 is copied twice: one copy moves to the music mix and the other stays on
            // the effects with a different pan, so the two mixes hold different sums.
            m.engine->channels[1] = m.engine->channels[0];
            m.engine->channels[1].owner = 0;   // on the music mix
            m.engine->channels[2] = m.engine->channels[0];
            m.engine->channels[2].pan = m.engine->channels[2].panTarget = 30000;
            if (withExtra)
                m.engine->extraSource = extra;
            // The engine is copied before anything is mixed. The copy supplies the unclipped mixes
            // and the first engine the final bytes, both from the same starting state.
            auto rendered = std::make_unique<AudEngine>(*m.engine);
            audRenderBlock(*rendered, kFrames);
            std::vector<i16> extraValues(2 * kFrames, 0);
            if (withExtra)
                extra(extraValues.data(), kFrames, 22050, nullptr);

            std::vector<u8> bytes(kFrames * audBytesPerFrame(*m.engine));
            audMixBuffer(*m.engine, bytes.data(), static_cast<u32>(bytes.size()));
            const u32 values = (options & 1) ? 2 * kFrames : kFrames;
            int clipped = 0;
            for (u32 i = 0; i < values; ++i) {
                // The extra source is stereo in either mode, and mono output takes the average of
                // each pair. The division truncates toward zero, so 32767 and -32768 average to 0,
                // where a shift would give -1.
                const i32 x = (options & 1) ? extraValues[i] : (extraValues[2 * i] + extraValues[2 * i + 1]) / 2;
                const i32 sum = rendered->musicMix[i] + rendered->effectsMix[i] + x;
                clipped += sum < -32768 || sum > 32767;
                // The three parts are summed before clipping. Clipping one of them earlier would
                // change the results where another part brings the sum back into range.
                EXPECT_EQ(static_cast<i16>(bytes[2 * i] | bytes[2 * i + 1] << 8), std::clamp(sum, -32768, 32767)) << i;
            }
            // Fails if the input is ever changed so that no sum leaves the 16-bit range, since the
            // clipping would then go untested.
            EXPECT_GT(clipped, 0);
        }
    }
}

// The step counts elements per output frame, so doubling the rate from 22050 to 44100 has to halve
// it to keep the pitch. A refused rate leaves the current one in force.
TEST(MusicMixer, RateChangeRescalesSteps)
{
    Mixer m(3);
    TestSample s({1, 2});
    AudChannel& c = m.voice(s.record, 40000, 0);
    audMixerSetRate(*m.engine, 44100);
    EXPECT_EQ(c.step, 20000);
    audMixerSetRate(*m.engine, 100);   // out of range: ignored
    EXPECT_EQ(m.engine->mixRate, 44100u);
}

TEST(MusicMixer, HostileStepsAndLoopsStayInsideTheData)
{
    TestSample s({1, 2, 3, 4}, SAMPLE_LOOP | SAMPLE_LOOP_HELD | SAMPLE_BIDI, 0, 4);
    Mixer m(5);
    // This step moves 32767 elements a frame over a loop of four, so one frame crosses the loop
    // thousands of times. The second render does the same backwards.
    AudChannel& c = m.voice(s.record, 0x7FFF0000, 16384);
    m.render(64);
    c.loopEnd = 100000;   // a loop past the data, as no loader leaves it
    c.step = -0x7FFF0000;
    m.render(64);
    SUCCEED();            // the sanitizers watch the reads
}

TEST(MusicMixer, LfoWaveformsBeyondTheTablesPlayTheSine)
{
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(tinySong("C-5 01 .. ...\n"))), AUD_OK);
    p.play();
    // The speed is 3 and the song waits one row before it starts, so the first row plays on tick
    // 4.
    p.ticks(4);
    AudChannel& c = p.channel(0);
    ASSERT_TRUE(c.active);
    c.vibratoWaveform = 0xFF;
    c.vibratoDepth = 256;
    c.vibratoRate = 1 << 12;   // a quarter of a table per update
    // The update is called directly, without mixing, so that exactly one step of the waveform is
    // applied.
    audUpdateChannels(*p.engine);
    EXPECT_EQ(c.outputPeriod, c.period + 97);   // sine entry 4 (0, 24, 49, 74, 97, ...) x 256 / 256
}

// Follows one volume envelope through rise, sustain, release and fade-out. The points lie 4
// updates apart, which gives slopes of 32000 / 4 = 8000 going up and (16000 - 32000) / 4 = -4000
// coming down.
TEST(MusicMixer, VolumeEnvelopeRunsThroughItsPoints)
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n");
    forge::AmEnvelope& env = song.instruments[0].envelope.volume;
    env = {ENV_ON | ENV_SUSTAIN, {{0, 0}, {4, 32000}, {8, 16000}}, 1, 0, 0, 8192};
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    p.ticks(4);
    AudChannel& c = p.channel(0);
    ASSERT_TRUE(c.active);
    const AudEnvState& v = c.env[ENV_VOLUME];
    auto update = [&](int n) {
        for (int i = 0; i < n; ++i)
            audUpdateChannels(*p.engine);
    };
    // The first update loads point 0 and works out the slope; the value begins to move with the
    // next one.
    update(1);
    EXPECT_EQ(v.value, 0);
    EXPECT_EQ(v.slope, 8000);
    update(4);
    EXPECT_EQ(v.value, 32000);
    update(5);
    EXPECT_EQ(v.value, 32000);   // held at the sustain point
    EXPECT_EQ(v.depth, 32767);
    c.note |= 0x80;              // key off: on toward the last point, fading out
    update(1);
    EXPECT_EQ(v.slope, -4000);
    // The fade-out takes 8192 off the depth per update after key off. Three updates leave 8191, so
    // the fourth goes below zero and ends the voice.
    EXPECT_EQ(v.depth, 32767 - 8192);
    update(2);
    EXPECT_EQ(v.value, 32000 - 2 * 4000);
    EXPECT_TRUE(c.active);
    update(1);
    EXPECT_FALSE(c.active);      // the fade-out ran out
}

TEST(MusicMixer, EnvelopeLoopReturnsToItsStart)
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n");
    song.instruments[0].envelope.volume = {ENV_ON | ENV_LOOP, {{0, 100}, {2, 300}, {4, 100}}, 0, 1, 2, 0};
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
    p.play();
    p.ticks(4);
    AudChannel& c = p.channel(0);
    // 300 appears twice the first time, once on reaching point 1 and once when the next update
    // loads that point. Later rounds jump there straight from the loop end, so they repeat as 300,
    // 200, 100.
    std::vector<i16> values;
    for (int i = 0; i < 12; ++i) {
        audUpdateChannels(*p.engine);
        values.push_back(c.env[ENV_VOLUME].value);
    }
    // Point 0, two steps up to point 1, two down to point 2 (the loop end),
    // back to point 1 and down again.
    const std::vector<i16> expect = {100, 200, 300, 300, 200, 100, 300, 200, 100, 300, 200, 100};
    EXPECT_EQ(values, expect);
}

// Effect 120 slides the period down by 0x20 on each channel update, and a shorter period means a
// higher pitch. The period is read first and exactly two updates follow, which gives the 0x40
// expected.
TEST(MusicMixer, PortamentoMovesThePeriodEachUpdate)
{
    Player p;
    ASSERT_EQ(p.load(forge::writeSongAM(tinySong("C-5 01 .. ...\n--- .. .. 120\n"))), AUD_OK);
    p.play();
    p.ticks(1 + 3 * 2 + 1);   // the second row and one later tick
    AudChannel& c = p.channel(0);
    u16 before = c.period;
    audUpdateChannels(*p.engine);
    audUpdateChannels(*p.engine);
    EXPECT_EQ(c.period, before - 2 * 0x20);
    u32 stepBefore = static_cast<u32>(c.step);
    EXPECT_GT(stepBefore, 0u);
    // A speed as large as a 16-bit period can be would carry the slide below zero if nothing
    // stopped it.
    c.portaSpeed = 0xFFFF;
    audUpdateChannels(*p.engine);
    EXPECT_EQ(c.period, 0);      // the minimum period stops the slide
}

// Renders `seconds` of a song at 22050 Hz, 16-bit stereo; returns the left channel.
std::vector<i16> renderSong(Player& p, double seconds)
{
    // Option 3 is 16-bit stereo, four bytes a frame, which the buffer size and the index
    // arithmetic below rely on.
    audMixerSelect(*p.engine, 3);
    audMixerSetRate(*p.engine, 22050);
    std::vector<u8> bytes(static_cast<size_t>(seconds * 22050) * 4);
    audMixBuffer(*p.engine, bytes.data(), static_cast<u32>(bytes.size()));
    std::vector<i16> left(bytes.size() / 4);
    for (size_t i = 0; i < left.size(); ++i)
        left[i] = static_cast<i16>(bytes[4 * i] | bytes[4 * i + 1] << 8);
    return left;
}

// Estimates the pitch by counting sign changes, two for each cycle. A count of 523 over one second
// (22050 samples) gives 261.5 Hz. Zero counts as positive, and the range must not be empty or run
// past the samples.
double frequency(const std::vector<i16>& s, size_t from, size_t to)
{
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 / ((to - from) / 22050.0);
}

TEST(MusicMixer, NotesPlayInTuneAndInTime)
{
    // Speed 6 at tempo 125: a row lasts 6 x 441 samples. C-5 sounds for four
    // rows, then the key off fades it within two ticks; C-6 follows.
    forge::AmSong song = tinySong("C-5 01 .. ...\n--- .. .. ...\n--- .. .. ...\n--- .. .. ...\n"
                                  "=== .. .. ...\n--- .. .. ...\nC-6 01 .. ...\n",
                                  1, 6, 16);
    // Both period modes have to give the same tuning and timing.
    for (u8 flags : {u8(SONG_PATTERNS), u8(SONG_PATTERNS | SONG_AMIGA)}) {
        SCOPED_TRACE(flags);
        song.flags = flags;
        Player p;
        ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
        p.play();
        std::vector<i16> s = renderSong(p, 1.0);
        const size_t row = 6 * 441;
        size_t first = 0;
        // The start is found from the sound itself, and the later positions are measured from it,
        // so a small delay at the beginning does not shift every check.
        while (first < s.size() && s[first] == 0)
            ++first;
        EXPECT_NEAR(static_cast<double>(first), row, 441);   // the first row plays after one row's wait
        size_t end = first + 4 * row;
        // A single zero can simply be the wave crossing the axis. At C-5 a cycle lasts about 84
        // samples, so 64 zeros in a row cannot come from the tone.
        auto silentAt = [&](size_t i) {
            for (size_t j = i; j < i + 64; ++j)
                if (s[j] != 0)
                    return false;
            return true;
        };
        // The search begins one tick before the key off is due, so that a note that stops too
        // early is caught as well.
        size_t silentFrom = end - 441;
        while (silentFrom < first + 6 * row && !silentAt(silentFrom))
            ++silentFrom;
        EXPECT_GE(silentFrom, end);
        EXPECT_LE(silentFrom, end + 3 * 441);
        // Once the fade is over, the output must stay exactly silent until the C-6 row.
        for (size_t i = silentFrom; i < first + 6 * row; ++i)
            ASSERT_EQ(s[i], 0) << i;
        // A tick is left out at the start of each note, and at the end of the first, to keep its
        // edges out of the count. The C-5 window of 9702 samples lasts 0.44 s, so one miscounted
        // crossing shifts the result by about 1.1 Hz, inside the tolerance of 3.
        double c5 = frequency(s, first + 441, end - 441);
        double c6 = frequency(s, first + 6 * row + 441, first + 7 * row);
        EXPECT_NEAR(c5, 261.63, 3.0);
        EXPECT_NEAR(c6 / c5, 2.0, 0.03);
    }
}

TEST(MusicMixer, NoteSixtyStepsAtTheBaseRate)
{
    for (u8 flags : {u8(SONG_PATTERNS), u8(SONG_PATTERNS | SONG_AMIGA)}) {
        SCOPED_TRACE(flags);
        forge::AmSong song = tinySong("C-5 01 .. ...\n");
        song.flags = flags;
        Player p;
        ASSERT_EQ(p.load(forge::writeSongAM(song)), AUD_OK);
        p.play();
        p.ticks(4);
        // Note 60 plays the sample at its own rate, so the step is just the base rate over the
        // mixing rate, about 49766 in 16.16. The 0.1 percent allows for rounding in the period.
        double expect = 16744.0 / 22050 * 65536;
        EXPECT_NEAR(p.channel(0).step, expect, expect * 0.001);
    }
}

namespace {

// Samples of the effect voices below, with the zero tail the loaders add.
struct VoiceSamples {
    // The sequence i * 37 % 255 - 127 runs over -127 to 127, so neighbouring elements differ
    // widely and a position that is off by one shows up.
    TestSample narrow{[] {
        std::vector<i8> v(600);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<i8>(static_cast<int>(i * 37 % 255) - 127);
        return v;
    }()};
    std::vector<i16> wideData;
    AudSample wide{};

    VoiceSamples()
    {
        for (u32 i = 0; i < 800; ++i)
            wideData.push_back(static_cast<i16>(static_cast<i32>(i * 2654435761u >> 16) - 32768));
        wideData.resize(wideData.size() + kSampleTail, 0);
        wide.length = 800;
        wide.elements = static_cast<u32>(wideData.size());
        // Taken after the last growth of the vector, as growing it may move the elements.
        wide.data = wideData.data();
        wide.flags = SAMPLE_16BIT;
    }
};

// The voice table is held to this count by a static_assert, and the long mix test gives the engine
// the same number of effect channels.
constexpr int kEffectVoices = 9;

// Effect voices that meet every way a voice's mix can change between
// chunks: pans gliding both ways, back-and-forth loops whose fast steps turn
// into and out of interpolation, one starting backwards, a sound that ends
// mid-block, a stereo sample in surround, a sustain loop left after key off,
// a silent voice, a loop past the end of its data, and the effects master
// fading under all of them. The engine has kEffectVoices effect channels.
void startEffectVoices(AudEngine& e, const VoiceSamples& s)
{
    // Flags and bounds belong to the voice and not to its sample, so the same data can play as
    // looping, one-shot, mono or stereo.
    struct Voice {
        const AudSample* sample;
        u16 flags;
        u32 loopStart, loopEnd, end;
        i64 position;
        i32 step;
        u16 pan, panTarget, volume;
        bool keyOff;
    };
    const u16 loop = SAMPLE_LOOP | SAMPLE_LOOP_HELD;
    // The voice that starts backwards has a negative step and its loop points exchanged, 700 and
    // 40, as it sets out from 600. The stereo voice treats the 800 wide elements as two halves of
    // 400.
    const Voice voices[] = {
        {&s.narrow.record, loop, 100, 600, 600, 0, 40503, 0, 32767, 32767, false},
        {&s.wide, SAMPLE_16BIT | loop | SAMPLE_BIDI, 50, 700, 800, 0, 65536 + 23456, 9000, 9000, 30000, false},
        {&s.narrow.record, 0, 0, 0, 600, 0, 65536 * 3 / 4, 20000, 20000, 32767, false},
        {&s.wide, SAMPLE_16BIT | SAMPLE_STEREO | loop, 0, 400, 400, 10, 30000, 0x8000, 0x8000, 32767, false},
        {&s.narrow.record, SAMPLE_LOOP, 200, 300, 600, 0, 70000, 16384, 16384, 32767, true},
        {&s.narrow.record, loop | SAMPLE_BIDI, 0, 600, 600, 0, 20000, 32767, 0, 25000, false},
        {&s.wide, SAMPLE_16BIT | loop | SAMPLE_BIDI, 700, 40, 800, 600, -(65536 + 5000), 4000, 30000, 32767, false},
        {&s.narrow.record, loop, 0, 600, 600, 0, 50000, 16384, 16384, 0, false},
        {&s.narrow.record, loop, 100, 700, 700, 500, 50000, 12000, 12000, 32767, false},
    };
    static_assert(std::size(voices) == kEffectVoices);
    for (int i = 0; i < kEffectVoices; ++i) {
        const Voice& v = voices[i];
        AudChannel& c = e.channels[i];
        c = {};
        c.owner = 1;
        c.active = c.playing = 1;
        c.note = v.keyOff ? 0x80 | 60 : 60;
        c.sample = v.sample;
        c.sampleFlags = v.flags;
        c.loopStart = v.loopStart;
        c.loopEnd = v.loopEnd;
        c.end = v.end;
        // The right half begins where the left one ends, so for a stereo voice the end doubles as
        // the offset.
        c.rightOffset = (v.flags & SAMPLE_STEREO) ? v.end : 0;
        c.position = v.position;
        c.step = v.step;
        c.pan = v.pan;
        c.panTarget = v.panTarget;
        c.noteVolume = 32767;
        c.volume = c.baseVolume = v.volume;
        c.env[ENV_VOLUME] = {32767, 0, 0, 0, 32767};
    }
    e.sfxMaster = 127;
    // The master moves from 127 toward 40 in steps of 1, so the gain of the voices keeps changing
    // during the mix.
    e.sfxTarget = 40;
    e.sfxStep = 1;
}

// The same frames rendered one chunk at a time: each call to the mixer
// ends where the next channel update or music tick falls, or where a block
// of a long mix ends, so that each chunk is mixed on its own.
std::vector<u8> mixChunkByChunk(AudEngine& e, u32 frames)
{
    const u32 bpf = audBytesPerFrame(e);
    std::vector<u8> out(static_cast<size_t>(frames) * bpf);
    // Countdowns are in 16.16 frames. One below a whole frame is due now, so the next stop lies a
    // full interval later, and an interval counts as at least one frame. A countdown of half a
    // frame with an interval of 441 frames gives 441.5, a chunk of 441. The 64-bit sum cannot
    // wrap.
    auto next = [](u32 countdown, u32 interval) -> u64 {
        return countdown < 65536 ? u64{countdown} + std::max<u32>(interval, 65536) : countdown;
    };
    for (u32 done = 0; done < frames;) {
        // Takes the nearest of four stops: the end of the output, the end of the mix block, the
        // next channel update and the next music tick. Each is at least one frame away, so the
        // loop always advances.
        const u32 n = static_cast<u32>(std::min<u64>({u64{frames - done}, u64{kMixBlockFrames - done % kMixBlockFrames},
                                                      next(e.updateCountdown, e.updateInterval) >> 16,
                                                      next(e.tickCountdown, e.samplesPerTick) >> 16}));
        audMixBuffer(e, out.data() + static_cast<size_t>(done) * bpf, n * bpf);
        done += n;
        // After a call one of the stops must have been reached. If none was, the prediction above
        // no longer matches the mixer's own chunking and the comparison would prove nothing, so
        // the run is reported as a failure and ended.
        const bool whole =
            e.updateCountdown < 65536 || e.tickCountdown < 65536 || done % kMixBlockFrames == 0 || done == frames;
        if (!whole) {
            ADD_FAILURE() << "a call of " << n << " frames ended inside a chunk at frame " << done;
            break;
        }
    }
    return out;
}

std::string patternSong()
{
    // Vibrato, tremolo, portamento, slides, pans and key offs on four
    // channels at one tempo; the sine has a pan envelope and a looping
    // pitch envelope too.
    const std::string text = "speed 3\ntempo 125\nchannels 4\ninstrument 1 square\ninstrument 2 sine\n"
                             "instrument 3 saw\ninstrument 4 triangle\norder 0 0\npattern 0\n"
                             "C-5 01 30 ... | E-5 02 .. 8C0 | G-4 03 20 ... | C-3 04 .. ...\n"
                             "--- .. .. 448 | --- .. .. 746 | --- .. .. A04 | --- .. .. ...\n"
                             "D-5 01 .. 310 | === .. .. ... | --- .. .. 208 | C-4 04 .. 110\n"
                             "--- .. .. ... | G-5 02 .. 840 | === .. .. ... | --- .. .. 640\n"
                             "=== .. .. ... | --- .. .. ... | A-4 03 .. 4F2 | === .. .. ...\n"
                             "--- .. .. ... | --- .. .. ... | --- .. .. ... | --- .. .. ...\n";
    forge::AmSong song;
    std::string error;
    // An exception is used because the ASSERT macros return without a value and cannot be used in
    // a function that returns a string.
    if (!forge::parseSongText(text, song, error))
        throw std::runtime_error(error);
    // Instruments are indexed from 0, so index 1 is instrument 2, the sine that plays on the
    // second channel.
    song.instruments[1].envelope.pan = {ENV_ON, {{0, -20000}, {6, 20000}, {12, 0}}, 0, 0, 0, 300};
    song.instruments[1].envelope.pitch = {ENV_ON | ENV_LOOP, {{0, 0}, {3, 400}, {6, -400}}, 0, 0, 2, 0};
    return forge::writeSongAM(song);
}

std::string streamSong()
{
    forge::AmSong song = tinySong("C-5 01 .. ...\n", 2);
    // Clearing the flags drops SONG_PATTERNS, so the song plays from the stream added below;
    // tinySong serves here for its instrument, speed and two channels.
    song.flags = 0;
    song.patterns.clear();
    std::vector<u8> stream;
    forge::streamNote(stream, 0, 0, 60, 100, 0, 127, 32);
    forge::streamNote(stream, 1, 0, 67, 90, 0, 110, 100);
    forge::streamKeyOff(stream, 0, 30);
    forge::streamNote(stream, 0, 10, 64, 120, 0, 127, 64);
    forge::streamKeyOff(stream, 1, 40);
    forge::streamEnd(stream);
    song.streams.push_back({0, stream});
    return forge::writeSongAM(song);
}

}  // namespace

TEST(MusicMixer, LongMixEqualsTheMixOneChunkAtATime)
{
    struct Case {
        const char* name;
        std::string song;   // empty: the effect voices alone
    };
    const Case songs[] = {{"effects alone", ""}, {"pattern song", patternSong()}, {"stream song", streamSong()}};
    // Shared by all the runs and declared outside the loops, because the channels keep pointers
    // into it.
    const VoiceSamples samples;
    for (const Case& song : songs)
        for (u32 rate : {22050u, 44100u})
            for (u8 options : {u8{7}, u8{3}, u8{4}, u8{0}}) {
                SCOPED_TRACE(::testing::Message() << song.name << ", " << rate << " Hz, options " << int{options});
                // Both players get exactly the same setup, so that any difference in the bytes
                // comes from how the mix was divided.
                Player one, other;
                for (Player* p : {&one, &other}) {
                    p->engine->effectChannels = kEffectVoices;
                    if (!song.song.empty()) {
                        ASSERT_EQ(p->load(song.song), AUD_OK);
                        p->play();
                    }
                    // The rate is set before the voices start, because a rate change rescales the
                    // steps of channels. Starting them first would halve their steps at 44100 Hz,
                    // and the fast voices would no longer run at the intended speeds.
                    audMixerSelect(*p->engine, options);
                    audMixerSetRate(*p->engine, rate);
                    startEffectVoices(*p->engine, samples);
                }
                const u32 frames = 3 * rate;
                std::vector<u8> whole(static_cast<size_t>(frames) * audBytesPerFrame(*one.engine));
                audMixBuffer(*one.engine, whole.data(), static_cast<u32>(whole.size()));
                const std::vector<u8> chunked = mixChunkByChunk(*other.engine, frames);
                // std::mismatch reads the second range as far as the first one goes, so the sizes
                // have to agree before it runs.
                ASSERT_EQ(whole.size(), chunked.size());
                const auto [at, _] = std::mismatch(whole.begin(), whole.end(), chunked.begin());
                EXPECT_EQ(at, whole.end()) << "first difference at byte " << (at - whole.begin()) << " of "
                                           << whole.size();
                // Guards against a hollow pass: two silent buffers would be equal too, so the
                // output must hold more than one byte value.
                EXPECT_NE(std::count(whole.begin(), whole.end(), whole[0]), static_cast<long>(whole.size()));
            }
}
