// Loading a large level with its tile set, library and base objects (8
// layers of 256x64 tiles, 4000 tiles, 200 animations) in the palette of the
// sample world, beside reading the same files and inflating their streams
// with zlib alone. A level whose tile set has the palette of the level
// before reuses its colour tables, as the game's next level mostly does;
// one with a palette not seen lately makes them.
#include "bench/bench_pool.h"
#include "bench/inflate_only.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/loader_hooks.h"
#include "engine/tile_set.h"
#include "platform/file.h"
#include "tools/forge/build/tile_set_source.h"
#include "tools/forge/writers/sample_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr u32 kTiles = 4000;
constexpr u32 kAnimations = 200;
// Tile sets "Big0".."Big4": the sample palette with one entry changed each;
// more palettes than the game keeps the tables of.
constexpr int kPalettes = 5;

std::string folder;

i32 findInFolder(const char* name, std::string& path)
{
    path = folder + "/" + name;
    return fileExists(path.c_str()) ? 1 : 0;
}

void writeLargeFiles()
{
    std::mt19937 random(7);
    forge::Library library;
    for (u32 i = 0; i < kAnimations; ++i) {
        forge::LibraryAnimation animation{"Anim" + std::to_string(i), 10, 1, {}};
        for (u32 k = 0; k < 2; ++k) {
            forge::SpriteImage image = forge::solidSprite(48, 48, static_cast<u8>(1 + random() % 250), true);
            for (u8& pixel : image.pixels)
                pixel = static_cast<u8>(pixel + random() % 4);
            forge::LibraryFrame frame;
            frame.image = static_cast<u32>(library.images.size());
            library.images.push_back(std::move(image));
            animation.frames.push_back(frame);
        }
        library.animations.push_back(std::move(animation));
    }
    for (u32 i = 0; i < 40; ++i)
        library.sounds.push_back({"Sound" + std::to_string(i), forge::Bytes(4000, static_cast<u8>(i))});
    forge::saveFile(folder + "/Big.res", forge::writeLibrary(library));

    std::vector<forge::BaseObjectEntry> objects;
    for (u32 i = 0; i < 50; ++i)
        objects.push_back({"Object" + std::to_string(i), static_cast<u16>(i == 0 ? 14 : 100 + i), "",
                           {forge::valueProperty(112, i), forge::valueProperty(300, 2 * i)},
                           {{1, "Big\\Anim" + std::to_string(i * 4)}, {2, "Big\\Anim" + std::to_string(i * 4 + 1)}}});
    forge::saveFile(folder + "/Big.bres", forge::writeBaseObjects(objects));

    forge::TileSetFile set;
    set.palette = forge::readTileSetSource(MW_DATA_FOLDER "/tiles/bridge.txt").file.palette;
    for (u32 t = 0; t < kTiles; ++t) {
        forge::Tile tile;
        u32 edge = random() % 40;
        for (u32 i = 0; i < 1024; ++i)
            tile.pixels[i] = (i % 32) + (i / 32) >= edge ? static_cast<u8>(1 + (t + i) % 255) : 0;
        set.tiles.push_back(tile);
    }
    for (int p = 0; p < kPalettes; ++p) {
        set.palette[4 * 200] = static_cast<u8>(p);
        forge::saveFile(folder + "/Big" + std::to_string(p) + ".til", forge::writeTileSet(set));
    }

    forge::Level level;
    level.tileSet = "Big0";
    for (u32 i = 0; i < 48; ++i)
        level.sounds[i] = "Big\\Sound" + std::to_string(i % 40);
    for (forge::LevelLayer& layer : level.layers) {
        layer = {true, 1, 256, 64, 0x10000, 0x10000, std::vector<u16>(256 * 64)};
        for (u16& word : layer.tiles)
            word = static_cast<u16>(1 + random() % (kTiles - 1));
    }
    level.firstAnimatedTile = static_cast<u16>(kTiles);
    for (u32 i = 0; i < 64; ++i)
        level.animatedTiles.push_back({2, 0, 1, 1, 10, {static_cast<u16>(1 + i), static_cast<u16>(2 + i), 3}});
    level.flipCopy.assign(4096, 0);
    for (u32 t = 0; t < kTiles; t += 3)
        level.flipCopy[t] = 1;
    for (u32 i = 0; i < 50; ++i)
        level.baseNames.push_back("Big\\Object" + std::to_string(i));
    for (u32 i = 0; i < 3000; ++i)
        level.events.push_back({static_cast<u16>(random() % 256), static_cast<u16>(random() % 64),
                                static_cast<u16>(random() % 50), 0,
                                i % 4 ? std::vector<forge::Property>{} : std::vector{forge::valueProperty(7, i)}});
    forge::saveFile(folder + "/Big.lvl", forge::writeLevel(level));
}

void removeFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    startBenchPool();
    folder = (std::filesystem::temp_directory_path() / ("mw-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    std::atexit(removeFolder);
    writeLargeFiles();
    loaderHooks.findDataFile = findInFolder;
    std::freopen("/dev/null", "w", stderr);  // the loaders' log lines
}

std::vector<std::string> filesRead;

i32 findAndRecord(const char* name, std::string& path)
{
    const i32 found = findInFolder(name, path);
    if (found)
        filesRead.push_back(path);
    return found;
}

bool loadLargeLevel(int palette)
{
    const bool ok = LoadLevel((folder + "/Big").c_str()) == 0 && LoadTileSet(("Big" + std::to_string(palette)).c_str()) == 0;
    UnloadLevel();
    return ok;
}

void BM_LoadLargeLevel(benchmark::State& state)
{
    setUp();
    const bool newPalette = state.range(0) != 0;
    int palette = 0;
    for (auto _ : state) {
        if (newPalette)
            palette = (palette + 1) % kPalettes;
        if (!loadLargeLevel(palette))
            state.SkipWithError("the large level does not load");
    }
    state.SetLabel(newPalette ? "a palette not seen lately" : "the palette of the level before");
}

// The files that a load of the large level reads, found by loading it
// once: it is opened by its name and looks up the files it names. Empty
// when the level does not load.
std::vector<std::string> largeLevelFiles()
{
    setUp();
    filesRead = {folder + "/Big.lvl"};
    loaderHooks.findDataFile = findAndRecord;
    const bool loaded = loadLargeLevel(0);
    loaderHooks.findDataFile = findInFolder;
    return loaded ? filesRead : std::vector<std::string>{};
}

void BM_ReadAndInflateOnly(benchmark::State& state)
{
    const std::vector<std::string> files = largeLevelFiles();
    InflateOnly baseline(files);
    if (files.empty() || !baseline.run())
        state.SkipWithError("the large level does not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(baseline.run());
    state.SetLabel("baseline: the same files read and inflated");
}

void BM_LoadLargeLevelBesideInflate(benchmark::State& state)
{
    const bool newPalette = state.range(0) != 0;
    int palette = 0;
    const bool ok = TimeBesideInflate(state, largeLevelFiles(), [&] {
        if (newPalette)
            palette = (palette + 1) % kPalettes;
        return loadLargeLevel(palette);
    });
    if (!ok)
        state.SkipWithError("the large level does not load");
    state.SetLabel(std::string("the two in turn: ratio = load / read and inflate; ") +
                   (newPalette ? "a palette not seen lately" : "the palette of the level before"));
}

// The placeholder pool cannot free a level's memory, so the runs are few.
BENCHMARK(BM_ReadAndInflateOnly)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoadLargeLevel)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoadLargeLevel)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoadLargeLevelBesideInflate)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LoadLargeLevelBesideInflate)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
