// Present of a 640x480 frame at 8 bits (palette lookup and upload) and at 16
// bits (upload), each beside a plain copy of the same bytes.
#include "platform/input.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool openDisplay(u8 bpp)
{
    static bool windowOpen = false;
    if (!windowOpen) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        winRegisterClasses();
        if (!winCreateMainWindow())
            return false;
        vidInit();
        windowOpen = true;
    }
    VidMode mode{};
    mode.width = 640;
    mode.height = 480;
    mode.bpp = bpp;
    mode.kind = VIDMODE_DIB;
    if (!vidSetMode(&mode))
        return false;
    u8 palette[1024];
    for (int i = 0; i < 1024; ++i)
        palette[i] = static_cast<u8>(i * 7);
    vidSetPalette(palette, 0);
    if (!vidLock(nullptr))
        return false;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < vidPitch; ++x)
            vidPixels[y * vidPitch + x] = static_cast<u8>(x ^ y);
    return vidUnlock(nullptr);
}

void presentFrame(benchmark::State& state, u8 bpp)
{
    if (!openDisplay(bpp)) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(vidPresent(nullptr));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480 * (bpp / 8));
}

void copyFrame(benchmark::State& state, int bytesPerPixel)
{
    std::vector<u8> source(640 * 480 * bytesPerPixel, 1), target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}

void BM_Present8(benchmark::State& state) { presentFrame(state, 8); }
void BM_Copy8(benchmark::State& state) { copyFrame(state, 1); }
void BM_Present16(benchmark::State& state) { presentFrame(state, 16); }
void BM_Copy16(benchmark::State& state) { copyFrame(state, 2); }

}  // namespace

BENCHMARK(BM_Copy8);
BENCHMARK(BM_Present8);
BENCHMARK(BM_Copy16);
BENCHMARK(BM_Present16);
