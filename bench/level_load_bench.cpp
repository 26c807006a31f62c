// Loading a large level with its tile set, library and base objects (8
// layers of 256x64 tiles, 4000 tiles, 200 animations), beside reading the
// same files and inflating their streams with zlib alone.
#include "engine/game_hooks.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/little_endian.h"
#include "engine/tile_set.h"
#include "platform/file.h"
#include "bench/bench_pool.h"
#include "tools/forge/writers/sample_files.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>

namespace {

constexpr u32 kTiles = 4000;
constexpr u32 kAnimations = 200;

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
    for (u32 t = 0; t < kTiles; ++t) {
        forge::Tile tile;
        u32 edge = random() % 40;
        for (u32 i = 0; i < 1024; ++i)
            tile.pixels[i] = (i % 32) + (i / 32) >= edge ? static_cast<u8>(1 + (t + i) % 255) : 0;
        set.tiles.push_back(tile);
    }
    forge::saveFile(folder + "/Big.til", forge::writeTileSet(set));

    forge::Level level;
    level.tileSet = "Big";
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

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    startBenchPool();
    folder = (std::filesystem::temp_directory_path() / ("mw-bench-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    writeLargeFiles();
    FindDataFileHook = findInFolder;
    std::freopen("/dev/null", "w", stderr);  // the loaders' log lines
}

void BM_LoadLargeLevel(benchmark::State& state)
{
    setUp();
    for (auto _ : state) {
        if (LoadLevel((folder + "/Big").c_str()) != 0 || LoadTileSet("Big") != 0)
            state.SkipWithError("the large level does not load");
        UnloadLevel();
    }
}

// The same files read whole and their streams inflated into buffers made
// once: the work that no loader can avoid.
void BM_ReadAndInflateOnly(benchmark::State& state)
{
    setUp();
    struct Stream {
        size_t at;
        u32 packed, unpacked;
    };
    std::vector<std::pair<std::string, std::vector<Stream>>> files;
    for (const char* name : {"Big.lvl", "Big.til"}) {
        std::string path = folder + "/" + name;
        forge::Bytes bytes(std::filesystem::file_size(path));
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        std::vector<Stream> streams;
        size_t at = 82;
        for (int s = 0; s < 4; ++s) {
            u32 packed = loadU32(bytes.data() + 50 + 8 * s), unpacked = loadU32(bytes.data() + 54 + 8 * s);
            streams.push_back({at, packed, unpacked});
            at += packed;
        }
        files.emplace_back(path, streams);
    }
    {
        std::string path = folder + "/Big.res";
        forge::Bytes bytes(std::filesystem::file_size(path));
        std::FILE* f = std::fopen(path.c_str(), "rb");
        std::fread(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        std::vector<Stream> streams;
        size_t at = 69;
        for (int s = 0; s < 6; ++s) {
            u32 packed = loadU32(bytes.data() + 21 + 8 * s), unpacked = loadU32(bytes.data() + 25 + 8 * s);
            streams.push_back({at, packed, unpacked});
            at += packed;
        }
        files.emplace_back(path, streams);
    }
    std::vector<forge::Bytes> outputs;
    for (const auto& [path, streams] : files)
        for (const Stream& s : streams)
            outputs.emplace_back(s.unpacked + 1);
    forge::Bytes bytes;
    for (auto _ : state) {
        size_t out = 0;
        for (const auto& [path, streams] : files) {
            bytes.resize(std::filesystem::file_size(path));
            std::FILE* f = std::fopen(path.c_str(), "rb");
            std::fread(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            for (const Stream& s : streams) {
                uLongf length = s.unpacked;
                uncompress(outputs[out++].data(), &length, bytes.data() + s.at, s.packed);
            }
        }
        benchmark::DoNotOptimize(outputs.data());
    }
}

// The placeholder pool cannot free a level's memory, so the runs are few.
BENCHMARK(BM_LoadLargeLevel)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReadAndInflateOnly)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
