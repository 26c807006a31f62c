/*
 * Renders tones one after another into a shared floating-point buffer, then converts the sum to
 * 16-bit bytes. Clamping waits until all tones are added, so loud overlaps can still cancel out
 * before anything is cut off. No tones give an empty result.
 */
#include "tools/forge/writers/tone_synth.h"

#include <algorithm>
#include <cmath>

namespace forge {

std::vector<u8> mixTones(const std::vector<Tone>& tones)
{
    double end = 0;
    for (const Tone& t : tones)
        end = std::max(end, t.start + t.length);
    const size_t frames = static_cast<size_t>(std::ceil(end * kToneRate));
    std::vector<double> mix(frames, 0.0);
    const double pi = 3.14159265358979323846, rise = 0.004, release = 0.006;
    for (const Tone& t : tones) {
        const size_t first = static_cast<size_t>(t.start * kToneRate);
        const size_t count = static_cast<size_t>(t.length * kToneRate);
        u32 noise = 0x2545F491u;
        double phase = 0, held = 0;
        for (size_t i = 0; i < count && first + i < frames; ++i) {
            const double at = static_cast<double>(i) / kToneRate, share = static_cast<double>(i) / std::max<size_t>(count, 1);
            // Equal shares of time give equal pitch ratios: 220 to 880 Hz passes 440 halfway. Both
            // frequencies must be above 0.
            double pitch = t.from * std::pow(t.to / t.from, share);
            if (t.vibratoRate > 0)
                pitch *= 1 + t.vibratoDepth * std::sin(2 * pi * t.vibratoRate * at);
            const double before = phase;
            // Adding up the phase keeps the wave continuous while the pitch moves. A drop in phase
            // marks a finished cycle, when noise takes its next value.
            phase = std::fmod(phase + pitch / kToneRate, 1.0);
            double v;
            if (t.wave == Wave::noise) {
                if (i == 0 || phase < before)
                    held = waveValue(Wave::noise, 0, noise);
                v = held;
            } else {
                v = waveValue(t.wave, phase, noise);
            }
            double envelope = t.flat ? 1.0 : std::pow(0.1, share);
            // The first sample is scaled by 0 and the ramps cover about 88 and 132 samples, which
            // avoids clicks.
            envelope *= std::min(1.0, at / rise) * std::min(1.0, (t.length - at) / release);
            mix[first + i] += v * t.level * envelope;
        }
    }
    std::vector<u8> out;
    out.reserve(frames * 2);
    for (double v : mix) {
        const i32 x = static_cast<i32>(std::lround(std::clamp(v, -1.0, 1.0) * 32767));
        out.push_back(static_cast<u8>(x));
        out.push_back(static_cast<u8>(x >> 8));
    }
    return out;
}

}  // namespace forge
