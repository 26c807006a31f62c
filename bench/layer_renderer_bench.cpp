// The tile layers of a full 640x480 view of a busy level (eight layers, half
// of them of transparent tiles, animated tiles, translucent tiles) at 8 and
// 16 bits, beside the painter's algorithm done naively (every layer drawn
// back to front, pixel by pixel, without occlusion), the renderer's own
// drawers without its occlusion, and a plain copy of one screen. The whole
// frame of a sample level is in mw_frame_bench.
#include "bench/copy_baseline.h"
#include "engine/animated_tiles.h"
#include "engine/display.h"
#include "engine/layer_renderer.h"
#include "engine/layer_renderer_internal.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/loader_hooks.h"
#include "engine/palette.h"
#include "engine/tests/naive_painter.h"
#include "engine/tile_set.h"
#include "platform/file.h"
#include "platform/video.h"
#include "tests/support/engine_pool.h"
#include "tools/forge/writers/level_writer.h"
#include "tools/forge/writers/tile_set_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

constexpr u32 kWidth = 640, kHeight = 480;
constexpr u32 kTiles = 200;
constexpr u16 kFirstAnimated = 1000;

std::string folder;

i32 findInFolder(const char* name, std::string& path)
{
    path = folder + "/" + name;
    return fileExists(path.c_str()) ? 1 : 0;
}

void writeBusyLevel()
{
    std::mt19937 random(11);
    forge::TileSetFile set;
    for (u32 i = 0; i < 1024; ++i)
        set.palette[i] = static_cast<u8>(random());
    for (u32 t = 0; t < kTiles; ++t) {
        forge::Tile tile;
        // Tiles from 100 on are transparent: a slope with holes.
        const u32 edge = t < 100 ? 0 : 8 + random() % 40;
        for (u32 i = 0; i < 1024; ++i)
            tile.pixels[i] = (i % 32) + (i / 32) >= edge ? static_cast<u8>(1 + (t + i) % 255) : 0;
        set.tiles.push_back(tile);
    }
    forge::saveFile(folder + "/Busy.til", forge::writeTileSet(set));

    forge::Level level;
    level.tileSet = "Busy";
    level.tileTypes.assign(8192, 0);
    for (u32 t = 180; t < kTiles; ++t)  // the last transparent tiles are translucent
        level.tileTypes[t] = random_world::kTranslucent;
    level.firstAnimatedTile = kFirstAnimated;
    for (u32 i = 0; i < 16; ++i)
        level.animatedTiles.push_back({0, 0, 0, 0, 10, {static_cast<u16>(1 + i), static_cast<u16>(101 + i)}});
    for (int l = 0; l < 8; ++l) {
        forge::LevelLayer& layer = level.layers[l];
        layer = {true, 3, 64, 32, 0x10000 + 0x2000 * (3 - l), 0x10000, std::vector<u16>(64 * 32)};
        const bool transparent = l % 2 == 0;
        for (u16& word : layer.tiles) {
            const u32 pick = random() % 16;
            if (pick < 3)
                word = 0;
            else if (pick == 3)
                word = static_cast<u16>(kFirstAnimated + random() % 16);
            else
                word = static_cast<u16>((transparent ? 100 : 1) + random() % 99);
        }
    }
    forge::saveFile(folder + "/Busy.lvl", forge::writeLevel(level));
}

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    startEnginePool();
    folder = (std::filesystem::temp_directory_path() / ("mw-layers-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    writeBusyLevel();
    loaderHooks.findDataFile = findInFolder;
    std::freopen("/dev/null", "w", stderr);  // the loaders' log lines
    if (LoadLevel((folder + "/Busy").c_str()) != 0 || LoadTileSet("Busy") != 0)
        std::abort();
    std::filesystem::remove_all(folder);
    UpdateAnimatedTiles();
    vidGameWidth = kWidth;
    vidGameHeight = kHeight;
}

// Sets the depth of the screen and a frame buffer of that depth.
std::vector<u8>& useDepth(u32 bpp)
{
    static std::vector<u8> screen;
    setUp();
    vidBitsPerPixel = bpp;
    vidPixelFormat = random_world::format565();
    ClearTileWorkTable();
    ApplyPalette();
    screen.assign(size_t(kWidth) * kHeight * bpp / 8, 0);
    FramePixels = screen.data();
    FramePitch = static_cast<i32>(kWidth * bpp / 8);
    SetLayerScroll(1234 << 16, 321 << 16);
    return screen;
}

const ViewRect kScreen{0, 0, kWidth, kHeight};

void BM_DrawLayers(benchmark::State& state)
{
    useDepth(static_cast<u32>(state.range(0)));
    for (auto _ : state) {
        DrawLayers(0, kScreen);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * state.range(0) / 8);
}

void BM_NaivePainter(benchmark::State& state)
{
    const u32 bpp = static_cast<u32>(state.range(0));
    std::vector<u8>& screen = useDepth(bpp);
    for (auto _ : state) {
        naive_painter::Painter(screen.data(), FramePitch, bpp / 8, kScreen, false).paint();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * bpp / 8);
}

// The renderer's drawers with every row of every gathered tile left
// visible: what the occlusion pass saves.
void BM_DrawLayersWithoutOcclusion(benchmark::State& state)
{
    const u32 bpp = static_cast<u32>(state.range(0));
    std::vector<u8>& screen = useDepth(bpp);
    DrawLayers(0, kScreen);
    std::memset(LayerRowMasks, 0xFF, sizeof LayerRowMasks);
    for (auto _ : state) {
        if (bpp == 16)
            layer_renderer::DrawLayers16(screen.data(), FramePitch, 0);
        else
            layer_renderer::DrawLayers8(screen.data(), FramePitch, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * bpp / 8);
}

void BM_CopyOneScreen(benchmark::State& state)
{
    CopyBytesBaseline(state, size_t(kWidth) * kHeight * state.range(0) / 8);
}

BENCHMARK(BM_CopyOneScreen)->Arg(8)->Arg(16);
BENCHMARK(BM_NaivePainter)->Arg(8)->Arg(16);
BENCHMARK(BM_DrawLayersWithoutOcclusion)->Arg(8)->Arg(16);
BENCHMARK(BM_DrawLayers)->Arg(8)->Arg(16);

}  // namespace
