// The anvil's end: it bursts its frame into particles on every tick while
// its vanishing animation plays, beside a single burst of the same frame.
#include "bench/bench_pool.h"
#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/loader_hooks.h"
#include "engine/particles.h"
#include "gameplay/object_table.h"
#include "objects/debris.h"
#include "tools/forge/writers/base_object_writer.h"
#include "tools/forge/writers/library_writer.h"
#include "tools/forge/writers/rle_encoder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string Folder;

i32 findInFolder(const char* name, std::string& path)
{
    path = Folder + "/" + name;
    return 1;
}

// A level with the anvil's base object: a 16 x 12 frame and a vanishing
// animation of eight frames.
BaseObject* anvilBase()
{
    static BaseObject* base = nullptr;
    if (base)
        return base;
    startBenchPool();
    // The benchmark's own folder for the two files, kept for the run.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "mw-anvil-bench";
    std::filesystem::create_directories(dir);
    Folder = dir.string();
    forge::Library library;
    library.images = {forge::solidSprite(16, 12, 3)};
    forge::LibraryFrame frame;
    library.animations = {{"Anvil", 0, 0, {frame}}, {"Vanish", 0, 0, std::vector<forge::LibraryFrame>(8, frame)}};
    forge::saveFile(dir / "Tools.res", forge::writeLibrary(library));
    forge::saveFile(dir / "Tools.bres", forge::writeBaseObjects({{"Anvil", 7, "AIAnvil", {},
                                                                  {{1, "Tools\\Anvil"}, {5, "Tools\\Vanish"}}}}));
    loaderHooks.findDataFile = findInFolder;
    static std::vector<EventCell> cells(20 * 10);
    static std::vector<EventCell*> rows;
    for (u32 row = 0; row < 10; ++row)
        rows.push_back(&cells[row * 20]);
    LayerWidth[3] = 20;
    LayerHeight[3] = 10;
    EventMap = rows.data();
    EventMapWidth = 20;
    EventMapHeight = 10;
    InitLevelObjects();
    base = FindBaseObject("Tools\\Anvil");
    return base;
}

i32 makeAnvil()
{
    const i32 slot = CreateObjectFromBase(300 << 16, 200 << 16, anvilBase(), 0);
    ObjectAt(slot)->m_state = 10;
    return slot;
}

void BM_AnvilOneBurst(benchmark::State& state)
{
    const i32 slot = makeAnvil();
    for (auto _ : state) {
        ParticlePixelExplosion(slot, 2);
        ClearParticles();
    }
    DeleteGameObject(slot);
}
BENCHMARK(BM_AnvilOneBurst)->Name("Anvil/One burst of its frame (baseline)");

void BM_AnvilVanishing(benchmark::State& state)
{
    anvilBase();
    for (auto _ : state) {
        const i32 slot = makeAnvil();
        while (ObjectAt(slot)->m_aiFunction)
            ObjectAt(slot)->m_aiFunction(slot);
        ClearParticles();
    }
}
BENCHMARK(BM_AnvilVanishing)->Name("Anvil/Vanishing, a burst every tick");

}  // namespace
