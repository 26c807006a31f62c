// One game tick over a full object table on the sample level: 511 objects
// that fall under gravity, probe the playfield's tiles on both sides of
// their feet, keep out of one another, queue their sprites and jump again
// once they stand; beside the same steps called for each object in a plain
// loop, without the tick around it, and searching for other boxes through
// the same grid that the tick's object loop files them in. The plain
// objects have no frame and are no boxes to the collision; the boxes have
// the sample crate's frames and block one another. A table full of crabs
// (the game's own, with the crate's frames), each of which looks for what it
// touches at every step, is timed right after the tick of the plain objects,
// its baseline.
#include "bench/beside_baseline.h"
#include "bench/bench_pool.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/sprite_queue.h"
#include "gameplay/collision.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/tests/full_table_scene.h"
#include "objects/rat.h"
#include "tools/forge/writers/sample_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

using full_table_scene::Kind;

GameObject* buildCrab(i32, void* storage)
{
    return new (storage) CRat;
}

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
    const bool filled = full_table_scene::fill(folder, kind, {AIRat, buildCrab});
    std::filesystem::remove_all(folder);
    if (!filled)
        std::abort();
}

void runTick()
{
    GameTick();
    benchmark::ClobberMemory();
}

// The object loop's steps alone: each object's fall and jump, filed again
// in the boxes' grid after its step, as the loop files it.
void runStepsInAPlainLoop()
{
    ResetSpriteQueue();
    BeginBoxGrid();
    for (i32 slot = 1; slot < kObjectCapacity; ++slot)
        if (ObjectAt(slot)) {
            full_table_scene::fallAndJump(slot);
            RefileBox(slot);
        }
    EndBoxGrid();
    benchmark::ClobberMemory();
}

void tick(benchmark::State& state, Kind kind)
{
    useScene(kind);
    CatchUpTick = 0;
    for (auto _ : state)
        runTick();
}

void stepsInAPlainLoop(benchmark::State& state, Kind kind)
{
    useScene(kind);
    for (auto _ : state)
        runStepsInAPlainLoop();
    state.SetLabel("baseline: the same steps without the tick");
}

void tickBesidePlainLoop(benchmark::State& state, Kind kind)
{
    useScene(kind);
    CatchUpTick = 0;
    TimeBesideBaseline(state, runTick, runStepsInAPlainLoop);
    state.SetLabel("the two in turn: ratio = tick / the same steps in a plain loop");
}

void BM_GameTickFullTable(benchmark::State& state)
{
    tick(state, Kind::plain);
}
BENCHMARK(BM_GameTickFullTable);

// Read beside BM_GameTickFullTable of the same run.
void BM_GameTickFullTableOfCrabs(benchmark::State& state)
{
    tick(state, Kind::enemies);
}
BENCHMARK(BM_GameTickFullTableOfCrabs);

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

void BM_GameTickFullTableBesidePlainLoop(benchmark::State& state)
{
    tickBesidePlainLoop(state, Kind::plain);
}
BENCHMARK(BM_GameTickFullTableBesidePlainLoop);

void BM_GameTickFullTableOfBoxesBesidePlainLoop(benchmark::State& state)
{
    tickBesidePlainLoop(state, Kind::boxes);
}
BENCHMARK(BM_GameTickFullTableOfBoxesBesidePlainLoop);

}  // namespace
