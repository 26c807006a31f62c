// The GUI framework's surface operations on a whole 640x480 screen at 16
// bits: fill, blit, colour-key blit, stretch blit and run-length blit of a
// full-screen image, each beside a memcpy of the frame in the same run.
#include "bench/copy_baseline.h"
#include "framework/memory_surface.h"
#include "framework/rle_image.h"
#include "tools/forge/writers/kimg_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times the drawing operations on one shared Scene, which is built on first use, before the timed
// loop of whichever benchmark asks first. The drawing benchmarks lock the surface, repeat one
// operation into the same screen buffer and unlock it. They then report their rate through
// frames() in whole frames of 614,400 bytes, the amount copyFrame copies, so the rates can be
// compared.
constexpr u32 kW = 640, kH = 480;

struct Scene {
    // The surface is attached to this vector's storage, so it must not be resized or reallocated
    // afterwards.
    std::vector<u8> screen = std::vector<u8>(kW * kH * 2);
    KGfxMemorySurface surface;
    forge::Bytes plainRecord, rleRecord, smallRecord;
    KGfxImage plain, small;
    KGfxRLEImage rle;

    Scene()
    {
        surface.Attach(kW, kH, 3, 0, screen.data());
        // A picture of colour bands with a transparent disc in every 64 x 64
        // block, so that the run-length rows hold runs of both kinds.
        forge::Picture picture(kW, kH);
        for (u32 y = 0; y < kH; ++y)
            for (u32 x = 0; x < kW; ++x) {
                const i32 dx = static_cast<i32>(x % 64) - 32, dy = static_cast<i32>(y % 64) - 32;
                // Offsets run from -32 to 31 about the block's centre. In row 32 of a block, x =
                // 12 gives 400 and stays opaque, while x = 13 gives 361 and becomes 0.
                picture.at(x, y) = dx * dx + dy * dy < 400 ? 0 : forge::opaque(static_cast<u8>(x), static_cast<u8>(y), 128);
            }
        plainRecord = forge::writeKimg(forge::plainKimg(picture, 3));
        rleRecord = forge::writeKimg(forge::rleKimg(picture, 3));
        forge::Picture half(kW / 2, kH / 2);
        // Pixels are taken in storage order, not scaled down.
        for (u32 i = 0; i < half.pixels.size(); ++i)
            half.pixels[i] = picture.pixels[i];
        smallRecord = forge::writeKimg(forge::plainKimg(half, 3));
        plain.ReadRecord(plainRecord.data(), plainRecord.size(), false, true);
        rle.ReadRecord(rleRecord.data(), rleRecord.size(), false, true);
        small.ReadRecord(smallRecord.data(), smallRecord.size(), false, true);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

// The cast makes the whole product 64-bit; in 32 bits it would wrap at the 6,991st frame.
void frames(benchmark::State& state) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 2); }

void copyFrame(benchmark::State& state)
{
    CopyBytesBaseline(state, scene().screen.size());
}

void fillScreen(benchmark::State& state)
{
    Scene& s = scene();
    s.surface.Lock();
    s.surface.SetColor(0x1234);
    for (auto _ : state) {
        s.surface.FillRect(0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    s.surface.Unlock();
    frames(state);
}

// Both captures draw the same image and differ only in flags.
void blitImage(benchmark::State& state, u32 flags)
{
    Scene& s = scene();
    s.surface.Lock();
    for (auto _ : state) {
        s.plain.Draw(s.surface, 0, 0, -1, -1, 0, 0, flags, 0);
        benchmark::ClobberMemory();
    }
    s.surface.Unlock();
    frames(state);
}

void stretchBlit(benchmark::State& state)
{
    Scene& s = scene();
    s.surface.Lock();
    for (auto _ : state) {
        // Calls the surface's operation directly, doubling 320x240 to 640x480.
        s.surface.m_ops.StretchBlit(s.surface.m_pixels, kW, kH, static_cast<i32>(s.surface.m_pitch), s.small.m_pixels, kW / 2, kH / 2,
                                    static_cast<i32>(s.small.m_header.pitch));
        benchmark::ClobberMemory();
    }
    s.surface.Unlock();
    frames(state);
}

void rleBlit(benchmark::State& state, bool clipped)
{
    Scene& s = scene();
    s.surface.Lock();
    for (auto _ : state) {
        // Starting at -1, -1 pushes the image's first row and column off the screen, yet frames()
        // still counts a full frame.
        if (clipped)
            s.rle.Draw(s.surface, -1, -1, -1, -1, 0, 0, 0, 0);
        else
            s.rle.Draw(s.surface, 0, 0, -1, -1, 0, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    s.surface.Unlock();
    frames(state);
}

BENCHMARK(copyFrame);
BENCHMARK(fillScreen);
BENCHMARK_CAPTURE(blitImage, plain, 0u);
BENCHMARK_CAPTURE(blitImage, keyed, 1u);
BENCHMARK(stretchBlit);
BENCHMARK_CAPTURE(rleBlit, whole, false);
BENCHMARK_CAPTURE(rleBlit, clipped, true);

}  // namespace
