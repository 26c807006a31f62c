// The run-length sprite drawers: 512 sprites of 64x64 on a 640x480 screen,
// plain, mirrored, blended and cut by the screen's edges, at 8 and 16 bits,
// each beside a plain copy of the same number of pixels.
#include "engine/blitters.h"
#include "engine/palette.h"
#include "engine/rle_image.h"
#include "platform/video.h"
#include "tools/forge/writers/rle_encoder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr i32 kScreenW = 640, kScreenH = 480, kSprites = 512, kSide = 64;

// The sprite, the positions and the colour tables are built once and shared by the benchmarks; the
// screen is set up anew by lock(), which has to run before anything is drawn.
struct Scene {
    std::vector<u8> screen;
    forge::Bytes image;  // a round sprite with a pattern of colours
    std::vector<std::pair<i32, i32>> inside, acrossEdges;

    Scene()
    {
        forge::SpriteImage sprite = forge::solidSprite(kSide, kSide, 1, true);
        // Colours run from 16 to 215 and start again: pixel 199 gets 215 and pixel 200 gets 16.
        for (size_t i = 0; i < sprite.pixels.size(); ++i)
            sprite.pixels[i] = static_cast<u8>(16 + i % 200);
        image = forge::rleImage(sprite);
        // The fixed seed gives the same positions on every run of a build, so timings can be
        // compared.
        std::mt19937 rng(7);
        for (i32 i = 0; i < kSprites; ++i) {
            // x lies in 64 to 575 and y in 0 to 415, so a 64-pixel sprite ends at column 638 and
            // row 478 at most and needs no clipping.
            inside.emplace_back(kSide + static_cast<i32>(rng() % (kScreenW - 2 * kSide)), static_cast<i32>(rng() % (kScreenH - kSide)));
            // Half across the left or right edge, half across the top or bottom.
            const i32 x = i % 4 == 0 ? -kSide / 2 : i % 4 == 1 ? kScreenW - kSide / 2 : static_cast<i32>(rng() % kScreenW);
            // The sprites take the left, right, top and bottom edges in turn, at x = -32, x = 608,
            // y = -32 and y = 448. The other coordinate is random and may cross a second edge.
            const i32 y = i % 4 == 2 ? -kSide / 2 : i % 4 == 3 ? kScreenH - kSide / 2 : static_cast<i32>(rng() % kScreenH);
            acrossEdges.emplace_back(x, y);
        }
        for (u32 i = 0; i < 256; ++i) {
            PixelTable[i] = (i * 0x0841) & 0xFFFF;
            PixelTableHigh[i] = PixelTable[i] << 16;
            // The mask clears the bits that the shift moves across a channel's border: 0x0841
            // shifts to 0x0420, and masking leaves 0x0020.
            HalfPixelTable[i] = (PixelTable[i] >> 1) & 0x7BEF;
            // This averages the two palette indexes, not their colours: 100 and 51 give 75.
            for (u32 d = 0; d < 256; ++d)
                BlendTable[i][d] = static_cast<u8>((i + d) / 2);
        }
        HalfMask = 0x7BEF;
    }

    void lock(i32 bpp)
    {
        // The buffer's size changes with the depth (307200 bytes at 8 bits, 614400 at 16) and it
        // may move, so vidPixels is taken again after the resize.
        screen.assign(static_cast<size_t>(kScreenW) * kScreenH * (bpp / 8), 0);
        vidPixels = screen.data();
        vidPitch = kScreenW * (bpp / 8);
        vidGameWidth = kScreenW;
        vidGameHeight = kScreenH;
        vidBitsPerPixel = static_cast<u32>(bpp);
        SetBlitters(bpp);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void drawSprites(benchmark::State& state, i32 bpp, BlitterSlot slot, bool clipped)
{
    Scene& s = scene();
    s.lock(bpp);
    const u8* pixels = s.image.data() + kRleHeaderSize;
    const auto& positions = clipped ? s.acrossEdges : s.inside;
    // Mirrored drawers take the rightmost column.
    const i32 shift = slot % 2 == 0 ? kSide - 1 : 0;
    for (auto _ : state) {
        // Mirrored slots have even numbers. For them x = 64 is passed as 127, so the sprite covers
        // the same columns as a plain one.
        for (auto [x, y] : positions)
            BlitterTable[slot](pixels, x + shift, y, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprites);
    // The buffer lives on in the static scene; clearing the pointer ends its use as the screen.
    vidPixels = nullptr;
}

// The baseline: the same number of pixels copied with memcpy, 64 at a time.
void copyPixels(benchmark::State& state, i32 bpp)
{
    const size_t row = kSide * static_cast<size_t>(bpp / 8);
    std::vector<u8> source(row * kSide, 3), target(static_cast<size_t>(kScreenW) * kScreenH * (bpp / 8));
    // memcpy does no clipping, so the copies use the positions that lie wholly inside the screen.
    const auto& positions = scene().inside;
    const size_t pitch = kScreenW * static_cast<size_t>(bpp / 8);
    for (auto _ : state) {
        for (auto [x, y] : positions)
            for (i32 r = 0; r < kSide; ++r)
                std::memcpy(target.data() + (y + r) * pitch + x * (bpp / 8), source.data() + r * row, row);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kSprites);
}

BENCHMARK_CAPTURE(copyPixels, memcpy_8, 8);
BENCHMARK_CAPTURE(drawSprites, plain_8, 8, BLIT_PLAIN, false);
BENCHMARK_CAPTURE(drawSprites, mirrored_8, 8, BLIT_PLAIN_MIRRORED, false);
BENCHMARK_CAPTURE(drawSprites, blended_8, 8, BLIT_BLEND, false);
// Clipped sprites count as whole items although about half of each lies off the screen, so their
// rate is not one of pixels drawn.
BENCHMARK_CAPTURE(drawSprites, clipped_8, 8, BLIT_PLAIN, true);
BENCHMARK_CAPTURE(drawSprites, clipped_mirrored_8, 8, BLIT_PLAIN_MIRRORED, true);
BENCHMARK_CAPTURE(copyPixels, memcpy_16, 16);
BENCHMARK_CAPTURE(drawSprites, plain_16, 16, BLIT_PLAIN, false);
BENCHMARK_CAPTURE(drawSprites, mirrored_16, 16, BLIT_PLAIN_MIRRORED, false);
BENCHMARK_CAPTURE(drawSprites, blended_16, 16, BLIT_BLEND, false);
BENCHMARK_CAPTURE(drawSprites, clipped_16, 16, BLIT_PLAIN, true);
BENCHMARK_CAPTURE(drawSprites, clipped_mirrored_16, 16, BLIT_PLAIN_MIRRORED, true);

}  // namespace
