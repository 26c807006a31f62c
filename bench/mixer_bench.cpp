// The audio mixer: one second of 32 interpolated voices, 16-bit stereo, at
// the rate the game mixes at (22,050 Hz) and at twice it, beside a plain
// loop that sums the same samples without interpolation, volumes or loops.
// No song plays, so the mixer updates its channels every millisecond and
// runs a music tick every 230 frames at 22,050 Hz.
#include "bench/beside_baseline.h"
#include "platform/music_engine.h"
#include "tools/forge/writers/am_writer.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kVoices = 32;
constexpr u32 kLength = 4096;

struct Voices {
    std::vector<i16> data;
    AudSample sample{};
    std::unique_ptr<AudEngine> engine = std::make_unique<AudEngine>();

    explicit Voices(u32 rate)
    {
        std::vector<u8> bytes = forge::synthWave(forge::Wave::sine, 64, kLength, true, 0.1);
        data.resize(kLength + kSampleTail);
        for (u32 i = 0; i < kLength; ++i)
            data[i] = static_cast<i16>(bytes[2 * i] | bytes[2 * i + 1] << 8);
        sample.length = kLength;
        sample.elements = static_cast<u32>(data.size());
        sample.data = data.data();
        sample.flags = SAMPLE_16BIT | SAMPLE_LOOP | SAMPLE_LOOP_HELD;
        sample.loopEnd = kLength;
        audEngineInit(*engine);
        engine->effectChannels = kVoices;
        audResetMusicState(*engine);
        audMixerSelect(*engine, 7);
        audMixerSetRate(*engine, rate);
        for (int i = 0; i < kVoices; ++i) {
            AudChannel& c = engine->channels[i];
            c.owner = 1;
            c.active = c.playing = 1;
            c.note = 60;
            c.sample = &sample;
            c.sampleFlags = sample.flags;
            c.end = c.loopEnd = kLength;
            c.step = 30000 + i * 997;   // below 1.0: interpolated
            c.pan = c.panTarget = static_cast<u16>(i * 1000);
            c.noteVolume = c.volume = c.baseVolume = 32767;
            c.env[ENV_VOLUME] = {32767, 0, 0, 0, 32767};
        }
    }
};

// One second mixed.
struct Mixer {
    Voices v;
    std::vector<u8> out;
    explicit Mixer(u32 rate) : v(rate), out(rate * 4) {}
    void run()
    {
        audMixBuffer(*v.engine, out.data(), static_cast<u32>(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
};

// The same samples of one second summed, each voice stepping as it does
// in the mixer.
struct PlainSum {
    Voices v;
    u32 rate;
    std::vector<i32> mix;
    std::vector<u32> pos = std::vector<u32>(kVoices, 0);
    explicit PlainSum(u32 r) : v(r), rate(r), mix(r * 2) {}
    void run()
    {
        std::fill(mix.begin(), mix.end(), 0);
        for (int k = 0; k < kVoices; ++k) {
            u32 p = pos[k];
            u32 step = static_cast<u32>(v.engine->channels[k].step);
            for (u32 f = 0; f < rate; ++f, p += step) {
                i32 s = v.data[(p >> 16) & (kLength - 1)];
                mix[2 * f] += s;
                mix[2 * f + 1] += s;
            }
            pos[k] = p;
        }
        benchmark::DoNotOptimize(mix.data());
    }
};

void MixerThirtyTwoVoices(benchmark::State& state)
{
    Mixer mixer(static_cast<u32>(state.range(0)));
    for (auto _ : state)
        mixer.run();
    state.SetLabel("one second of output per iteration");
}

void PlainSumThirtyTwoVoices(benchmark::State& state)
{
    PlainSum sum(static_cast<u32>(state.range(0)));
    for (auto _ : state)
        sum.run();
    state.SetLabel("baseline: the same samples summed");
}

void MixerBesidePlainSum(benchmark::State& state)
{
    Mixer mixer(static_cast<u32>(state.range(0)));
    PlainSum sum(static_cast<u32>(state.range(0)));
    TimeBesideBaseline(state, [&] { mixer.run(); }, [&] { sum.run(); });
    state.SetLabel("the two in turn: ratio = mixer / plain sum");
}

}  // namespace

BENCHMARK(MixerThirtyTwoVoices)->ArgName("Hz")->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainSumThirtyTwoVoices)->ArgName("Hz")->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);
BENCHMARK(MixerBesidePlainSum)->ArgName("Hz")->Arg(22050)->Arg(44100)->Unit(benchmark::kMillisecond);
