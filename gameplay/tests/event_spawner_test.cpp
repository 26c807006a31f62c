#include "gameplay/event_spawner.h"

#include "gameplay/event_map.h"
#include "gameplay/tests/object_table_fixture.h"
#include "platform/input.h"

#include <climits>
#include <iterator>
#include <set>
#include <utility>

namespace object_testing {
namespace {

constexpr i32 kOne = 65536;

i32 tilePosition(i32 tile)
{
    return tile * 32 * kOne;
}

class SpawnerTest : public ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        base.kind = 100;
    }

    // Puts an event at every sixteenth tile of the map.
    void fillMap(u32 columns, u32 rows)
    {
        makeLevel(columns, rows);
        for (u32 row = 0; row < rows; ++row)
            for (u32 column = 0; column < columns; ++column)
                if (isEvent(static_cast<i32>(column), static_cast<i32>(row)))
                    cells[row * columns + column] = {0, &base, {}};
        InitLevelObjects();
    }

    static bool isEvent(i32 column, i32 row) { return (column + row) % 16 == 0; }

    // The events of a rectangle of tiles.
    static std::set<std::pair<i32, i32>> eventsIn(i32 left, i32 right, i32 top, i32 bottom)
    {
        std::set<std::pair<i32, i32>> tiles;
        for (i32 row = top; row <= bottom; ++row)
            for (i32 column = left; column <= right; ++column)
                if (isEvent(column, row))
                    tiles.insert({column, row});
        return tiles;
    }

    // The tiles of the objects created since the last call; the objects go,
    // and their cells keep the spawned bit.
    std::set<std::pair<i32, i32>> harvest()
    {
        std::set<std::pair<i32, i32>> tiles;
        for (i32 slot = 1; slot < HighestObject; ++slot)
            if (ObjectAt(slot)->m_aiFunction) {
                tiles.insert({(ObjectAt(slot)->m_x >> 16) / 32, (ObjectAt(slot)->m_y >> 16) / 32});
                DeleteGameObject(slot);
            }
        return tiles;
    }
};

TEST_F(SpawnerTest, OneEventSpawnsOnceWhenItIsDue)
{
    makeLevel(6, 4);
    BaseObject scenery = base, noAi = base;
    scenery.kind = 98;
    noAi.aiCode = 0;
    setProperties(base.properties, {forge::valueProperty(238, 0x102)});
    cells[1 * 6 + 1] = {(7u << 5) | (9u << 10) | 0x04, &base, {}};
    cells[1 * 6 + 2] = {0, &scenery, {}};
    cells[1 * 6 + 3] = {0, &noAi, {}};
    cells[1 * 6 + 5] = {0, &base, {}};  // last column: never looked up
    cells[3 * 6 + 0] = {0, &base, {}};  // last row
    InitLevelObjects();
    for (i32 column = -1; column <= 6; ++column)
        for (i32 row = -1; row <= 4; ++row)
            SpawnEventObject(column, row);
    EXPECT_EQ(HighestObject, 2);
    const GameObject& object = *ObjectAt(1);
    EXPECT_EQ(object.m_x, (32 + 7) * kOne);
    EXPECT_EQ(object.m_y, (32 + 9) * kOne);
    EXPECT_EQ(object.m_createFlags, kCreatedFromEventMap);
    EXPECT_EQ(object.m_updatePass, 2);
    EXPECT_EQ(object.m_lightFlag, 1);
    EXPECT_TRUE(cells[1 * 6 + 1].value & kEventSpawned);
    SpawnEventObject(1, 1);
    EXPECT_EQ(HighestObject, 2);

    BaseObject kind99 = base;
    kind99.kind = 99;
    kind99.properties = {};
    cells[0] = {0, &kind99, {}};
    SpawnEventObject(0, 0);
    EXPECT_EQ(ObjectAt(2)->m_updatePass, 1);
}

TEST_F(SpawnerTest, TheWindowFollowsThePlayerATileAtATime)
{
    fillMap(200, 50);
    SpawnWindow window;
    SpawnAroundPosition(tilePosition(30), tilePosition(25), window);
    EXPECT_EQ(window.tileX, 30);
    EXPECT_EQ(window.tileY, 25);
    EXPECT_EQ(harvest(), eventsIn(10, 50, 5, 45));

    // One tile right brings in column 51; one tile down, row 46 of the moved window.
    UpdateSpawnWindow(tilePosition(31), tilePosition(25), window);
    EXPECT_EQ(harvest(), eventsIn(51, 51, 5, 45));
    UpdateSpawnWindow(tilePosition(31) + 31 * kOne, tilePosition(26), window);
    EXPECT_EQ(harvest(), eventsIn(11, 51, 46, 46));
    UpdateSpawnWindow(tilePosition(31), tilePosition(26), window);
    EXPECT_TRUE(harvest().empty());

    // A teleport 100 tiles right spawns every column on the way in one call.
    UpdateSpawnWindow(tilePosition(131), tilePosition(26), window);
    EXPECT_EQ(window.tileX, 131);
    EXPECT_EQ(harvest(), eventsIn(52, 151, 6, 46));
    // Spawned cells do not come back when the window returns.
    UpdateSpawnWindow(tilePosition(31), tilePosition(26), window);
    EXPECT_TRUE(harvest().empty());
}

// A stored window (a save game's) may lie anywhere: from past the map's far
// corners it spawns what one from just beyond the map's reach does (the
// map's last row is never looked up), and arrives at once.
TEST_F(SpawnerTest, AWindowStoredFarOffWalksInFromTheMapsReach)
{
    const SpawnWindow stored[] = {{INT_MIN, INT_MAX}, {INT_MAX, INT_MIN}, {-21, 70}, {220, -21}};
    const std::set<std::pair<i32, i32>> expected[] = {
        eventsIn(10, 50, 5, 48), eventsIn(10, 50, 0, 45), eventsIn(10, 50, 5, 48), eventsIn(10, 50, 0, 45)};
    for (size_t i = 0; i < std::size(stored); ++i) {
        fillMap(200, 50);
        SpawnWindow window = stored[i];
        UpdateSpawnWindow(tilePosition(30), tilePosition(25), window);
        EXPECT_EQ(window.tileX, 30) << i;
        EXPECT_EQ(window.tileY, 25) << i;
        EXPECT_EQ(harvest(), expected[i]) << i;
    }
}

TEST_F(SpawnerTest, StartTagsInRowMajorOrder)
{
    makeLevel(5, 5);
    BaseObject lummo = base, pim = base;
    lummo.kind = 201;
    pim.kind = 202;
    cells[3 * 5 + 0] = {0, &lummo, {}};
    cells[1 * 5 + 3] = {0, &pim, {}};
    PlayerStart start = FindPlayerStart(0);
    EXPECT_EQ(start.tag, 202u);
    EXPECT_EQ(start.base, &pim);
    EXPECT_EQ(start.x, tilePosition(3));
    EXPECT_EQ(start.y, tilePosition(1));
    EXPECT_EQ(FindPlayerStart(3).tag, 201u);

    makeLevel(5, 5);
    start = FindPlayerStart(0);
    EXPECT_EQ(start.tag, 0u);
    EXPECT_EQ(start.x, 160 * kOne);
    EXPECT_EQ(start.y, -32 * kOne);
}

TEST_F(SpawnerTest, NumberedStartsTakeTheLastRowAndColumnToo)
{
    makeLevel(4, 3);
    cells[2 * 4 + 3].value = 30;
    rndSeed(1);
    const PlayerStart start = PickStartPosition(-5);
    EXPECT_GE(start.x, tilePosition(3));
    EXPECT_LT(start.x, tilePosition(3) + kOne / 2);
    EXPECT_GE(start.y, tilePosition(2));
    EXPECT_LT(start.y, tilePosition(2) + kOne / 2);
}

}  // namespace
}  // namespace object_testing
