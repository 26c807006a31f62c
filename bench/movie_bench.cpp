// The movie windows' frame step on a 320 x 240 movie: reading the next frame
// and converting it to 5-6-5 pixels, and the conversion alone, for palette,
// MPEG-4 and YUV frames, beside a memcpy of the converted frame.
#include "bench/copy_baseline.h"
#include "host/movie.h"
#include "tools/forge/writers/movie_writer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times playback through a Player, which opens one of three generated movies and has its frames
// converted into a picture buffer it owns. The first Player made causes all three files to be
// written, before its timed loop starts. One benchmark steps and converts, reopening the movie
// when it runs out; another converts without stepping. These and the plain copy count the same
// bytes per frame, so their rates compare directly.
constexpr u32 kW = 320, kH = 240;
constexpr int kFrames = 40;

// A moving disc over colour bands, so that every frame changes.
std::vector<forge::Picture> pictures()
{
    std::vector<forge::Picture> frames;
    forge::Picture disc = forge::discPicture(64, forge::opaque(240, 200, 48));
    for (int i = 0; i < kFrames; ++i) {
        forge::Picture p(kW, kH);
        // Integer division makes bands of 20 rows: y = 47 gives 40, so red is 40 and blue 215.
        for (u32 y = 0; y < kH; ++y)
            for (u32 x = 0; x < kW; ++x)
                p.at(x, y) = forge::opaque(static_cast<u8>(y / 20 * 20), 64, static_cast<u8>(255 - y / 20 * 20));
        forge::drawPicture(p, disc, i * 6, 80);
        frames.push_back(std::move(p));
    }
    return frames;
}

// The three movies, written once for the run into a folder removed at its end.
struct MovieFolder {
    // The process id keeps runs at the same time out of each other's folder.
    std::string path = "/tmp/mw-bench-movies-" + std::to_string(getpid());
    MovieFolder()
    {
        std::filesystem::create_directories(path);
        std::vector<forge::Picture> frames = pictures();
        forge::writeMovie(path + "/palette.smk", forge::paletteMovie(), frames);
        forge::writeMovie(path + "/mpeg4.smk", forge::compressedMovie(), frames);
        forge::writeMovie(path + "/yuv.smk", forge::rawMovie("yuv420p"), frames);
    }
    ~MovieFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The kind indexes the names unchecked, so it must be 0 to 2, as in the registered arguments.
std::string movie(int kind)
{
    static const MovieFolder folder;
    static const char* names[] = {"/palette.smk", "/mpeg4.smk", "/yuv.smk"};
    return folder.path + names[kind];
}

struct Player {
    std::vector<u16> picture = std::vector<u16>(kW * kH);
    host::Movie* handle = nullptr;
    explicit Player(int kind) : path(movie(kind)) { reopen(); }
    ~Player() { host::movieClose(handle); }
    // Starts the movie over on a new handle, which needs its destination set again. The
    // constructor calls this with a null handle, after path is initialised. The row pitch is in
    // bytes: 320 pixels of 2 bytes make 640.
    void reopen()
    {
        host::movieClose(handle);
        handle = host::movieOpen(path.c_str(), 0, 0);
        if (handle)
            host::movieSetDestination(handle, 0, 0, kW * 2, kH, picture.data(), host::kMovieBlit565);
    }
    std::string path;
};

void frames(benchmark::State& state)
{
    // One iteration counts as 320 * 240 * 2 = 153,600 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 2);
}

void copyFrame(benchmark::State& state)
{
    CopyBytesBaseline(state, size_t{kW} * kH * 2);
}

void nextFrame(benchmark::State& state)
{
    Player player(static_cast<int>(state.range(0)));
    if (!player.handle) {
        state.SkipWithError("the movie does not open");
        return;
    }
    for (auto _ : state) {
        // With 40 frames this reopens once currentFrame reaches 39, untimed so that opening the
        // file does not count as a frame step.
        if (player.handle->currentFrame + 1 >= player.handle->frameCount) {
            state.PauseTiming();
            player.reopen();
            state.ResumeTiming();
        }
        host::movieNextFrame(player.handle);
        host::movieDecodeFrame(player.handle);
        benchmark::DoNotOptimize(player.picture.data());
    }
    frames(state);
}

void convertFrame(benchmark::State& state)
{
    Player player(static_cast<int>(state.range(0)));
    if (!player.handle) {
        state.SkipWithError("the movie does not open");
        return;
    }
    for (auto _ : state) {
        // Without movieNextFrame the same frame is converted each time, leaving out the reading.
        host::movieDecodeFrame(player.handle);
        benchmark::DoNotOptimize(player.picture.data());
    }
    frames(state);
}

}  // namespace

BENCHMARK(copyFrame)->Name("Movie/CopyFrame (baseline)");
// 0 palette frames (ZMBV), 1 MPEG-4, 2 raw YUV 4:2:0.
BENCHMARK(nextFrame)->Name("Movie/NextFrame")->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(convertFrame)->Name("Movie/ConvertFrame")->Arg(0)->Arg(1)->Arg(2);
