// The shared object steps and the queries that need the player: vanish,
// expire, nearness, the trigger sound, the preloading of named base objects,
// and the player's spawn window and character.
#include "engine/level_data.h"
#include "gameplay/collision.h"
#include "gameplay/event_map.h"
#include "gameplay/event_spawner.h"
#include "gameplay/player.h"
#include "gameplay/tests/object_table_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace object_testing {
namespace {

// The findDataFile hook below is a lambda without captures, so it leaves the names it is asked for
// in this global.
std::vector<std::string> Looked;

// Adds a fresh player to the object table fixture. LocalPlayer is a global that outlives a test,
// so it is rebuilt in place on both sides of each one; a test then sets only the fields it needs.
class ObjectStepsTest : public ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        std::destroy_at(&LocalPlayer);
        std::construct_at(&LocalPlayer);
        InitLevelObjects();
    }

    void TearDown() override
    {
        // The player is renewed before the base class shuts the memory pool, so he carries no link
        // to this test's objects or base object into the next test.
        std::destroy_at(&LocalPlayer);
        std::construct_at(&LocalPlayer);
        ObjectTableTest::TearDown();
    }

    // Cells lie row by row: in the 20 tile wide level, column 2 of row 3 is cell 3 * 20 + 2 = 62.
    EventCell& cellAt(u32 column, u32 row) { return cells[size_t{row} * EventMapWidth + column]; }
};

TEST_F(ObjectStepsTest, AnObjectWithoutAVanishAnimationGoesForGood)
{
    EventCell& cell = cellAt(2, 3);
    cell.base = &base;
    cell.value = 0;
    // The multiplication binds before the shift, so this is pixel 64, 96 in 16.16 fixed point, the
    // corner of the tile whose cell was filled above.
    const i32 slot = CreateObjectFromBase(2 * 32 << 16, 3 * 32 << 16, &base, kCreatedFromEventMap);
    ASSERT_GT(slot, 0);
    ObjectVanishTick(slot);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
    // A freed slot keeps its other fields, so the class that the tick gave the object can still be
    // read.
    EXPECT_EQ(ObjectAt(slot)->m_collisionClass, 3);
    EXPECT_TRUE(cell.value & kEventSpawned);  // it never spawns again
}

TEST_F(ObjectStepsTest, ShortLivedObjectsExpireOrWearDownUnderAttack)
{
    // A collision class ends it at once.
    i32 slot = create(50, 50);
    ObjectAt(slot)->m_collisionClass = 6;
    ObjectExpireTick(slot);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);

    // Property 5 of the base object turns it into a vanishing object.
    setProperties(base.properties, {forge::valueProperty(5, 1)});
    slot = create(50, 50);
    ObjectExpireTick(slot);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, ObjectVanishTick);
    RemoveObject(slot);
    // The property has to go before the next create, or that object would turn into a vanishing
    // one instead of wearing down.
    setProperties(base.properties, {});

    // Each tick without a running attack takes the attack power off its health.
    LocalPlayer.m_attackPower = 20;
    slot = create(50, 50);
    // With power 20 the health goes from 25 to 5, stays at 5 while the attack runs, then stops at
    // 0 instead of -15, and the object goes.
    ObjectAt(slot)->m_health = 25;
    ObjectExpireTick(slot);
    EXPECT_EQ(ObjectAt(slot)->m_health, 5);
    EXPECT_EQ(ObjectAt(slot)->m_state, 16);
    LocalPlayer.m_attackTicks = 5;  // while an attack runs it waits
    ObjectExpireTick(slot);
    EXPECT_EQ(ObjectAt(slot)->m_health, 5);
    LocalPlayer.m_attackTicks = 0;
    ObjectExpireTick(slot);
    EXPECT_EQ(ObjectAt(slot)->m_health, 0);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
}

TEST_F(ObjectStepsTest, NearnessToThePlayerAndTheCamera)
{
    const i32 slot = create(100, 100);
    LocalPlayer.m_x = 100 << 16;
    LocalPlayer.m_y = 100 << 16;
    // Both stand on the same spot, yet a presence of 0 keeps the player out, and the last distance
    // is left at the limit that was passed in.
    EXPECT_EQ(IsNearPlayer(slot, 10), -1);  // the player takes no part
    EXPECT_EQ(LastNearDistance, 10);
    LocalPlayer.m_presence = 2;
    LocalPlayer.m_x = 103 << 16;
    LocalPlayer.m_y = 104 << 16;
    // The limit is a squared distance in pixels: 3 * 3 + 4 * 4 = 25 is below 26 but not below 25.
    // The answer is the player's index, 0, or -1 for nobody near.
    EXPECT_EQ(IsNearPlayer(slot, 26), 0);
    EXPECT_EQ(LastNearDistance, 25);
    EXPECT_EQ(IsNearPlayer(slot, 25), -1);
    EXPECT_EQ(LastNearDistance, 25);

    // Offsets in pixels from the player. The edges at 960 across and 800 down still count as near;
    // one pixel more does not.
    const struct {
        i32 dx, dy, near;
    } cases[] = {{960, 800, 1}, {-960, -800, 1}, {961, 0, 0}, {0, -801, 0}};
    EXPECT_EQ(IsNearCamera(LocalPlayer.m_x, LocalPlayer.m_y), 0);  // no player number
    LocalPlayer.m_playerNumber = 1;
    for (const auto& c : cases)
        EXPECT_EQ(IsNearCamera(LocalPlayer.m_x + (c.dx << 16), LocalPlayer.m_y + (c.dy << 16)), c.near) << c.dx << "," << c.dy;
}

TEST_F(ObjectStepsTest, DetachingClearsThePlayersLinksToTheObject)
{
    const i32 slot = create(10, 10);
    ObjectAt(slot)->m_speedX = 5;
    LocalPlayer.m_presence = 2;
    LocalPlayer.m_linkedObject = slot;
    LocalPlayer.m_linkKind = 2;
    LocalPlayer.m_carryDx = 3;
    // Releasing another slot must leave the link as it is.
    ReleaseStandOnObject(slot + 1);
    EXPECT_EQ(LocalPlayer.m_linkedObject, slot);
    ReleaseStandOnObject(slot);
    // The three fields joined by OR give 0 only if each of them is 0.
    EXPECT_EQ(LocalPlayer.m_linkedObject | LocalPlayer.m_linkKind | LocalPlayer.m_carryDx, 0);
    LocalPlayer.m_carrying = slot;
    DetachObjectFromPlayer(slot);
    EXPECT_EQ(LocalPlayer.m_carrying, 0);
    EXPECT_EQ(ObjectAt(slot)->m_speedX, 0);
}

TEST_F(ObjectStepsTest, TriggerSoundsOutsideTheLevelsSoundsPlayNothing)
{
    EventCell& cell = cellAt(1, 1);
    cell.base = &base;
    PlayTriggerSound(&cell, &LocalPlayer);
    EXPECT_EQ(LocalPlayer.m_triggerSoundTicks, 0);  // no sound property
    // Sound numbers from small to far out of range, 0xffffffe0 being -32 when read as signed. The
    // wait of 70 ticks starts for each of them; the counter is zeroed first, so the 70 must come
    // from this call.
    for (u32 sound : {3u, 15u, 16u, 0xffffffe0u, 0x7fffffffu}) {
        LocalPlayer.m_triggerSoundTicks = 0;
        setProperties(cell.properties, {forge::valueProperty(185, sound)});
        PlayTriggerSound(&cell, &LocalPlayer);
        EXPECT_EQ(LocalPlayer.m_triggerSoundTicks, 70) << sound;
    }
    cell.properties = {};
}

TEST_F(ObjectStepsTest, PreloadingLooksUpTheNamedBaseObjectFiles)
{
    Looked.clear();
    testing_support::ScopedOverride keep(loaderHooks);
    loaderHooks.findDataFile = [](const char* name, std::string& path) {
        Looked.push_back(name);
        path = name;
        return 0;
    };
    // The added 1 keeps the closing zero byte in the property's blob.
    auto text = [](const char* name) { return forge::Bytes(name, name + std::strlen(name) + 1); };
    BaseObject box{};
    box.aiCode = 24;
    setProperties(box.properties, {forge::blobProperty(29, text("Crates\\Shard"))});
    BaseObject debris{};
    debris.aiCode = 12;
    setProperties(debris.properties, {forge::blobProperty(80, text("..\\..\\Escape\\Obj"))});
    cellAt(1, 1).base = &box;
    cellAt(2, 1).base = &debris;
    cellAt(3, 1).base = &box;
    setProperties(cellAt(3, 1).properties, {forge::blobProperty(29, text("NoBackslash"))});
    PreloadObjectResources();
    // The part before the backslash names the file, so "Crates\Shard" asks for Crates.bres. The
    // path that climbs with ".." and the name without a backslash add no lookup.
    EXPECT_EQ(Looked, (std::vector<std::string>{"Shards.bres", "Projectiles.bres", "Crates.bres"}));
    cellAt(3, 1).properties = {};
}

TEST_F(ObjectStepsTest, SpawningAroundThePlayerStartsHisWindow)
{
    LocalPlayer.m_x = (5 * 32 + 7) << 16;
    // Three pixels above the level must give row 0; shifting the coordinate down to tiles would
    // round it to -1.
    LocalPlayer.m_y = -(3 << 16);
    LocalPlayer.m_levelPlayed[0] = 0;
    SpawnAroundPlayer();
    EXPECT_EQ(LocalPlayer.m_spawnTileX, 5);
    EXPECT_EQ(LocalPlayer.m_spawnTileY, 0);
    // A level in no world has no counters to start.
    EXPECT_EQ(LocalPlayer.m_levelIndex, -1);
    EXPECT_EQ(LocalPlayer.m_levelPlayed[0], 0);

    // Two tiles to the right: pixel 167 + 64 = 231, and 231 / 32 gives column 7.
    LocalPlayer.m_x += 2 * 32 << 16;
    UpdateSpawnWindow(0);
    EXPECT_EQ(LocalPlayer.m_spawnTileX, 7);

    // A start tag that names no character gives no base object.
    SetPlayerCharacter(0, 999);
    // The number is stored even though nothing was found for it, so m_character alone does not
    // tell that there is a base object.
    EXPECT_EQ(LocalPlayer.m_character, 999);
    EXPECT_EQ(LocalPlayer.m_baseObject, nullptr);
    EXPECT_EQ(LocalPlayer.m_standAnim, 26);
}

}  // namespace
}  // namespace object_testing
