// One lens bubble and one frame of glow rings on a 640x480 view, at 8 and 16
// bits, beside a plain copy of the frame's bytes.
#include "engine/effect_inputs.h"
#include "engine/palette.h"
#include "engine/screen_effects.h"
#include "platform/video.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr u32 kWidth = 640;
constexpr u32 kHeight = 480;

// Points the video globals at its own buffer for as long as it lives, so only one may exist at a
// time. The fixed seed fills the buffer with the same noise on each run.
struct Screen {
    std::vector<u8> pixels, copy;
    // The size is in bytes: 640 * 480 * 16 / 8 gives 614400 at 16 bits, and 307200 at 8. The copy
    // takes its size from pixels, which must therefore stay declared first.
    explicit Screen(u32 bits) : pixels(size_t{kWidth} * kHeight * bits / 8), copy(pixels.size())
    {
        std::mt19937 random(11);
        for (u8& p : pixels)
            p = static_cast<u8>(random());
        vidPixels = pixels.data();
        vidPitch = static_cast<i32>(kWidth * bits / 8);
        vidGameWidth = kWidth;
        vidGameHeight = kHeight;
        vidBitsPerPixel = bits;
        vidPixelFormat = {0x565, 5, 0x1F, 5, 6, 0x7E0, 11, 5, 0xF800, 0};
        // After a shift right by one, this mask clears the top bit of each 5-6-5 field, where a
        // neighbour's lowest bit can land: 0xFFFF becomes 0x7FFF, then 0x7BEF.
        HalfMask = 0x7BEF;
    }
    ~Screen() { vidPixels = nullptr; }
};

// The player in the middle of the view, running, with his path behind him.
EffectsPlayerValues player;
u32 tick = 0;

void placePlayer()
{
    ResetEffectsInputs();
    player = {};
    player.x = 320 << 16;
    player.y = 240 << 16;
    player.speedX = 6 << 17;
    player.subStateTimer = 5;
    effectsPlayer = FieldsOf(player);
    // Reads the counter that the drawing loops advance, so that each pass draws at a later tick.
    effectsHooks.gameTicks = [] { return tick; };
    // The 64 points lie 4 pixels apart, from column 320 back to column 68, with heights that step
    // from 240 to 248 and start again.
    for (u32 i = 0; i < 64; ++i)
        RecordPlayerTrail(0, static_cast<i32>(320 - 4 * i) << 16, static_cast<i32>(240 + i % 9) << 16, i);
}

void copyFrame(benchmark::State& state)
{
    Screen screen(static_cast<u32>(state.range(0)));
    for (auto _ : state) {
        std::memcpy(screen.copy.data(), screen.pixels.data(), screen.pixels.size());
        benchmark::DoNotOptimize(screen.copy.data());
    }
}
BENCHMARK(copyFrame)->Arg(8)->Arg(16)->Name("ScreenEffects/CopyFrame (baseline)");

void lensBubble(benchmark::State& state)
{
    Screen screen(static_cast<u32>(state.range(0)));
    placePlayer();
    for (auto _ : state) {
        DrawEffectType6(0, 0);
        benchmark::DoNotOptimize(screen.pixels.data());
        ++tick;
    }
    ResetEffectsInputs();
}
BENCHMARK(lensBubble)->Arg(8)->Arg(16)->Name("ScreenEffects/LensBubble");

void glowRings(benchmark::State& state)
{
    Screen screen(static_cast<u32>(state.range(0)));
    placePlayer();
    for (auto _ : state) {
        DrawEffectType7(0, 0);
        benchmark::DoNotOptimize(screen.pixels.data());
        ++tick;
    }
    ResetEffectsInputs();
}
BENCHMARK(glowRings)->Arg(8)->Arg(16)->Name("ScreenEffects/GlowRings (fast player)");

}  // namespace
