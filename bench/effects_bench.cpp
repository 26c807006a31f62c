// The effects' full-screen passes at 640x480 (the light map applied, the
// whole light-map pass, the water drawn from the top of the screen), 1024
// live particles moved and drawn, a rotated 128x128 frame, a lens bubble
// and a frame of glow rings, at 8 and 16 bits, each beside a plain copy of
// the frame's bytes.
#include "bench/copy_baseline.h"
#include "engine/effect_inputs.h"
#include "engine/level_data.h"
#include "engine/light_map.h"
#include "engine/palette.h"
#include "engine/particles.h"
#include "engine/rotated_sprite.h"
#include "engine/screen_effects.h"
#include "engine/water.h"
#include "platform/input.h"
#include "platform/video.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr u32 kWidth = 640;
constexpr u32 kHeight = 480;

// Makes a buffer of random pixels the engine's screen for as long as the object lives. The video
// globals are shared, so two frames must not overlap; the destructor clears the pixel pointer and
// leaves the size and format as they were set.
struct Frame {
    std::vector<u8> pixels;
    explicit Frame(u32 bits) : pixels(size_t{kWidth} * kHeight * bits / 8)
    {
        std::mt19937 random(5);
        for (u8& p : pixels)
            p = static_cast<u8>(random());
        vidPixels = pixels.data();
        vidPitch = static_cast<i32>(kWidth * bits / 8);
        vidGameWidth = kWidth;
        vidGameHeight = kHeight;
        vidBitsPerPixel = bits;
        // The masks describe a 16-bit pixel of 5 red, 6 green and 5 blue bits. They are filled in
        // at 8 bits too, where the depth above tells the two cases apart.
        vidPixelFormat = {};
        vidPixelFormat.code = 0x565;
        vidPixelFormat.blueBits = 5;
        vidPixelFormat.blueMask = 0x1F;
        vidPixelFormat.greenShift = 5;
        vidPixelFormat.greenBits = 6;
        vidPixelFormat.greenMask = 0x7E0;
        vidPixelFormat.redShift = 11;
        vidPixelFormat.redBits = 5;
        vidPixelFormat.redMask = 0xF800;
        // After a shift right by one, this mask drops bits 15, 10 and 4, where a channel's lowest
        // bit would spill into its neighbour.
        HalfMask = 0x7BEF;
    }
    ~Frame() { vidPixels = nullptr; }
};

void copyFrame(benchmark::State& state)
{
    // The benchmark's argument is the depth in bits, so 8 copies 307200 bytes and 16 copies
    // 614400.
    CopyBytesBaseline(state, size_t{kWidth} * kHeight * state.range(0) / 8);
}
BENCHMARK(copyFrame)->Arg(8)->Arg(16)->Name("Effects/CopyFrame (baseline)");

void applyLightMap(benchmark::State& state)
{
    Frame frame(static_cast<u32>(state.range(0)));
    BuildNoiseTable();
    std::mt19937 random(9);
    // Light values are spread over 0 to 127, from a fixed seed, so that neighbouring cells differ
    // and runs repeat.
    for (auto& row : LightMap)
        for (u8& cell : row)
            cell = static_cast<u8>(random() % 128);
    SelectLightWindow(0, 0);
    // The frame is not refilled between passes, so each pass starts from the pixels the last one
    // left.
    for (auto _ : state) {
        ApplyLightMap();
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(applyLightMap)->Arg(8)->Arg(16)->Name("Effects/ApplyLightMap (every block lit)");

void drawWater(benchmark::State& state)
{
    Frame frame(static_cast<u32>(state.range(0)));
    static EffectsPlayerValues player;
    player.lightTarget = 40;
    player.cameraY = 100 << 16;
    effectsPlayer = FieldsOf(player);
    // Positions carry 16 fraction bits. The line and the camera are both at 100, which puts the
    // surface on the view's top row.
    WaterLine = 100 << 16;  // the whole view under water
    // Static, so that the lambda below can read it without a capture.
    static u32 tick = 0;
    effectsHooks.gameTicks = [] { return tick; };
    for (auto _ : state) {
        DrawWater(0);
        benchmark::DoNotOptimize(frame.pixels.data());
        ++tick;
    }
    // The water line and the inputs are globals, so they are put back before another benchmark
    // runs.
    WaterLine = kNoWater;
    ResetEffectsInputs();
}
BENCHMARK(drawWater)->Arg(8)->Arg(16)->Name("Effects/DrawWater (full screen)");

void lightMapPass(benchmark::State& state)
{
    Frame frame(static_cast<u32>(state.range(0)));
    BuildNoiseTable();
    static EffectsPlayerValues player;
    // The static player outlives the call, and the library calls this function several times, so
    // old values are cleared first.
    player = {};
    player.x = 320 << 16;
    player.y = 240 << 16;
    player.speedX = 3 << 16;
    player.lightOn = 1;
    player.lightLevel = 50;
    player.lightTarget = 40;
    player.lightKind = 7;
    player.lightFlag = 1;
    player.presence = 1;
    player.motionGlow = 16;
    effectsPlayer = FieldsOf(player);
    static u32 tick = 0;
    effectsHooks.gameTicks = [] { return tick; };
    // A dozen lit objects of the kinds the levels use.
    effectsHooks.objectLights = [](ObjectLight* out, i32 capacity) {
        // Never writes past the caller's array: with room for 5 it fills and returns 5, with room
        // for 20 it returns 12.
        const i32 n = capacity < 12 ? capacity : 12;
        // The lights run diagonally from (50, 40) to (600, 425), all on the screen; the kinds go
        // from 1 to 9 and then start again at 1.
        for (i32 k = 0; k < n; ++k)
            out[k] = {(50 + 50 * k) << 16, (40 + 35 * k) << 16, 0, static_cast<u8>(1 + k % 9), 10};
        return n;
    };
    // The trail has 64 points, from (200, 300) at tick 0 to (389, 174) at tick 63.
    for (u32 t = 0; t < 64; ++t)
        RecordPlayerTrail(0, (200 + 3 * t) << 16, (300 - 2 * t) << 16, t);
    // Starts from an even level in place of whatever an earlier benchmark left in the shared map.
    std::memset(LightMap, 64, sizeof LightMap);
    for (auto _ : state) {
        DrawLightMap(0);
        benchmark::DoNotOptimize(frame.pixels.data());
        ++tick;
    }
    ResetEffectsInputs();
}
BENCHMARK(lightMapPass)->Arg(8)->Arg(16)->Name("Effects/DrawLightMap (whole pass)");

// 1024 live particles of every kind spread over the screen, moved by one
// tick and drawn; the table is refilled outside the timing when it thins.
void fillParticles()
{
    ClearParticles();
    // Seeded afresh on each call, so every refill restores the same particles.
    std::mt19937 random(4);
    const u8 kinds[] = {PARTICLE_DEBRIS, PARTICLE_DRIP, PARTICLE_BUBBLE, PARTICLE_SCORE};
    for (i32 i = 0; i < kParticleCount; ++i) {
        Particle& p = Particles[i];
        p = {};
        p.type = kinds[i % 4];
        // Keeps the start at least 20 pixels from the edges: x is 20 to 619 and y 20 to 459.
        p.x = static_cast<i32>(20 + random() % 600) << 16;
        p.y = static_cast<i32>(20 + random() % 440) << 16;
        // vx lies between half a pixel left and just under half a pixel right per tick. The
        // generator's values are unsigned, so they are cast before the subtraction here and the
        // negation below.
        p.vx = static_cast<i32>(random() % 0x10000) - 0x8000;
        p.vy = -static_cast<i32>(random() % 0x8000);
        p.size = static_cast<u8>(random() & 3);
        p.seen = 1;
        p.data[0] = static_cast<u8>(p.type == PARTICLE_BUBBLE ? 71 : p.type == PARTICLE_DRIP ? 40 : random());
        // The type test sits in the loop's condition, so kinds other than debris leave at once and
        // keep zeros after data[0].
        for (i32 k = 1; k < 9 && p.type == PARTICLE_DEBRIS; ++k)
            p.data[k] = static_cast<u8>(random());
    }
}

void particles(benchmark::State& state)
{
    Frame frame(static_cast<u32>(state.range(0)));
    PixelTable16[0] = 0;
    effectsHooks.levelGravity = [] { return 0x4000; };
    // Fixes the sequence of the game's own generator, which is separate from the one that
    // fillParticles seeds.
    rndSeed(5);
    fillParticles();
    i32 ticks = 0;
    for (auto _ : state) {
        UpdateParticles();
        DrawLayerParticles(0);
        benchmark::DoNotOptimize(frame.pixels.data());
        // Pausing the timer has a cost of its own, so the table is refilled once in 32 ticks and
        // not after each.
        if (++ticks == 32) {
            state.PauseTiming();
            fillParticles();
            ticks = 0;
            state.ResumeTiming();
        }
    }
    ClearParticles();
    ResetEffectsInputs();
}
BENCHMARK(particles)->Arg(8)->Arg(16)->Name("Effects/Particles (1024 live, update and draw)");

void copySprite(benchmark::State& state)
{
    // The bitmap has one byte per pixel whatever the screen's depth, so a single baseline of 16384
    // bytes serves both.
    CopyBytesBaseline(state, 128 * 128);
}
BENCHMARK(copySprite)->Name("Effects/Copy128x128 (baseline)");

void rotatedSprite(benchmark::State& state)
{
    Frame frame(static_cast<u32>(state.range(0)));
    std::vector<u8> bitmap(128 * 128);
    std::mt19937 random(3);
    // About one pixel in four is forced to zero; the others take a random byte, which can also be
    // zero.
    for (u8& p : bitmap)
        p = static_cast<u8>(random() % 4 ? random() : 0);
    i8 angle = 0;
    for (auto _ : state) {
        // The offsets of -64 are half the frame's 128 pixels, and the position is the middle of
        // the screen.
        RotatedQuad quad = RotatedFrameQuad(320 << 16, 240 << 16, angle, 64, 128, 128, -64, -64);
        if (vidBitsPerPixel == 16)
            FillRotated16(quad, bitmap.data(), 128, 128);
        else
            FillRotated8(quad, bitmap.data(), 128, 128);
        // The angle wraps within its byte: 126 + 7 becomes -123. As 7 is odd, all 256 angles come
        // up before one repeats.
        angle = static_cast<i8>(angle + 7);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(rotatedSprite)->Arg(8)->Arg(16)->Name("Effects/RotatedSprite 128x128");

// The player in the middle of the view, running, with his path behind him.
EffectsPlayerValues effectPlayer;
// Shared by the two benchmarks below and not set back between them, so the ticks run on from one
// to the next.
u32 effectTick = 0;

// The reset has to come first, since it would otherwise undo the player's fields and the tick hook
// set here.
void placePlayer()
{
    ResetEffectsInputs();
    effectPlayer = {};
    effectPlayer.x = 320 << 16;
    effectPlayer.y = 240 << 16;
    // Equal to 12 << 16, or 12 pixels a tick.
    effectPlayer.speedX = 6 << 17;
    effectPlayer.subStateTimer = 5;
    effectsPlayer = FieldsOf(effectPlayer);
    effectsHooks.gameTicks = [] { return effectTick; };
    // The points run left from (320, 240) to x = 68 in steps of 4, while y climbs from 240 to 248
    // and drops back.
    for (u32 i = 0; i < 64; ++i)
        RecordPlayerTrail(0, static_cast<i32>(320 - 4 * i) << 16, static_cast<i32>(240 + i % 9) << 16, i);
}

void lensBubble(benchmark::State& state)
{
    Frame frame(static_cast<u32>(state.range(0)));
    placePlayer();
    for (auto _ : state) {
        DrawEffectType6(0, 0);
        benchmark::DoNotOptimize(frame.pixels.data());
        ++effectTick;
    }
    ResetEffectsInputs();
}
BENCHMARK(lensBubble)->Arg(8)->Arg(16)->Name("Effects/LensBubble");

void glowRings(benchmark::State& state)
{
    Frame frame(static_cast<u32>(state.range(0)));
    placePlayer();
    for (auto _ : state) {
        DrawEffectType7(0, 0);
        benchmark::DoNotOptimize(frame.pixels.data());
        ++effectTick;
    }
    // Takes the tick hook and the player's fields away again before the frame goes out of scope.
    ResetEffectsInputs();
}
BENCHMARK(glowRings)->Arg(8)->Arg(16)->Name("Effects/GlowRings (fast player)");

}  // namespace
