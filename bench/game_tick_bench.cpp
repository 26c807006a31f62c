// One game tick over a full object table on the sample level: 510 objects
// that fall under gravity, probe the playfield's tiles on both sides of
// their feet, keep out of one another, queue their sprites and jump again
// once they stand; beside the same work called for each object in a plain
// loop, without the tick around it. The plain objects have no frame and are
// no boxes to the collision; the boxes have the sample crate's frames and
// block one another.
#include "bench/bench_pool.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/sprite_queue.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/tests/full_table_scene.h"
#include "tools/forge/writers/sample_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

using full_table_scene::Kind;

void useScene(Kind kind)
{
    static std::optional<Kind> current;
    if (current == kind)
        return;
    startBenchPool();
    if (current)
        UnloadLevel();
    current = kind;
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("mw-tick-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    forge::writeSampleFiles(folder);
    static bool quiet = false;
    if (!quiet) {
        quiet = true;
        std::freopen("/dev/null", "w", stderr);  // the loaders' log lines
    }
    const bool filled = full_table_scene::fill(folder, kind);
    std::filesystem::remove_all(folder);
    if (!filled)
        std::abort();
}

void tick(benchmark::State& state, Kind kind)
{
    useScene(kind);
    CatchUpTick = 0;
    for (auto _ : state) {
        GameTick();
        benchmark::ClobberMemory();
    }
}

void stepsInAPlainLoop(benchmark::State& state, Kind kind)
{
    useScene(kind);
    for (auto _ : state) {
        ResetSpriteQueue();
        for (i32 slot = 1; slot < kObjectCapacity; ++slot)
            if (ObjectAt(slot))
                full_table_scene::fallAndJump(slot);
        benchmark::ClobberMemory();
    }
    state.SetLabel("baseline: the same steps without the tick");
}

void BM_GameTickFullTable(benchmark::State& state)
{
    tick(state, Kind::plain);
}
BENCHMARK(BM_GameTickFullTable);

void BM_ObjectStepsInAPlainLoop(benchmark::State& state)
{
    stepsInAPlainLoop(state, Kind::plain);
}
BENCHMARK(BM_ObjectStepsInAPlainLoop);

void BM_GameTickFullTableOfBoxes(benchmark::State& state)
{
    tick(state, Kind::boxes);
}
BENCHMARK(BM_GameTickFullTableOfBoxes);

void BM_BoxStepsInAPlainLoop(benchmark::State& state)
{
    stepsInAPlainLoop(state, Kind::boxes);
}
BENCHMARK(BM_BoxStepsInAPlainLoop);

}  // namespace
