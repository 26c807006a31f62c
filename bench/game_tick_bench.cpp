// One game tick over a full object table on the sample level: 510 objects
// that fall under gravity, probe the playfield's tiles on both sides of
// their feet, push out of one another, queue their sprites and jump again
// once they stand; beside the same work called for each object in a plain
// loop, without the tick around it.
#include "bench/bench_pool.h"
#include "engine/base_object.h"
#include "engine/game_hooks.h"
#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/sprite_queue.h"
#include "engine/tile_set.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_object.h"
#include "gameplay/game_state.h"
#include "gameplay/object_table.h"
#include "platform/file.h"
#include "tools/forge/writers/sample_files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <new>
#include <unistd.h>

namespace {

constexpr i32 kPixel = 0x10000;

std::string folder;

i32 findInFolder(const char* name, std::string& path)
{
    path = folder + "/" + name;
    return fileExists(path.c_str()) ? 1 : 0;
}

// The fall step of the game's boxes, and a jump once the object stands.
void fallAndJump(i32 slot)
{
    GameObject* object = ObjectAt(slot);
    const i32 before = object->m_y;
    ObjectFallTick(slot);
    if (object->m_y == before || object->m_state == 16) {
        object->m_state = 0;
        object->m_speedY = -(4 + slot % 4) * kPixel;
    }
}

GameObject* buildPlain(i32, void* storage)
{
    return new (storage) GameObject;
}

void fillTable()
{
    static bool done = false;
    static BaseObject base{};
    if (done)
        return;
    done = true;
    startBenchPool();
    folder = (std::filesystem::temp_directory_path() / ("mw-tick-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(folder);
    forge::writeSampleFiles(folder);
    FindDataFileHook = findInFolder;
    std::freopen("/dev/null", "w", stderr);  // the loaders' log lines
    if (LoadLevel((folder + "/Sample").c_str()) != 0 || LoadTileSet("Sample") != 0)
        std::abort();
    std::filesystem::remove_all(folder);
    ConstructGameObjectHook = buildPlain;
    AINameTable = {};
    AINameTable.Add("AIFallAndJump", fallAndJump);
    base.aiCode = 1;
    InitLevelObjects();
    for (i32 i = 1; i < kObjectCapacity; ++i)
        CreateObjectFromBase((16 + (i * 37) % 720) * kPixel, ((i * 13) % 300) * kPixel, &base, 0);
}

void BM_GameTickFullTable(benchmark::State& state)
{
    fillTable();
    CatchUpTick = 0;
    for (auto _ : state) {
        GameTick();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_GameTickFullTable);

void BM_ObjectStepsInAPlainLoop(benchmark::State& state)
{
    fillTable();
    for (auto _ : state) {
        ResetSpriteQueue();
        for (i32 slot = 1; slot < kObjectCapacity; ++slot)
            if (ObjectAt(slot))
                fallAndJump(slot);
        benchmark::ClobberMemory();
    }
    state.SetLabel("baseline: the same steps without the tick");
}
BENCHMARK(BM_ObjectStepsInAPlainLoop);

}  // namespace
