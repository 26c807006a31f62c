// The channel mixer: renders the 64 channels into the music and effect mix
// buffers, drives the sequencer's ticks and the finer channel updates from
// the number of frames rendered, and turns envelopes, slides, vibrato and
// tremolo into each channel's volume, pan and step.
#include "platform/music_engine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using LfoTable = std::array<i16, 64>;

const std::array<LfoTable, 3> lfoTables = [] {
    std::array<LfoTable, 3> t{};
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 64; ++i) {
        t[0][i] = static_cast<i16>(255 * std::sin(2 * pi * i / 64));          // truncated toward zero
        t[1][i] = static_cast<i16>(std::lround(255 - 510.0 * i / 63));        // ramp down 255 .. -255
        t[2][i] = static_cast<i16>(i < 32 ? 255 : -255);
    }
    return t;
}();

// 32768 x 2^(-i/768), truncated: one octave of linear-frequency steps.
const std::array<u16, 768> linearTable = [] {
    std::array<u16, 768> t{};
    for (int i = 0; i < 768; ++i)
        t[i] = static_cast<u16>(32768.0 * std::exp2(-i / 768.0));
    return t;
}();

// Interpolation weights of the left sample for the 16 steps of a fraction.
constexpr i32 interpolationWeight[16] = {64, 63, 62, 59, 55, 50, 44, 38, 32, 26, 20, 14, 9, 5, 2, 1};

// Waveforms 0..2 are the tables; the keep-phase bit and any value 3 play
// the sine.
const LfoTable& lfo(u8 waveform)
{
    u8 w = waveform & 3;
    return lfoTables[w == 3 ? 0 : w];
}

i16 clampI16(i32 v) { return static_cast<i16>(std::clamp(v, -32768, 32767)); }
i32 clampVolume(i32 v) { return std::clamp(v, 0, 32767); }

// Element i of channel data as a 16-bit value.
template <typename T>
inline i32 sampleAt(const T* d, i64 i)
{
    if constexpr (sizeof(T) == 1)
        return static_cast<i32>(d[i]) * 256;
    else
        return d[i];
}

template <typename T, bool Interpolate>
inline i32 readSample(const T* d, i64 pos)
{
    i64 i = pos >> 16;
    if constexpr (Interpolate) {
        i32 s0 = sampleAt(d, i), s1 = sampleAt(d, i + 1);
        return s1 + (((s0 - s1) * interpolationWeight[(pos >> 12) & 15]) >> 6);
    } else {
        return sampleAt(d, i);
    }
}

#ifdef __SSE2__
// The two neighbouring elements of frame i as one 32-bit pair of 16-bit
// values, the first in the low half.
template <typename T>
inline u32 pairAt(const T* d, i64 i)
{
    if constexpr (sizeof(T) == 1) {
        u16 x;
        std::memcpy(&x, d + i, sizeof x);
        return (x & 0xFFu) << 8 | (x & 0xFF00u) << 16;
    } else {
        u32 x;
        std::memcpy(&x, d + i, sizeof x);
        return x;
    }
}

// The interpolation weights as pairs (w, 64 - w): s1 + ((s0 - s1) w >> 6)
// is (s0 w + s1 (64 - w)) >> 6, one 16-bit multiply-add.
constexpr u32 weightPair(i32 w) { return static_cast<u32>(w) | static_cast<u32>(64 - w) << 16; }
constexpr u32 interpolationPairs[16] = {
    weightPair(64), weightPair(63), weightPair(62), weightPair(59), weightPair(55), weightPair(50),
    weightPair(44), weightPair(38), weightPair(32), weightPair(26), weightPair(20), weightPair(14),
    weightPair(9),  weightPair(5),  weightPair(2),  weightPair(1),
};

// Four frames of one side read from pos: 32-bit values in the 16-bit range.
template <typename T, bool Interpolate>
inline __m128i readFour(const T* d, i64 pos, i64 step)
{
    const i64 p0 = pos, p1 = pos + step, p2 = pos + 2 * step, p3 = pos + 3 * step;
    if constexpr (Interpolate) {
        const __m128i pairs = _mm_set_epi32(static_cast<i32>(pairAt(d, p3 >> 16)), static_cast<i32>(pairAt(d, p2 >> 16)),
                                            static_cast<i32>(pairAt(d, p1 >> 16)), static_cast<i32>(pairAt(d, p0 >> 16)));
        const __m128i weights = _mm_set_epi32(
            static_cast<i32>(interpolationPairs[(p3 >> 12) & 15]), static_cast<i32>(interpolationPairs[(p2 >> 12) & 15]),
            static_cast<i32>(interpolationPairs[(p1 >> 12) & 15]), static_cast<i32>(interpolationPairs[(p0 >> 12) & 15]));
        return _mm_srai_epi32(_mm_madd_epi16(pairs, weights), 6);
    } else {
        return _mm_set_epi32(sampleAt(d, p3 >> 16), sampleAt(d, p2 >> 16), sampleAt(d, p1 >> 16), sampleAt(d, p0 >> 16));
    }
}

// Adds frames four at a time and returns how many it mixed. The products
// with the gains are 16-bit multiply-adds against gains whose upper halves
// are zero, which gives the same 32-bit products as the plain loop.
template <typename T, bool Interpolate, bool StereoOut, bool StereoSource>
u32 mixFours(i32* out, const T* d, u32 right, u32 count, i64 pos, i64 step, i32 gl, i32 gr)
{
    if (gl < -32768 || gl > 32767 || gr < -32768 || gr > 32767)
        return 0;
    const i32 lo = gl & 0xFFFF, hi = gr & 0xFFFF;
    const __m128i gains = StereoOut ? _mm_set_epi32(hi, lo, hi, lo) : _mm_set1_epi32(static_cast<i32>(static_cast<u32>(lo) | static_cast<u32>(hi) << 16));
    const __m128i low = _mm_set1_epi32(0xFFFF);
    u32 k = 0;
    for (; k + 4 <= count; k += 4, pos += 4 * step) {
        const __m128i l = readFour<T, Interpolate>(d, pos, step);
        const __m128i r = StereoSource ? readFour<T, Interpolate>(d + right, pos, step) : l;
        if constexpr (StereoOut) {
            __m128i* o = reinterpret_cast<__m128i*>(out + 2 * k);
            const __m128i first = StereoSource ? _mm_unpacklo_epi32(l, r) : _mm_shuffle_epi32(l, _MM_SHUFFLE(1, 1, 0, 0));
            const __m128i second = StereoSource ? _mm_unpackhi_epi32(l, r) : _mm_shuffle_epi32(l, _MM_SHUFFLE(3, 3, 2, 2));
            _mm_storeu_si128(o, _mm_add_epi32(_mm_loadu_si128(o), _mm_srai_epi32(_mm_madd_epi16(first, gains), 15)));
            _mm_storeu_si128(o + 1,
                             _mm_add_epi32(_mm_loadu_si128(o + 1), _mm_srai_epi32(_mm_madd_epi16(second, gains), 15)));
        } else {
            __m128i* o = reinterpret_cast<__m128i*>(out + k);
            const __m128i both = _mm_or_si128(_mm_and_si128(l, low), _mm_slli_epi32(r, 16));
            _mm_storeu_si128(o, _mm_add_epi32(_mm_loadu_si128(o), _mm_srai_epi32(_mm_madd_epi16(both, gains), 15)));
        }
    }
    return k;
}
#endif

// The mixing routine: adds count frames of the sample, read from pos (16.16)
// stepping by step, times the gains, to the buffer.
template <typename T, bool Interpolate, bool StereoOut, bool StereoSource>
void mixSpan(i32* out, const T* d, u32 right, u32 count, i64 pos, i32 step, i32 gl, i32 gr)
{
    u32 k = 0;
#ifdef __SSE2__
    k = mixFours<T, Interpolate, StereoOut, StereoSource>(out, d, right, count, pos, step, gl, gr);
    pos += static_cast<i64>(k) * step;
#endif
    for (; k < count; ++k, pos += step) {
        i32 l = readSample<T, Interpolate>(d, pos);
        i32 r = StereoSource ? readSample<T, Interpolate>(d + right, pos) : l;
        if constexpr (StereoOut) {
            out[2 * k] += (l * gl) >> 15;
            out[2 * k + 1] += (r * gr) >> 15;
        } else {
            out[k] += (l * gl + r * gr) >> 15;
        }
    }
}

using MixFn = void (*)(i32*, const void*, u32, u32, i64, i32, i32, i32);

template <typename T, bool I, bool SO, bool SS>
void mixThunk(i32* out, const void* d, u32 right, u32 count, i64 pos, i32 step, i32 gl, i32 gr)
{
    mixSpan<T, I, SO, SS>(out, static_cast<const T*>(d), right, count, pos, step, gl, gr);
}

// Indexed by 16-bit, interpolate, stereo output, stereo source.
constexpr MixFn mixRoutines[16] = {
    mixThunk<i8, false, false, false>, mixThunk<i8, false, false, true>,
    mixThunk<i8, false, true, false>, mixThunk<i8, false, true, true>,
    mixThunk<i8, true, false, false>, mixThunk<i8, true, false, true>,
    mixThunk<i8, true, true, false>, mixThunk<i8, true, true, true>,
    mixThunk<i16, false, false, false>, mixThunk<i16, false, false, true>,
    mixThunk<i16, false, true, false>, mixThunk<i16, false, true, true>,
    mixThunk<i16, true, false, false>, mixThunk<i16, true, false, true>,
    mixThunk<i16, true, true, false>, mixThunk<i16, true, true, true>,
};

// A segment whose reads would leave the sample's data (a hostile step or
// loop) is mixed one frame at a time with the index held inside the data.
void mixClamped(i32* out, const AudChannel& c, bool stereoOut, u32 count, i64 pos, i32 step, i32 gl, i32 gr)
{
    const AudSample& s = *c.sample;
    bool wide = s.flags & SAMPLE_16BIT;
    i64 last = static_cast<i64>(s.elements) - 1 - c.rightOffset;
    for (u32 k = 0; k < count; ++k, pos += step) {
        i64 i = std::clamp<i64>(pos >> 16, 0, last);
        auto at = [&](i64 j) -> i32 {
            return wide ? static_cast<const i16*>(s.data)[j] : static_cast<const i8*>(s.data)[j] * 256;
        };
        i32 l = at(i);
        i32 r = c.rightOffset ? at(i + c.rightOffset) : l;
        if (stereoOut) {
            out[2 * k] += (l * gl) >> 15;
            out[2 * k + 1] += (r * gr) >> 15;
        } else {
            out[k] += (l * gl + r * gr) >> 15;
        }
    }
}

void updateEnvelope(const AudEnvelope& env, AudEnvState& st, bool keyOff, bool isVolume)
{
    if (!(env.flags & ENV_ON)) {
        st.value = isVolume ? 32767 : 0;
        st.depth = isVolume ? 32767 : 0;
        return;
    }
    if (st.tick == env.point(st.index).tick) {
        if ((env.flags & ENV_LOOP) && st.index == env.loopEnd) {
            st.index = env.loopStart;
            AudEnvPoint p = env.point(st.index);
            st.tick = p.tick;
            st.value = p.value;
        }
        bool hold = (env.flags & ENV_SUSTAIN) && !keyOff && st.index == env.sustain;
        if (hold) {
            st.value = env.point(env.sustain).value;
        } else if (st.index < env.count) {
            AudEnvPoint p = env.point(st.index), next = env.point(st.index + 1);
            if (next.tick == p.tick) {
                st.value = next.value;
                st.slope = 0;
            } else {
                st.value = p.value;
                st.slope = clampI16((next.value - p.value) / (static_cast<i32>(next.tick) - p.tick));
            }
            ++st.index;
        }
    } else {
        st.value = clampI16(st.value + st.slope);
        st.tick = static_cast<u16>(st.tick + 1);
    }
}

void keyOffEnvelope(const AudEnvelope& env, AudEnvState& st, bool streamSong)
{
    if (streamSong && st.index <= env.sustain) {
        st.index = env.sustain;
        st.tick = env.point(env.sustain).tick;
    }
    st.depth = static_cast<u16>(std::max(0, st.depth - env.fade));
}

void updateChannel(AudEngine& e, AudChannel& c)
{
    const AudEnvelopeBlock& b = *c.envelope;
    bool keyOff = c.note & 0x80;
    updateEnvelope(b.volume, c.env[ENV_VOLUME], keyOff, true);
    updateEnvelope(b.pitch, c.env[ENV_PITCH], keyOff, false);
    updateEnvelope(b.pan, c.env[ENV_PAN], keyOff, false);

    if (keyOff) {
        bool stream = !(e.song.flags & SONG_PATTERNS);
        AudEnvState& v = c.env[ENV_VOLUME];
        if (!(b.volume.flags & ENV_ON)) {
            c.active = 0;
            v.depth = 0;
            return;
        }
        if (stream && v.index <= b.volume.sustain) {
            v.index = b.volume.sustain;
            v.tick = b.volume.point(b.volume.sustain).tick;
        }
        if (v.depth < b.volume.fade) {
            c.active = 0;
            v.depth = 0;
            return;
        }
        v.depth = static_cast<u16>(v.depth - b.volume.fade);
        if (b.pitch.flags & ENV_ON)
            keyOffEnvelope(b.pitch, c.env[ENV_PITCH], stream);
        if (b.pan.flags & ENV_ON)
            keyOffEnvelope(b.pan, c.env[ENV_PAN], stream);
    }

    if (c.portaSpeed) {
        if (c.period < c.portaTarget)
            c.period = static_cast<u16>(std::min<i32>(c.period + c.portaSpeed, c.portaTarget));
        else
            c.period = static_cast<u16>(std::max<i32>(c.period - c.portaSpeed, c.portaTarget));
    }

    c.vibratoPhase = static_cast<u16>(c.vibratoPhase + c.vibratoRate);
    const AudEnvState& pitch = c.env[ENV_PITCH];
    i32 period = lfo(c.vibratoWaveform)[c.vibratoPhase >> 10] * c.vibratoDepth / 256
                 + pitch.value * pitch.depth / 32768 + c.pitchOffset + c.period;
    c.outputPeriod = static_cast<u16>(std::clamp<i32>(period, 0, kMaxPeriod));
    if (c.outputPeriod)
        audComputeStep(e, c);

    c.tremoloPhase = static_cast<u16>(c.tremoloPhase + c.tremoloRate);
    c.volume = static_cast<u16>(clampVolume(lfo(c.tremoloWaveform)[c.tremoloPhase >> 10] * c.tremoloDepth / 256
                                            + c.baseVolume));
}

int lastChannel(const AudEngine& e) { return std::min(kAudChannels, e.effectChannels + e.song.musicChannels); }

// What mixing a channel for a chunk takes from its record: the routine and
// the gains.
struct VoiceMix {
    MixFn routine;
    i32 volume, gl, gr;
    bool stereoOut;
};

// The channel's mix for its next chunk; the pan glides one step toward its
// target, as it does once a chunk.
VoiceMix prepareVoice(const AudEngine& e, AudChannel& c)
{
    bool stereoOut = e.mixFlags & 1;
    bool wide = c.sampleFlags & SAMPLE_16BIT;
    bool interpolate = (e.mixFlags & 4) && c.step < 65536;
    bool surround = c.pan & 0x8000;

    i32 d = (c.panTarget & 0x7FFF) - (c.pan & 0x7FFF);
    if (d != 0)
        c.pan = static_cast<u16>(c.pan + std::clamp(d, -512, 512));
    i32 p = c.pan & 0x7FFF;
    const AudEnvState& panEnv = c.env[ENV_PAN];
    i32 room = 16384 - std::max(p - 16384, 16384 - p);
    i32 pan = std::clamp<i32>(p + static_cast<i32>(static_cast<i64>(room) * panEnv.value / 32768 * panEnv.depth / 32768),
                              0, 32767);

    i32 v = clampVolume(c.noteVolume) * clampVolume(c.channelVolume) >> 15;
    v = v * clampVolume(c.env[ENV_VOLUME].value) >> 15;
    v = v * clampVolume(c.env[ENV_VOLUME].depth) >> 15;
    v = v * clampVolume(c.volume) >> 15;
    i32 gr = v * pan >> 15;
    i32 gl = v - gr;
    if (surround) {
        // Surround: the middle of the stereo image with the right side's
        // phase turned over (heard behind the listener on a matrix decoder).
        gl = v / 2;
        gr = stereoOut ? -(v - gl) : v - gl;
    }
    MixFn routine = mixRoutines[(wide ? 8 : 0) | (interpolate ? 4 : 0) | (stereoOut ? 2 : 0) | (c.rightOffset ? 1 : 0)];
    return {routine, v, gl, gr, stereoOut};
}

// The last element at which a read of the channel's data may start: an
// interpolated read takes the element after it too.
i64 lastReadable(const AudChannel& c)
{
    return static_cast<i64>(c.sample->elements) - 2 - c.rightOffset;
}

// Whether the channel's next chunk, without an update between, would be
// mixed as its last one was, so that the two may be mixed as one run: the
// pan has reached its target, the step cannot turn round into another
// routine, and no read can leave the data. A step of one element or more is
// not interpolated going forward but is going back, so with interpolation
// on, a fast step that may turn (a back-and-forth loop, or any loop entered
// going back) ends its run at the chunk. A channel whose position and
// bounds lie inside the data reads only inside it; any other is mixed
// chunk by chunk, each chunk's reads held inside the data as they come.
bool keepsItsMix(const AudEngine& e, const AudChannel& c)
{
    if ((c.panTarget & 0x7FFF) != (c.pan & 0x7FFF))
        return false;
    const bool fast = c.step >= 65536 || c.step <= -65536;
    if ((e.mixFlags & 4) && fast && (c.step < 0 || (c.sampleFlags & SAMPLE_BIDI)))
        return false;
    const i64 last = lastReadable(c);
    return c.position >= 0 && c.position <= last && std::max({c.end, c.loopStart, c.loopEnd}) <= last + 1;
}

// Mixes n frames of one channel into out, ending the note at the end of a
// sample that does not loop.
void mixChannel(AudChannel& c, const VoiceMix& mix, i32* out, u32 n)
{
    const bool stereoOut = mix.stereoOut;
    const MixFn routine = mix.routine;
    const i32 v = mix.volume, gl = mix.gl, gr = mix.gr;
    const AudSample& s = *c.sample;
    const u32 width = stereoOut ? 2 : 1;
    const i64 lastRead = lastReadable(c);
    i64 pos = (c.position << 16) | c.fraction;   // 16.16
    u32 frame = 0;
    int idle = 0;   // boundaries met in a row without a frame mixed
    while (frame < n) {
        i64 step = c.step;
        bool looping = c.sampleFlags & SAMPLE_LOOP;
        bool held = looping && ((c.sampleFlags & SAMPLE_LOOP_HELD) || !(c.note & 0x80));
        i64 boundary = static_cast<i64>(held ? c.loopEnd : !looping ? c.end : step > 0 ? c.end : c.loopEnd) << 16;
        // Frames before the boundary: positions below it going forward, at
        // or above it going back. A boundary beyond the frames still to mix
        // needs no division.
        const i64 rest = n - frame;
        i64 count;
        if (step > 0 ? boundary - pos > rest * step : pos - boundary >= rest * -step)
            count = rest + 1;
        else if (step > 0)
            count = boundary > pos ? (boundary - pos + step - 1) / step : 0;
        else
            count = pos >= boundary ? (pos - boundary) / -step + 1 : 0;
        bool reaches = count <= static_cast<i64>(n - frame);
        count = std::min<i64>(count, n - frame);
        if (count > 0) {
            if (v != 0) {
                i64 first = pos >> 16, last = (pos + (count - 1) * step) >> 16;
                if (std::min(first, last) >= 0 && std::max(first, last) <= lastRead)
                    routine(out + frame * width, s.data, c.rightOffset, static_cast<u32>(count), pos, c.step, gl, gr);
                else
                    mixClamped(out + frame * width, c, stereoOut, static_cast<u32>(count), pos, c.step, gl, gr);
            }
            pos += count * step;
            frame += static_cast<u32>(count);
        }
        if (!reaches)
            break;
        idle = count > 0 ? 0 : idle + 1;
        if ((!held && step > 0) || idle > 2) {
            c.active = 0;
            break;
        }
        i64 length = std::abs(static_cast<i64>(c.loopEnd) - static_cast<i64>(c.loopStart)) << 16;
        if (length == 0) {
            c.active = 0;
            break;
        }
        i64 over = (step > 0 ? pos - boundary : boundary - pos) % length;
        if (c.sampleFlags & SAMPLE_BIDI) {
            // Turn round, mirroring the overshoot about the middle of the
            // end element, so that each end plays twice and whole steps
            // stay on whole elements.
            std::swap(c.loopStart, c.loopEnd);
            i32 speed = static_cast<i32>(step > 0 ? step : -step);
            c.step = c.loopStart > c.loopEnd ? -speed : speed;
            i64 lo = static_cast<i64>(std::min(c.loopStart, c.loopEnd)) << 16;
            i64 hi = (static_cast<i64>(std::max(c.loopStart, c.loopEnd)) << 16) - 1;
            i64 turned = c.step > 0 ? (static_cast<i64>(c.loopStart) << 16) + over - 65536
                                    : (static_cast<i64>(c.loopStart) << 16) - 65536 - over;
            pos = std::clamp(turned, lo, hi);
        } else {
            c.step = static_cast<i32>(step > 0 ? step : -step);
            pos = (static_cast<i64>(c.loopStart) << 16) + over;
        }
    }
    c.position = pos >> 16;
    c.fraction = static_cast<u16>(pos & 0xFFFF);
}

bool mixable(const AudChannel& c)
{
    return c.active && c.playing && c.step != 0 && c.sample && c.sample->data;
}

// A stretch of a block: chunks of frames up to the next music tick, each
// ending where the channels are next updated.
struct Chunk {
    u32 frames;
    bool update;   // the channels are updated before the chunk is mixed
};
constexpr int kStretchChunks = 64;

// One channel through the chunks of a stretch. Between music ticks a
// channel changes only in its own updates and mixing, so each channel runs
// its updates and chunks on its own, and the chunks that no update
// separates and that mix alike are mixed as one run.
void mixStretch(AudEngine& e, AudChannel& c, i32* out, const Chunk* chunks, int count)
{
    const u32 width = (e.mixFlags & 1) ? 2 : 1;
    u32 frame = 0;
    for (int k = 0; k < count;) {
        if (chunks[k].update && c.active && c.envelope)
            updateChannel(e, c);
        u32 n = chunks[k++].frames;
        if (mixable(c)) {
            const VoiceMix mix = prepareVoice(e, c);
            if (keepsItsMix(e, c))
                for (; k < count && !(chunks[k].update && c.envelope); ++k)
                    n += chunks[k].frames;
            mixChannel(c, mix, out + frame * width, n);
        }
        frame += n;
    }
}

#ifdef __SSE2__
// The 16-bit output of the sums, eight values at a time (the packing
// saturates as the clamp does); the extra source's values, when given, are
// added one for one. Returns how many values it wrote.
u32 convertWide(u8* out, const i32* music, const i32* effects, const i16* extra, u32 count)
{
    auto load = [](const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); };
    u32 i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i low = _mm_add_epi32(load(music + i), load(effects + i));
        __m128i high = _mm_add_epi32(load(music + i + 4), load(effects + i + 4));
        if (extra) {
            const __m128i x = load(extra + i);
            low = _mm_add_epi32(low, _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
            high = _mm_add_epi32(high, _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_packs_epi32(low, high));
    }
    return i;
}
#endif

}  // namespace

void audComputeStep(const AudEngine& e, AudChannel& c)
{
    u32 period = c.outputPeriod;
    if (period == 0 || e.mixRate == 0)
        return;
    u64 frequency;
    if (e.song.flags & SONG_AMIGA)
        frequency = 57269824u / period;
    else
        frequency = (static_cast<u64>(linearTable[(period % 3072) / 4]) * c.baseRate) >> (period / 3072 + 10);
    u64 step = (frequency / e.mixRate) << 16;
    step += ((frequency % e.mixRate) << 16) / e.mixRate;
    step = std::min<u64>(step, 0x7FFF0000);
    c.step = static_cast<i32>(step);
    if (c.loopStart > c.loopEnd)
        c.step = -c.step;
}

void audMixerSelect(AudEngine& e, u8 options) { e.mixFlags = options & 7; }

void audMixerSetRate(AudEngine& e, u32 rate)
{
    if (rate < 8000 || rate > 48000)
        return;
    for (AudChannel& c : e.channels)
        c.step = static_cast<i32>(static_cast<i64>(c.step) * e.mixRate / rate);
    e.mixRate = rate;
    audRecomputeTiming(e);
}

void audUpdateChannels(AudEngine& e)
{
    int last = lastChannel(e);
    for (int i = 0; i < last; ++i) {
        AudChannel& c = e.channels[i];
        if (c.active && c.envelope)
            updateChannel(e, c);
    }
}

void audRenderBlock(AudEngine& e, u32 frames)
{
    frames = std::min(frames, kMixBlockFrames);
    const u32 width = (e.mixFlags & 1) ? 2 : 1;
    std::memset(e.musicMix, 0, frames * width * sizeof(i32));
    std::memset(e.effectsMix, 0, frames * width * sizeof(i32));
    // A voice that neither the music ticks nor the updates change, and
    // whose every chunk would be mixed alike, is mixed over the whole block
    // in one run; the others go stretch by stretch.
    bool wholeBlock[kAudChannels] = {};
    for (int i = 0; i < lastChannel(e); ++i) {
        AudChannel& c = e.channels[i];
        if (!c.envelope && mixable(c) && keepsItsMix(e, c) && audTickLeavesChannel(e, i)) {
            wholeBlock[i] = true;
            mixChannel(c, prepareVoice(e, c), (c.owner == 0 ? e.musicMix : e.effectsMix), frames);
        }
    }
    u32 done = 0;
    while (done < frames) {
        // The update and the tick due at a stretch's start run over every
        // channel; the stretch's later updates run in mixStretch.
        if (e.updateCountdown < 65536) {
            audUpdateChannels(e);
            e.updateCountdown += std::max<u32>(e.updateInterval, 65536);
        }
        if (e.tickCountdown < 65536) {
            audMusicTick(e);
            e.tickCountdown += std::max<u32>(e.samplesPerTick, 65536);
        }
        const u32 start = done;
        Chunk chunks[kStretchChunks];
        int count = 0;
        for (bool update = false;;) {
            u64 chunk = static_cast<u64>(frames - done) << 16;
            chunk = std::min<u64>(chunk, e.updateCountdown & 0xFFFF0000u);
            chunk = std::min<u64>(chunk, e.tickCountdown & 0xFFFF0000u);
            e.updateCountdown -= static_cast<u32>(chunk);
            e.tickCountdown -= static_cast<u32>(chunk);
            const u32 n = static_cast<u32>(chunk >> 16);
            chunks[count++] = {n, update};
            done += n;
            if (done == frames || count == kStretchChunks || e.tickCountdown < 65536)
                break;
            update = e.updateCountdown < 65536;
            if (update)
                e.updateCountdown += std::max<u32>(e.updateInterval, 65536);
        }
        const int last = lastChannel(e);
        for (int i = 0; i < last; ++i) {
            AudChannel& c = e.channels[i];
            i32* buffer = (c.owner == 0 ? e.musicMix : e.effectsMix) + start * width;
            if (!wholeBlock[i])
                mixStretch(e, c, buffer, chunks, count);
        }
    }
    e.frameCounter += frames;
}

u32 audBytesPerFrame(const AudEngine& e) { return ((e.mixFlags & 1) ? 2 : 1) * ((e.mixFlags & 2) ? 2 : 1); }

void audMixBuffer(AudEngine& e, u8* out, u32 bytes)
{
    const u32 bpf = audBytesPerFrame(e);
    const u32 width = (e.mixFlags & 1) ? 2 : 1;
    const bool wide = e.mixFlags & 2;
    u32 frames = bytes / bpf;
    while (frames > 0) {
        u32 n = std::min(frames, kMixBlockFrames);
        audRenderBlock(e, n);
        if (e.extraSource) {
            std::memset(e.extraMix, 0, n * 2 * sizeof e.extraMix[0]);
            e.extraSource(e.extraMix, n, e.mixRate, e.extraUser);
        }
        u32 i = 0;
#ifdef __SSE2__
        if (wide && (width == 2 || !e.extraSource))
            i = convertWide(out, e.musicMix, e.effectsMix, e.extraSource ? e.extraMix : nullptr, n * width);
#endif
        for (; i < n * width; ++i) {
            i32 extra = 0;
            if (e.extraSource)
                extra = width == 2 ? e.extraMix[i] : (e.extraMix[2 * i] + e.extraMix[2 * i + 1]) / 2;
            i32 v = std::clamp(e.musicMix[i] + e.effectsMix[i] + extra, -32768, 32767);
            if (wide) {
                out[2 * i] = static_cast<u8>(v);
                out[2 * i + 1] = static_cast<u8>(v >> 8);
            } else {
                out[i] = static_cast<u8>((v >> 8) + 128);
            }
        }
        out += n * bpf;
        frames -= n;
    }
    std::memset(out, wide ? 0 : 128, bytes % bpf);
}
