/*
 * Exercises the objects that break: boxes, ledges, scenery made of map tiles, and the shards they
 * throw. A test builds an object from a base held in memory, lets its first tick read the
 * properties, then forces a state or moves the player and ticks on to see what becomes of the
 * object, its slot and its tile. The fixture's slot names the object under test, so a test that
 * creates one by other means sets it before ticking. A goodie takes over the slot of what broke,
 * which is why some tests copy the slot first.
 */
#include "objects/tests/ride_fixture.h"

#include "engine/animated_tiles.h"
#include "engine/file_object.h"
#include "engine/level_data.h"
#include "engine/sprite_queue.h"
#include "gameplay/event_spawner.h"
#include "objects/box.h"
#include "objects/breakable_platform.h"
#include "objects/destructible_scenery.h"
#include "objects/floating_pickup.h"
#include "objects/shard.h"
#include "platform/log.h"

#include <string>
#include <vector>

namespace object_testing {
namespace {

// Property ids for number() and text(). The sense of kUnbreakable is easy to misread: a box
// without it does not break, and the value 0 is what makes it breakable.
enum : u16 {
    kUnbreakable = 28, kGoodie = 29, kShardMode = 32, kShard1 = 33, kShard2 = 34, kShard3 = 35, kShard4 = 36,
    kCrumbles = 60, kStepDelay = 61, kEnergy = 63, kSceneryDelay = 70,
};

// Holds the bases the tests build from and puts the animated tile globals back afterwards. Only
// entry 0 of AnimatedTiles is saved, so a test that writes another entry must extend the saving
// too.
class BreakableTest : public RideTest {
protected:
    void SetUp() override
    {
        RideTest::SetUp();
        // The offsets decide what a position means. A crate's is its bottom middle (at x 100 it
        // spans 84 to 116), a ledge's its top middle, and the scenery's its top left corner, which
        // lines up with a tile.
        crate.add(1, makeFrame(32, 32, {-16, -32}, {0, 0}));
        ledge.add(1, makeFrame(64, 16, {-32, 0}), 3, 0, 0);
        scenery.add(1, makeFrame(32, 32, {0, 0}));
        forge::saveFile(dir / "Loot.bres",
                        forge::writeBaseObjects({{"Heart", 100, "AIFloating", {}, {{1, "Anims\\Hold"}}},
                                                 {"Chip", 7, "AIShard", {}, {{1, "Anims\\Hold"}}}}));
        savedFirst = AnimatedTileFirst;
        savedCount = AnimatedTileCount;
        savedSequence = AnimatedTiles[0];
    }

    void TearDown() override
    {
        AnimatedTileFirst = savedFirst;
        AnimatedTileCount = savedCount;
        AnimatedTiles[0] = savedSequence;
        RideTest::TearDown();
    }

    // Places a box and gives it the one tick in which it reads its properties and comes to rest in
    // state 1.
    CBox& box(i32 x, i32 y, std::vector<forge::Property> properties)
    {
        CBox& b = place<CBox>(crate, x, y, std::move(properties));
        tick();
        return b;
    }

    MemoryBase crate{"Crate", 24};
    MemoryBase ledge{"Ledge", 13};
    MemoryBase scenery{"Wall", 11, 1501};
    u32 savedFirst = 0, savedCount = 0;
    AnimatedTileSequence savedSequence{};
};

// Once kShardMode is present, a shard name that is missing or empty takes the one before it, and
// the first falls back to "Shards\\Alien_A". So "A\\a", "", "C\\c" and nothing give A, A, C, C.
// Without kShardMode all four stay empty.
TEST_F(BreakableTest, ABoxBreaksOnlyWhenItsPropertySaysSoAndShardNamesDefaultDownTheList)
{
    struct Case {
        std::vector<forge::Property> properties;
        i32 breakable;
        std::vector<std::string> shards;
    };
    const Case cases[] = {
        {{}, 0, {"", "", "", ""}},
        {{number(kUnbreakable, 0)}, 1, {"", "", "", ""}},
        {{number(kShardMode, 0)}, 0, {"Shards\\Alien_A", "Shards\\Alien_A", "Shards\\Alien_A", "Shards\\Alien_A"}},
        {{number(kShardMode, 1), text(kShard1, "A\\a")}, 0, {"A\\a", "A\\a", "A\\a", "A\\a"}},
        {{number(kShardMode, 2), text(kShard1, "A\\a"), text(kShard2, ""), text(kShard3, "C\\c")},
         0,
         {"A\\a", "A\\a", "C\\c", "C\\c"}},
        {{number(kShardMode, 0), text(kShard4, "D\\d")},
         0,
         {"Shards\\Alien_A", "Shards\\Alien_A", "Shards\\Alien_A", "D\\d"}},
    };
    i32 column = 1;
    for (const Case& c : cases) {
        CBox& b = box(32 * column++ + 16, 100, c.properties);
        EXPECT_EQ(b.m_state, 1);
        EXPECT_EQ(b.m_breakable, c.breakable);
        std::vector<std::string> names;
        for (const auto& name : b.m_shardNames)
            names.emplace_back(name);
        EXPECT_EQ(names, c.shards);
    }
}

TEST_F(BreakableTest, SmashingAnUnbreakableBoxOnlyCalmsIt)
{
    CBox& b = box(100, 100, {});
    // State 14 is how a smash reaches the box; the test sets it directly instead of using a
    // player.
    b.m_state = 14;
    tick();
    EXPECT_EQ(b.m_state, 1);
    EXPECT_NE(ObjectAt(slot)->m_aiFunction, nullptr);
}

TEST_F(BreakableTest, ASmashedBoxThrowsShardsAndLeavesItsGoodie)
{
    CBox& b = box(100, 100, {number(kUnbreakable, 0), number(kShardMode, 0), text(kShard1, "Loot\\Chip"),
                             text(kGoodie, "Loot\\Heart")});
    // The goodie replaces the box in this same slot, so the slot and the position are copied now;
    // b must not be read after the tick.
    const i32 at = slot;
    const i32 x = b.m_x, y = b.m_y;
    // HighestObject is one past the last slot in use, so the shards are the objects from here up
    // to its new value.
    const i32 before = HighestObject;
    b.m_state = 14;
    tick();
    auto* heart = dynamic_cast<CFloating*>(ObjectAt(at));
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->m_pickupDelay, 20);
    EXPECT_EQ(heart->m_x, x);
    EXPECT_EQ(heart->m_y, y);
    EXPECT_EQ(EventMap[100 / 32][100 / 32].base, FindBaseObject("Loot\\Heart"));
    const i32 shards = HighestObject - before;
    // The number of shards is not fixed; these four totals are the accepted ones. All are chips,
    // because the three names left out default to the first.
    EXPECT_TRUE(shards == 5 || shards == 6 || shards == 9 || shards == 10) << shards;
    for (i32 s = before; s < HighestObject; ++s) {
        auto* shard = dynamic_cast<CShard*>(ObjectAt(s));
        ASSERT_NE(shard, nullptr);
        EXPECT_EQ(shard->m_state, 8);
        EXPECT_EQ(shard->m_life, 200);
        EXPECT_EQ(shard->m_gravity, 1);
        EXPECT_LT(shard->m_speedY, 0);
        EXPECT_EQ(shard->m_aiFunction, AIShard);
    }
}

TEST_F(BreakableTest, MissingShardsAreToldOnceASmashAndABoxWithoutGoodieIsGone)
{
    CBox& b = box(100, 100, {number(kUnbreakable, 0), number(kShardMode, 2), text(kShard1, "Loot\\Nothing")});
    // Drops whatever the set-up logged, so that the list compared below holds the smash's messages
    // alone. All four names resolve to the missing shard, yet one message is expected.
    messages.clear();
    b.m_state = 16;
    tick();
    EXPECT_EQ(messages, (std::vector<std::string>{"Cannot create shard Loot\\Nothing"}));
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
}

TEST_F(BreakableTest, ABoxThatFallsOutOfTheLevelStaysInItsSlotUndrawnAndItsCellNeverMakesItAgain)
{
    crate.base.kind = 1000;  // a kind that the event map spawns
    CBox& b = box(100, 100, {});
    const EventCell& cell = EventMap[100 / 32][100 / 32];
    // Links the player to the box beforehand, so that the 0 expected below shows that the box let
    // go of him.
    LocalPlayer.m_linkedObject = slot;
    b.m_y = LevelBottomEdge + 300 * kPx;  // below the level's active area
    ResetSpriteQueue();
    // The cell is offered to the spawner after every update, so a box made again in any round
    // would raise the count below to more than one.
    for (int i = 0; i < 5; ++i) {
        UpdateObjects();
        SpawnEventObject(100 / 32, 100 / 32);
    }
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, AIBox);
    EXPECT_EQ(b.m_state, 4);
    EXPECT_TRUE(cell.value & 0x10);
    EXPECT_EQ(LocalPlayer.m_linkedObject, 0);
    EXPECT_EQ(SpriteQueueCount, 0);
    i32 boxes = 0;
    for (i32 at = 1; at < ObjectCapacity; ++at)
        boxes += ObjectAt(at)->m_aiFunction == AIBox;
    EXPECT_EQ(boxes, 1);
}

TEST_F(BreakableTest, APlayerOnABoxStandsOnItsTop)
{
    CBox& b = box(100, 200, {});
    Tplayer& player = LocalPlayer;
    player.m_x = b.m_x;
    player.m_y = b.m_y + 20 * kPx;  // his frame's top, his "feet", between the box's top and bottom
    tick();
    EXPECT_EQ(player.m_linkedObject, slot);
    EXPECT_EQ(player.m_linkKind, 1);
    EXPECT_GE(player.m_landTicks, 50);
    // The speed that takes him 3 px below the top, where he stands.
    EXPECT_EQ(player.m_y + player.m_speedY, b.m_y - 32 * kPx + 3 * kPx + 40 * kPx);
}

// A player walking into a box's side pushes it: he stops at its edge, holds
// it as the object he pushes for at least 60 ticks, and the box moves his
// way, unless another box stands against it.
TEST_F(BreakableTest, APlayerWalkingIntoABoxPushesItUnlessAnotherBoxStandsAgainstIt)
{
    struct Case {
        const char* what;
        i32 playerX, facing, pushTicksBefore;
        bool boxBeside;
        i32 boxMoves, playerEndsAt;
    };
    // The box's frame spans x 84 to 116; the player's 20 px frame starts
    // 10 px left of his x.
    const Case cases[] = {
        {"from the left", 76, 1, 0, false, 0x6000, 75},
        {"from the right", 115, -1, 0, false, -0x6000, 119},
        {"held longer already", 76, 1, 100, false, 0x6000, 75},
        {"against another box", 76, 1, 0, true, 0, 75},
    };
    for (const Case& c : cases) {
        // Empties the level, or a box from the case before could stand in the way of this one.
        InitLevelObjects();
        // The neighbour spans x 116 to 148 and so touches the tested box's right edge. It is
        // placed first because slot must end up naming the box that is pushed.
        if (c.boxBeside)
            box(132, 200, {});
        CBox& b = box(100, 200, {});
        const i32 before = b.m_x;
        Tplayer& player = LocalPlayer;
        player.m_x = c.playerX * kPx;
        // His 40 px frame then reaches from 50 px to 10 px above the box's bottom. Its top is
        // above the box's top, so he meets the side and is not taken to stand on it.
        player.m_y = b.m_y - 10 * kPx;
        player.m_facing = c.facing;
        player.m_speedX = c.facing * kPx;
        player.m_pushTicks = c.pushTicksBefore;
        player.m_carrying = 0;
        tick();
        EXPECT_EQ(player.m_carrying, slot) << c.what;
        // The push time is raised to 60 but never cut: 0 becomes 60, while 100 stays 100.
        EXPECT_EQ(player.m_pushTicks, std::max(60, c.pushTicksBefore)) << c.what;
        EXPECT_EQ(player.m_speedX, 0) << c.what;
        EXPECT_EQ(player.m_x, c.playerEndsAt * kPx) << c.what;
        EXPECT_EQ(b.m_x - before, c.boxMoves) << c.what;
    }
}

TEST_F(BreakableTest, ACrumblingLedgeStepsOnEveryStepDelayOnceStoodOn)
{
    CDestruct& d = place<CDestruct>(ledge, 200, 200, {number(kCrumbles, 1), number(kStepDelay, 3)});
    tick();
    EXPECT_EQ(d.m_state, 19);
    Tplayer& player = LocalPlayer;
    player.m_x = d.m_x;
    player.m_y = d.m_y + 40 * kPx;  // his feet on its top
    tick();
    EXPECT_EQ(player.m_linkedObject, slot);
    EXPECT_EQ(d.m_crumbling, 1);
    player.m_x = 0;  // it goes on crumbling after he steps off
    std::vector<i32> frames;
    for (i32 i = 0; i < 9 && d.m_state == 19; ++i) {
        tick();
        frames.push_back(d.m_frameIndex);
    }
    // Eight entries, though the loop allows nine: the eighth tick ends state 19 while the last of
    // the three frames still shows. That tick is recorded too, which is why 2 appears four times
    // and 1 only three.
    EXPECT_EQ(frames, (std::vector<i32>{0, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(d.m_state, 16);
}

TEST_F(BreakableTest, ABreakableLedgeGivesWayOnTheThirdSmashAndLeavesItsGoodie)
{
    CDestruct& d = place<CDestruct>(ledge, 200, 200, {number(kEnergy, 3), text(kGoodie, "Loot\\Heart")});
    tick();
    const i32 at = slot;
    Tplayer& player = LocalPlayer;
    player.m_x = d.m_x - 30 * kPx;
    player.m_y = d.m_y - 10 * kPx;
    // Each tick here spends one of his smashes on one point of the ledge's energy. Two ticks take
    // 3 down to 1, and the third breaks it, leaving him 5 - 3 = 2.
    player.m_smashCount = 5;
    tick(2);
    EXPECT_EQ(d.m_health, 1);
    EXPECT_EQ(d.m_state, 19);
    tick();
    EXPECT_EQ(d.m_state, 16);
    EXPECT_EQ(player.m_smashCount, 2);
    tick(6);  // its delay, the burst, the goodie's delay
    auto* heart = dynamic_cast<CFloating*>(ObjectAt(at));
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->m_pickupDelay, 20);
}

// Collapsing scenery waits untouched until its timer is started, then
// breaks once the timer passes its delay.
TEST_F(BreakableTest, CollapsingSceneryBreaksOnceItsStartedTimerPassesItsDelay)
{
    static const u16 frames[] = {7, 8, 9, 10};
    AnimatedTiles[0] = {frames, 4, 10};
    AnimatedTileCount = 1;
    AnimatedTileFirst = 100;
    // Map entry 3 * 5 + 1 is row 3, column 1 of a map five sections wide. It names section 1,
    // whose first word is sections[4], so tile (4, 3) reads 100, the first animated word, and
    // belongs to sequence 0.
    sections[4] = 100;
    map[3 * 5 + 1] = 1;
    // Differs from the fixture's scenery in its last number, 1502 instead of 1501; this kind
    // breaks by its timer.
    MemoryBase collapsing{"Collapse", 11, 1502};
    collapsing.add(1, makeFrame(32, 32, {0, 0}));
    CDestructableScenery& s = place<CDestructableScenery>(collapsing, 4 * 32, 3 * 32, {number(kSceneryDelay, 5)});
    tick();
    ASSERT_EQ(s.m_state, 1);
    tick(20);
    EXPECT_EQ(s.m_state, 1);  // never started
    // A timer of 0 stands still. Started at 1, it reaches 6 on the fifth tick, the first value
    // past the delay of 5.
    s.m_timer = 1;
    i32 waited = 0;
    while (s.m_state == 1 && waited < 50) {
        tick();
        ++waited;
    }
    EXPECT_EQ(waited, 5);
    EXPECT_EQ(s.m_state, 29);
    tick();
    EXPECT_EQ(s.m_state, 17);
    EXPECT_EQ(LayerTile(3, 4, 3), 9);  // its broken frame
}

TEST_F(BreakableTest, SceneryTakesOverItsTileCracksAndBreaks)
{
    // The tile shows 7 at rest, 8 once cracked and 9 when broken; m_lastFrame is 2, the index of
    // 9.
    static const u16 frames[] = {7, 8, 9, 10};
    AnimatedTiles[0] = {frames, 4, 10};
    AnimatedTileCount = 1;
    AnimatedTileFirst = 100;
    sections[4] = 100;
    map[3 * 5 + 1] = 1;  // tile (4, 3) is the animated word 100
    CDestructableScenery& s = place<CDestructableScenery>(scenery, 4 * 32, 3 * 32);
    tick();
    EXPECT_EQ(s.m_tileWord, 100u);
    EXPECT_EQ(s.m_lastFrame, 2);
    EXPECT_EQ(s.m_health, 2);
    EXPECT_EQ(s.m_collisionClass, 6);
    EXPECT_EQ(LayerTile(3, 4, 3), 7);  // its rest tile

    // The test lowers the health itself; state 14 only makes the scenery react to the hit.
    s.m_health = 1;
    s.m_state = 14;  // a hit
    tick();
    EXPECT_EQ(LayerTile(3, 4, 3), 8);
    EXPECT_EQ(s.m_hits, 1);
    s.m_state = 3;  // broken
    tick();
    EXPECT_EQ(LayerTile(3, 4, 3), 9);
    EXPECT_EQ(s.m_state, 17);
    EXPECT_EQ(s.m_timer, 2100);

    // With one player it stays broken.
    tick(2200);
    EXPECT_EQ(s.m_state, 17);
    // With more it grows back once the player is 64 px away.
    PlayerCount = 2;
    LocalPlayer.m_x = s.m_x + 10 * kPx;
    LocalPlayer.m_y = s.m_y;
    // The wait of 2100 ticks is over by now, but he is only 10 px away and holds the tile back.
    // Once he is 64 px off, a single tick is enough.
    tick(2101);
    EXPECT_EQ(s.m_state, 17);
    LocalPlayer.m_x = s.m_x + 64 * kPx;
    tick();
    EXPECT_EQ(s.m_state, 1);
    // The animated word itself is back in the map, not the rest frame 7 that the scenery put there
    // when it took the tile over.
    EXPECT_EQ(LayerTile(3, 4, 3), 100);
}

TEST_F(BreakableTest, SceneryWithoutAnAnimatedTileOrOutsideThePlayfieldTakesNothing)
{
    CDestructableScenery& plain = place<CDestructableScenery>(scenery, 2 * 32, 2 * 32);
    tick();
    EXPECT_EQ(plain.m_tileWord, 0u);
    EXPECT_EQ(plain.m_health, 0);
    RemoveObject(slot);

    // A spawn point beyond the playfield (a cell of a level whose map is
    // larger than its playfield) changes no tile.
    const std::vector<u16> before = sections;
    const i32 at = CreateObjectFromBase(900 * kPx, 50 * kPx, &scenery.base, 0);
    ASSERT_GT(at, 0);
    slot = at;
    auto& outside = *dynamic_cast<CDestructableScenery*>(ObjectAt(at));
    outside.m_spawnX = 9000 * kPx;
    tick();
    EXPECT_EQ(outside.m_tileWord, 0u);
    EXPECT_EQ(sections, before);
    outside.m_state = 3;
    tick();
    // With two players, scenery that owns a tile would grow back after this wait. This one has
    // none to restore, so it is removed instead.
    PlayerCount = 2;
    tick(2101);
    EXPECT_EQ(ObjectAt(at)->m_aiFunction, nullptr);
}

TEST_F(BreakableTest, AShardLivesTwoHundredTicksAndFallsSlowerUnderWater)
{
    GameObject* made = CreateShard("Loot\\Chip", 0, 300 * kPx, 100 * kPx, kPx, 0, 1);
    ASSERT_NE(made, nullptr);
    auto& shard = *dynamic_cast<CShard*>(made);
    slot = shard.m_index;
    // Heights grow downwards, so a water line at 50 px puts the shard at 100 px under water, where
    // one tick adds a quarter of the usual 8192 to its speed.
    WaterLine = 50 * kPx;
    tick();
    EXPECT_EQ(shard.m_speedY, 8192 / 4);
    WaterLine = kNoWater;
    // Clears the speed gained under water, so that the next check measures one tick in the air
    // alone.
    shard.m_speedY = 0;
    tick();
    EXPECT_EQ(shard.m_speedY, 8192);
    shard.m_gravity = 0;
    // Two ticks are spent already, so these bring the shard to 199 of its 200; the next one ends
    // it in state 10.
    tick(197);
    EXPECT_EQ(shard.m_state, 8);
    tick();
    EXPECT_EQ(shard.m_state, 10);
    EXPECT_EQ(CreateShard("Loot\\Heart", 0, 0, 0, 0, 0, 0, true), nullptr);  // no shard class
}

TEST_F(BreakableTest, StoredBreakablesRebuildByteForByte)
{
    {
        CBox& b = box(100, 100, {number(kUnbreakable, 0)});
        // Not a value this box was given by its properties, so finding 77 in the copy shows that
        // the field went through the record.
        b.m_reserved = 77;
        EXPECT_EQ(stored(b).size(), 8 + kStoredHeadSize);
        EXPECT_EQ(rebuild(b, crate).m_reserved, 77);
        RemoveObject(slot);
    }
    {
        CDestruct& d = place<CDestruct>(ledge, 200, 200, {number(kCrumbles, 1)});
        tick();
        d.m_crumbling = 1;
        d.m_stepDelay = 4;
        EXPECT_EQ(stored(d).size(), 16 + kStoredHeadSize);
        CDestruct& copy = rebuild(d, ledge);
        EXPECT_EQ(copy.m_stepDelay, 4);
        EXPECT_EQ(copy.m_crumbling, 1);
        RemoveObject(slot);
    }
    {
        GameObject* made = CreateShard("Loot\\Chip", 0, 300 * kPx, 100 * kPx, 0, 0, 1);
        ASSERT_NE(made, nullptr);
        auto& shard = *dynamic_cast<CShard*>(made);
        const std::vector<u8> bytes = stored(shard);
        ASSERT_EQ(bytes.size(), 7 + kStoredHeadSize);
        // The class's own fields come before the head in the record; the 200 among them is the
        // shard's full life.
        EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 7), (std::vector<u8>{0, 0, 0, 0, 200, 0, 1}));
        // Made at another position and without the final argument 1, so the copy can match the
        // stored bytes only through what Load sets.
        auto& copy = *dynamic_cast<CShard*>(CreateShard("Loot\\Chip", 0, 0, 0, 0, 0, 0));
        MemFile file(bytes);
        ASSERT_TRUE(copy.Load("Object1", &file));
        EXPECT_EQ(stored(copy), bytes);
    }
}

}  // namespace
}  // namespace object_testing
