/*
 * Takes the object table through its life: level start, creation, ticks, queries, removal, reset
 * and release. InitLevelObjects comes before any creation, because it sets up the slots that the
 * objects are built in. Creation looks up the base object's AI code in the fixture's name table,
 * which knows only the recording tick, so UpdateObjects leaves its order of calls in Ticks, and
 * failures leave their text in messages. Slots count from 1, and 0 is the answer of a failed
 * creation.
 */
#include "gameplay/tests/object_table_fixture.h"

#include "tests/support/engine_pool.h"

// The fixture's SetUp calls this through the declaration in its header, so a program that uses the
// fixture must link one definition. The fixture's memShutdown ends the pool again.
void startTestPool()
{
    startEnginePool();
}

namespace object_testing {
namespace {

// One pixel in 16.16 fixed point.
constexpr i32 kOne = 65536;

TEST_F(ObjectTableTest, LevelStartGivesAnEmptyTableWithTheLevelBounds)
{
    InitLevelObjects();
    EXPECT_EQ(ObjectCapacity, 512);
    // The mark is one past the highest used slot, so 1 means that no slot is taken.
    EXPECT_EQ(HighestObject, 1);
    EXPECT_EQ(FreeSlotHint, 1);
    EXPECT_EQ(LevelLastColumn, 19);
    EXPECT_EQ(LevelBottomPixel, 319);
    // A tile is 32 pixels, hence the shift by 16 + 5 = 21. The edge is the last pixel inside the
    // level: 20 * 32 - 1 = 639.
    EXPECT_EQ(LevelRightEdge, (20 << 21) - kOne);
    EXPECT_EQ(LevelBottomEdge, (10 << 21) - kOne);
    for (i32 slot = 1; slot < ObjectCapacity; ++slot)
        ASSERT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
}

TEST_F(ObjectTableTest, CreationFillsTheHeadAndTakesTheLowestFreeSlot)
{
    InitLevelObjects();
    // The score keeps the low 16 bits, so 0x12345 is stored as 0x2345. The second object has the
    // same property, but its kind 7 gets a score of 0.
    setProperties(base.properties, {forge::valueProperty(112, 0x12345)});
    base.kind = 100;
    EXPECT_EQ(create(10, 20, 0x8), 1);
    base.kind = 7;
    EXPECT_EQ(create(30, 40), 2);
    EXPECT_EQ(HighestObject, 3);
    EXPECT_EQ(FreeSlotHint, 3);

    const GameObject& first = *ObjectAt(1);
    EXPECT_EQ(first.m_index, 1);
    EXPECT_EQ(first.m_aiFunction, &recordTick);
    EXPECT_EQ(first.m_x, 10 * kOne);
    EXPECT_EQ(first.m_spawnY, 20 * kOne);
    EXPECT_EQ(first.m_createFlags, 0x8u);
    EXPECT_EQ(first.m_updatePass, 1);
    EXPECT_EQ(first.m_collisionClass, 4);
    EXPECT_EQ(first.m_score, 0x2345);
    EXPECT_EQ(ObjectAt(2)->m_collisionClass, 0);
    EXPECT_EQ(ObjectAt(2)->m_score, 0);

    // A deleted slot is found again first; the highest mark stays.
    DeleteGameObject(1);
    EXPECT_EQ(FreeSlotHint, 1);
    EXPECT_EQ(create(0, 0), 1);
    EXPECT_EQ(HighestObject, 3);
}

TEST_F(ObjectTableTest, KindsGiveTheirCollisionClass)
{
    InitLevelObjects();
    const struct {
        u16 kind;
        u8 collisionClass;
    } cases[] = {{100, 4}, {500, 16}, {1500, 6}, {0, 0}, {25, 0}};
    for (const auto& c : cases) {
        // The class is worked out when the object is made, so one base object can serve all the
        // cases.
        base.kind = c.kind;
        const i32 slot = create(0, 0);
        EXPECT_EQ(ObjectAt(slot)->m_collisionClass, c.collisionClass) << "kind " << c.kind;
    }
}

TEST_F(ObjectTableTest, FailedCreationShowsWhy)
{
    InitLevelObjects();
    base.aiCode = 0;
    EXPECT_EQ(create(0, 0), 0);
    base.aiCode = 42;
    EXPECT_EQ(create(0, 0), 0);
    base.aiCode = 1;
    // Slots 1 to 511 can be filled, as slot 0 is not given out. The first success must be slot 1,
    // which shows that the two failures above used up nothing.
    for (i32 slot = 1; slot < 512; ++slot)
        ASSERT_EQ(create(0, 0), slot);
    EXPECT_EQ(create(0, 0), 0);
    EXPECT_EQ(messages, (std::vector<std::string>{"Failed to create game object Test_A: unknown AI code",
                                                  "Failed to create game object Test_A: unknown AI code",
                                                  "Failed to create game object Test_A: no empty slot"}));
}

TEST_F(ObjectTableTest, AClassThatIsNotBuiltYetCreatesNothing)
{
    objectServices.ConstructGameObject = [](i32, void*) -> GameObject* { return nullptr; };
    InitLevelObjects();
    EXPECT_EQ(create(0, 0), 0);
    // The mark must not move when no object was built, or the walks over the table would take in
    // an empty slot.
    EXPECT_EQ(HighestObject, 1);
}

TEST_F(ObjectTableTest, TheTickRunsPassOneThenPassTwoAndReachesObjectsCreatedOnTheWay)
{
    InitLevelObjects();
    for (int i = 0; i < 3; ++i)
        create(100, 100);
    ObjectAt(1)->m_updatePass = 2;
    // Slot 2 creates an object in slot 4 during pass 1: it runs in that pass.
    OnTick = [](i32 slot) {
        // The mark is 4 only while slots 1 to 3 are in use, so the object is made once and not at
        // each tick of slot 2. OnTick is a plain function pointer and can capture nothing, so the
        // base object is taken from slot 2.
        if (slot == 2 && HighestObject == 4)
            CreateObjectFromBase(100 * 65536, 100 * 65536, ObjectAt(2)->m_baseObject, 0);
    };
    UpdateObjects();
    // Slot 1 was moved to pass 2, so it runs last, after the new slot 4.
    EXPECT_EQ(Ticks, (std::vector<i32>{2, 3, 4, 1}));

    // Deleting the highest objects shortens the walk at the next tick.
    DeleteGameObject(4);
    DeleteGameObject(3);
    UpdateObjects();
    EXPECT_EQ(HighestObject, 3);
}

TEST_F(ObjectTableTest, ObjectsOutsideTheMarginAreMarked)
{
    InitLevelObjects();
    // The margin is 320 pixels at the sides and 200 above and below. On the right 639 + 320 = 959
    // is the first pixel outside, below it is 319 + 200 = 519, while -320 and -200 are still
    // inside. State 4 is the mark, and class 0x40 is exempt from it.
    const struct {
        i32 x, y;  // pixels
        u8 collisionClass;
        u8 state;
    } cases[] = {
        {-321, 0, 0, 4},   {-320, 0, 0, 0},   {-321, 0, 0x40, 0}, {0, -201, 0, 4},
        {0, -200, 0, 0},   {958, 0, 0, 0},    {959, 0, 0, 4},     {0, 518, 0, 0},
        {0, 519, 0, 4},
    };
    for (const auto& c : cases) {
        const i32 slot = create(c.x, c.y);
        ObjectAt(slot)->m_collisionClass = c.collisionClass;
        UpdateObjects();
        EXPECT_EQ(ObjectAt(slot)->m_state, c.state) << c.x << "," << c.y;
        DeleteGameObject(slot);
    }
}

TEST_F(ObjectTableTest, EventFiltersEmptyTheCellsThatDoNotTakePart)
{
    // The fixture does not save these two globals, so the test puts them back itself.
    const i32 savedFilter = EventFilterLevel;
    const i32 savedCount = PlayerCount;
    // A cell with filter bits 0 stays in every case; bits 1 stay at level 0 only, and bits 2 and 3
    // only in the last case, with level 2 and two players.
    const struct {
        i32 filterLevel, playerCount;
        bool kept[4];  // filter bits 0 to 3
    } cases[] = {
        {0, 1, {true, true, false, false}},
        {1, 1, {true, false, false, false}},
        {2, 2, {true, false, true, true}},
    };
    for (const auto& c : cases) {
        // InitLevelObjects empties cells for good, so each case needs a new map.
        makeLevel(4, 1);
        // The extra 0x20 makes each value nonzero, so a kept cell with bits 0 can be told from an
        // emptied one.
        for (u32 bits = 0; bits < 4; ++bits)
            cells[bits] = {bits | 0x20, &base, {}};
        EventFilterLevel = c.filterLevel;
        PlayerCount = c.playerCount;
        InitLevelObjects();
        for (u32 bits = 0; bits < 4; ++bits) {
            EXPECT_EQ(cells[bits].base != nullptr, c.kept[bits]) << "level " << c.filterLevel << " bits " << bits;
            EXPECT_EQ(cells[bits].value, c.kept[bits] ? (bits | 0x20) : 0u);
        }
    }
    EventFilterLevel = savedFilter;
    PlayerCount = savedCount;
}

TEST_F(ObjectTableTest, RemovedObjectsMaySpawnAgainAndResetClearsEverything)
{
    InitLevelObjects();
    // Row 2, column 3, the tile at which the object below is created.
    EventCell& cell = cells[2 * 20 + 3];
    cell = {0x10, &base, {}};
    const i32 slot = create(3 * 32, 2 * 32, kCreatedFromEventMap);
    EXPECT_EQ(ObjectAt(slot)->GetEventCell(), &cell);
    RemoveObject(slot);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
    // A removal clears the whole value, unlike ObjectVanishTick, which leaves the cell marked as
    // spawned.
    EXPECT_EQ(cell.value, 0u);

    // Only exactly the event-map flags name a cell.
    EXPECT_EQ(ObjectAt(create(3 * 32, 2 * 32, kCreatedFromEventMap | 1))->GetEventCell(), nullptr);

    // No live object names the cell now, so the 0 expected below must come from the reset itself.
    cell.value = 0x10;
    create(0, 0);
    NetIds[2] = 7;
    ResetLevelObjects();
    EXPECT_EQ(cell.value, 0u);
    EXPECT_EQ(NetIds[2], 0);
    for (i32 i = 1; i < HighestObject; ++i)
        EXPECT_EQ(ObjectAt(i)->m_aiFunction, nullptr);
    EXPECT_EQ(FreeSlotHint, 1);
}

TEST_F(ObjectTableTest, QueriesByDistanceAndTag)
{
    InitLevelObjects();
    const i32 a = create(10, 0);
    const i32 b = create(-10, 0);  // same distance from 0: the lower slot wins
    const i32 c = create(3, 4);
    ObjectAt(c)->m_aiFunction = nullptr;  // free: never found
    // The limit is a squared distance in pixels and must be greater than the object's own: 10 * 10
    // = 100 is found with 101 but not with 100. Slot c would be nearer, at 25, but it is free.
    EXPECT_EQ(FindNearestObject(0, 0, 101, recordTick), a);
    EXPECT_EQ(FindNearestObject(0, 0, 100, recordTick), -1);
    EXPECT_EQ(FindNearestObject(-9 * kOne, 0, 101, recordTick), b);
    // Slot c has a null function too, so a plain comparison would find it; asking for null must
    // match nothing.
    EXPECT_EQ(FindNearestObject(0, 0, 1000, nullptr), -1);

    // The tag is compared within its blob, case and length counting.
    InitLevelObjects();
    setProperties(base.properties, {forge::blobProperty(237, {'D', 'o', 'o', 'r', 0})});
    BaseObject other = base;
    // This blob has no closing zero, so the comparison must stop at the blob's size. The object
    // takes slot 1, and the search for "Door" has to pass over it to reach slot 2.
    setProperties(other.properties, {forge::blobProperty(237, {'D', 'o', 'o', 'r', 'X'})});
    CreateObjectFromBase(0, 0, &other, 0);
    const i32 door = create(0, 0);
    EXPECT_EQ(FindObjectByTag("Door"), door);
    EXPECT_EQ(FindObjectByTag("DoorX"), 1);
    EXPECT_EQ(FindObjectByTag("door"), -1);
    EXPECT_EQ(FindObjectByTag("Doo"), -1);
    EXPECT_EQ(FindObjectByTag("DoorXY"), -1);
}

TEST(RandomRange, StaysInTheRangeAndTakesEqualEnds)
{
    EXPECT_EQ(RandomRange(5, 5), 5);
    for (int i = 0; i < 200; ++i) {
        // The ends may come in either order, and the upper one is left out: 10 and 3 give 3 to 9.
        const i32 value = RandomRange(10, 3);
        ASSERT_GE(value, 3);
        ASSERT_LT(value, 10);
    }
}

TEST_F(ObjectTableTest, TheEngineHooksRemoveAndForgetTheTable)
{
    loaderHooks = ObjectTableLoaderHooks();
    InitLevelObjects();
    create(0, 0);
    loaderHooks.removeLevelObjects();
    EXPECT_EQ(ObjectAt(1)->m_aiFunction, nullptr);
    // The fixture's TearDown releases the table once more after this, so a second release must do
    // no harm.
    loaderHooks.releaseObjectTable();
    EXPECT_EQ(ObjectCapacity, 0);
    EXPECT_EQ(NetIds, nullptr);
    loaderHooks.removeLevelObjects();  // no table: nothing to do
}

}  // namespace
}  // namespace object_testing
