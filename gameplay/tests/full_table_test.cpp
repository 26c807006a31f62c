// The full object table of the object-loop benchmark, run for 500 ticks:
// every object ends where the recorded run left it, so that a faster
// collision finds the same contacts in the same order as the plain scan.
#include "gameplay/tests/full_table_scene.h"

#include "engine/level_data.h"
#include "engine/level_file.h"
#include "engine/loader_hooks.h"
#include "engine/particles.h"
#include "engine/sprite_queue.h"
#include "gameplay/game_loop.h"
#include "gameplay/game_state.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/tests/gameplay_testing.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "tools/forge/writers/sample_files.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

void startTestPool();

namespace {

struct Position {
    i32 slot, x, y;
};

struct RecordedRun {
    full_table_scene::Kind kind;
    const char* name;
    u64 hash;                   // of every slot's position, fall speed and state
    std::vector<Position> some;  // a few of the positions, to show how far off a run is
};

void PrintTo(const RecordedRun& run, std::ostream* out)
{
    *out << run.name;
}

// FNV-1a over the words.
u64 hashTable()
{
    u64 hash = 14695981039346656037ull;
    const auto add = [&hash](i32 word) {
        for (int i = 0; i < 4; ++i) {
            hash ^= static_cast<u8>(static_cast<u32>(word) >> (8 * i));
            hash *= 1099511628211ull;
        }
    };
    for (i32 slot = 1; slot < kObjectCapacity; ++slot) {
        const GameObject* object = ObjectAt(slot);
        add(object->m_x);
        add(object->m_y);
        add(object->m_speedY);
        add(object->m_state);
    }
    return hash;
}

class FullTableRun : public ::testing::TestWithParam<RecordedRun> {
protected:
    // The run starts from the game's first state, whatever the tests before
    // left: no player in play (so no contact step) and no particles.
    void SetUp() override
    {
        startTestPool();
        gameplay_testing::resetGameState();
        std::destroy_at(&LocalPlayer);
        std::construct_at(&LocalPlayer);
        LevelExitCounter = 0;
        NetGameMode = 0;
        ClearParticles();
    }

    void TearDown() override
    {
        UnloadLevel();
        AINameTable = {};
        ClearParticles();
        CatchUpTick = 0;
        GameTicks = 0;
        winSetClockSource(nullptr, 0);
        // A run that stopped before it loaded its level leaves the table of
        // an earlier test in the pool: nothing may point into it afterwards.
        ObjectTableLoaderHooks().releaseObjectTable();
        memShutdown();
    }

    testing_support::ScopedOverride<LoaderHooks, ObjectServices> keep{loaderHooks, objectServices};
    testing_support::TempDir folder;
};

TEST_P(FullTableRun, ObjectsEndWhereTheRecordedRunLeftThem)
{
    const RecordedRun& run = GetParam();
    forge::writeSampleFiles(folder.path());
    ASSERT_TRUE(full_table_scene::fill(folder.path().string(), run.kind));
    CatchUpTick = 0;
    // Each tick draws its random numbers from the tick's own seed, as in
    // play, and the animated tiles follow a clock that ticks with the game.
    GameTicks = 0;
    winSetClockSource([]() -> u64 { return GameTicks; }, 70);
    for (int tick = 0; tick < 500; ++tick) {
        rndSeed(++GameTicks);
        GameTick();
    }
    for (const Position& expected : run.some) {
        const GameObject* object = ObjectAt(expected.slot);
        EXPECT_EQ(object->m_x, expected.x) << "slot " << expected.slot;
        EXPECT_EQ(object->m_y, expected.y) << "slot " << expected.slot;
    }
    EXPECT_EQ(hashTable(), run.hash);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FullTableRun,
                         ::testing::Values(RecordedRun{full_table_scene::Kind::plain,
                                                       "plain",
                                                       0x61c806e7054e8759ull,
                                                       {{1, 3473408, 242900992},
                                                        {100, 7602176, 201318400},
                                                        {300, 20709376, 245628928},
                                                        {511, 13369344, 230465536}}},
                                           RecordedRun{full_table_scene::Kind::boxes,
                                                       "boxes",
                                                       0x7792706295895e3dull,
                                                       {{1, 1638400, -143736832},
                                                        {255, 12845056, -200761344},
                                                        {300, 1048576, 11862016},
                                                        {509, 23855104, 18677760}}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
