// One game tick over a full object table (511 objects whose AI does a little
// work), beside the same AI called 511 times in a plain loop.
#include "bench/bench_pool.h"
#include "engine/base_object.h"
#include "engine/level_data.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"

#include <benchmark/benchmark.h>

#include <new>
#include <vector>

namespace {

u32 Work = 0;

void busyAI(i32 slot)
{
    Work += static_cast<u32>(slot) * 2654435761u;
}

GameObject* buildPlain(i32, void* storage)
{
    return new (storage) GameObject;
}

void fillTable()
{
    static bool done = false;
    static BaseObject base{};
    static std::vector<EventCell> cells;
    static std::vector<EventCell*> rows;
    if (done)
        return;
    done = true;
    startBenchPool();
    LayerWidth[3] = 200;
    LayerHeight[3] = 50;
    cells.assign(200 * 50, EventCell{});
    for (u32 row = 0; row < 50; ++row)
        rows.push_back(&cells[row * 200]);
    EventMap = rows.data();
    EventMapWidth = 200;
    EventMapHeight = 50;
    ConstructGameObjectHook = buildPlain;
    AINameTable = {};
    AINameTable.Add("AIBusy", busyAI);
    base.aiCode = 1;
    InitLevelObjects();
    for (i32 i = 1; i < kObjectCapacity; ++i)
        CreateObjectFromBase((i * 12) << 16, ((i % 40) * 32) << 16, &base, 0);
}

void BM_GameTickFullTable(benchmark::State& state)
{
    fillTable();
    CatchUpTick = 0;
    for (auto _ : state) {
        GameTick();
        benchmark::DoNotOptimize(Work);
    }
}
BENCHMARK(BM_GameTickFullTable);

void BM_BaselineAICalls(benchmark::State& state)
{
    for (auto _ : state) {
        for (i32 slot = 1; slot < kObjectCapacity; ++slot)
            busyAI(slot);
        benchmark::DoNotOptimize(Work);
    }
}
BENCHMARK(BM_BaselineAICalls);

}  // namespace
