/*
 * Builds base objects and map cells by hand and checks what sound emitters, platforms, switches,
 * train tracks and enemies make of them. base() makes a definition from an AI code and properties,
 * place() puts one into EventMap, and live objects then come from CreateObjectFromBase or from the
 * level's own set-up. A tick is a direct call of m_aiFunction with the object's slot, so a test
 * decides how often an object runs. EventMap, SoundChannels, TrainManager and LocalPlayer are
 * global state that the tests share.
 */
#include "objects/tests/object_fixture.h"

#include "engine/file_object.h"
#include "engine/sprite_library.h"
#include "gamedata/data_store.h"
#include "gameplay/event_map.h"
#include "gameplay/player.h"
#include "objects/enemy.h"
#include "objects/platforms.h"
#include "objects/sfx_anim_tile.h"
#include "objects/switches.h"
#include "objects/train_manager.h"

#include <deque>

namespace object_testing {
namespace {

// One pixel in 16.16 fixed point, the unit of positions and speeds.
constexpr i32 kOne = 65536;

i32 channelsWith(const AudSample* sample)
{
    i32 count = 0;
    for (const SoundChannel& channel : SoundChannels)
        count += channel.sample == sample && channel.state != CHANNEL_FREE;
    return count;
}

class ServicesTest : public ObjectTest {
protected:
    // A base object of the given AI code and kind, with properties.
    BaseObject& base(u32 aiCode, u16 kind, std::vector<forge::Property> properties = {})
    {
        BaseObject& b = bases.emplace_back();
        NameListEntry& n = names.emplace_back();
        std::strcpy(n.name, "Made");
        b.name = &n;
        b.aiCode = aiCode;
        b.kind = kind;
        setProperties(b.properties, std::move(properties));
        return b;
    }

    // Puts a base object into a cell, with the cell's own properties.
    EventCell& place(i32 column, i32 row, BaseObject& b, std::vector<forge::Property> properties = {})
    {
        // The map is indexed row first, the other way round from this method's arguments.
        EventCell& cell = EventMap[row][column];
        cell.base = &b;
        setProperties(cell.properties, std::move(properties));
        return cell;
    }

    // Cells point at base objects and base objects at names. A deque leaves its elements in place
    // when it grows at the back; a vector could move them and break the pointers.
    std::deque<BaseObject> bases;
    std::deque<NameListEntry> names;
};

TEST_F(ServicesTest, ASoundEmitterPlaysOnItsSecondTickThenEveryRepeatPlusOne)
{
    AudSample* ding = FindSound("Anims\\Ding", 0);
    LevelSounds[32] = ding;
    const struct {
        u32 sound;
        std::vector<i32> plays;
    } cases[] = {{0, {2, 73, 144}}, {20, {}}};  // 20 names a sound past the table
    for (const auto& c : cases) {
        BaseObject& emitter = base(38, 99, {forge::valueProperty(185, c.sound), forge::valueProperty(188, 70)});
        const i32 slot = CreateObjectFromBase(kOne, kOne, &emitter, 0);
        ASSERT_GT(slot, 0);
        std::vector<i32> plays;
        // A delay of 70 puts 71 ticks between plays: 2, 73, 144. The next would come at 215, past
        // the end of the loop.
        for (i32 tick = 1; tick <= 150; ++tick) {
            ObjectAt(slot)->m_aiFunction(slot);
            if (channelsWith(ding) > 0)
                plays.push_back(tick);
            // Empties the channels so that a sound counts just in the tick that started it.
            std::memset(SoundChannels, 0, sizeof SoundChannels);
        }
        EXPECT_EQ(plays, c.plays) << "sound " << c.sound;
        DeleteGameObject(slot);
    }
}

TEST_F(ServicesTest, ASoundEmitterStoresItsCountdownBeforeTheHead)
{
    BaseObject& emitter = base(38, 99, {forge::valueProperty(187, 5), forge::valueProperty(188, 9)});
    const i32 slot = CreateObjectFromBase(kOne, kOne, &emitter, 0);
    auto& tile = dynamic_cast<CSFXAnimTile&>(*ObjectAt(slot));
    tile.m_aiFunction(slot);
    tile.m_aiFunction(slot);
    EXPECT_EQ(tile.m_countdown, 3);
    MemFile file;
    ASSERT_TRUE(tile.Save("Object1", &file));
    // The countdown takes the first 4 bytes, low byte first, so byte 0 holds the 3.
    ASSERT_EQ(file.Bytes().size(), 4u + kStoredHeadSize);
    EXPECT_EQ(file.Bytes()[0], 3);

    const i32 again = CreateObjectFromBase(kOne, kOne, &emitter, 0);
    auto& copy = dynamic_cast<CSFXAnimTile&>(*ObjectAt(again));
    file.Seek(0, File::Begin);
    ASSERT_TRUE(copy.Load("Object1", &file));
    EXPECT_EQ(copy.m_countdown, 3);
    // The repeat delay is not in the record: 9 comes from property 188 of the shared base object,
    // while the countdown of 3 comes from the file.
    EXPECT_EQ(copy.m_repeatDelay, 9);
    EXPECT_EQ(copy.m_state, 28);
    MemFile empty;
    EXPECT_FALSE(copy.Load("Object1", &empty));

    // A stored countdown at the bottom of its range plays at once and does
    // not run over.
    MemFile lowest;
    ASSERT_TRUE(writeI32(lowest, INT32_MIN));
    std::vector<u8> head(file.Bytes().begin() + 4, file.Bytes().end());
    ASSERT_TRUE(lowest.Write(head.data(), static_cast<u32>(head.size())));
    lowest.Seek(0, File::Begin);
    ASSERT_TRUE(copy.Load("Object1", &lowest));
    copy.m_aiFunction(again);
    EXPECT_EQ(copy.m_countdown, INT32_MIN);
}

TEST_F(ServicesTest, CirclingPlatformsExistFromTheLevelStart)
{
    BaseObject& circling = base(AI_CODE_PLATFORM, 120, {forge::valueProperty(159, 3)});
    BaseObject& sliding = base(AI_CODE_PLATFORM, 120, {forge::valueProperty(159, 1)});
    EventCell& lit = place(4, 3, circling);
    // The x offset 5 starts at bit 5, the y offset 6 at bit 10, and 0x4 sets the light flag. The
    // object lands at 4 * 32 + 5 = 133 and 3 * 32 + 6 = 102 pixels.
    lit.value = (5u << 5) | (6u << 10) | 0x4;
    // The cell's own 159 wins over the 1 of the base object, so this platform circles too.
    EventCell& byCell = place(6, 3, sliding, {forge::valueProperty(159, 3)});
    EventCell& other = place(8, 3, sliding);
    InitLevelObjects();

    GameObject& first = *ObjectAt(1);
    EXPECT_STREQ(first.GetClassName(), "CPlatform");
    EXPECT_EQ(first.m_x, (4 * 32 + 5) * kOne);
    EXPECT_EQ(first.m_y, (3 * 32 + 6) * kOne);
    EXPECT_EQ(first.m_createFlags, kCreatedFromEventMap);
    EXPECT_EQ(first.m_lightFlag, 1);
    EXPECT_TRUE(lit.value & kEventSpawned);
    EXPECT_NE(ObjectAt(2)->m_aiFunction, nullptr);
    EXPECT_TRUE(byCell.value & kEventSpawned);
    // Slot 3 is empty: a platform whose 159 stays 1 is not made at the level start.
    EXPECT_EQ(ObjectAt(3)->m_aiFunction, nullptr);
    EXPECT_FALSE(other.value & kEventSpawned);
}

TEST_F(ServicesTest, ASwitchTriggersTheLiveObjectsOfItsTags)
{
    BaseObject& gate = base(17, 99, {forge::blobProperty(237, {'g', 'a', 't', 'e', 0})});
    BaseObject& lever = base(AI_CODE_SWITCH, 99, {forge::blobProperty(194, {'g', 'a', 't', 'e', 0}),
                                                  forge::blobProperty(196, {'n', 'o', 'n', 'e', 0})});
    // The target is made before the switch's first tick, because that tick turns tags into slots.
    // "gate" becomes the target's slot; "none", which no object here bears, becomes -1.
    const i32 target = CreateObjectFromBase(0, 0, &gate, 0);
    const i32 slot = CreateObjectFromBase(0, 0, &lever, 0);
    ObjectAt(slot)->m_aiFunction(slot);  // set-up
    auto& sw = dynamic_cast<CSwitch&>(*ObjectAt(slot));
    EXPECT_EQ(sw.m_state, 1);
    EXPECT_EQ(sw.m_targets[0], target);
    EXPECT_EQ(sw.m_targets[2], -1);
    EXPECT_EQ(sw.m_nextInterval, -1);

    objectServices.TriggerSwitch(&sw);
    EXPECT_EQ(ObjectAt(target)->m_state, 16);
    EXPECT_EQ(sw.m_state, 1);
}

TEST_F(ServicesTest, TrackNodesLinkIntoATrackWhoseStateIsStoredAndChecked)
{
    BaseObject& node = base(0, 25);
    // A start at (1, 1) to (3, 1), a waypoint there to (3, 4), the end there.
    place(3, 4, node, {forge::valueProperty(279, 1)});
    // Properties 280 and 281 give the next node's column and row counted from 1, so 4 and 5 lead
    // to (3, 4). On the start node, 282 gives the number of cars and 283 the countdown.
    place(3, 1, node, {forge::valueProperty(279, 2), forge::valueProperty(280, 4), forge::valueProperty(281, 5)});
    place(1, 1, node, {forge::valueProperty(279, 0), forge::valueProperty(280, 4), forge::valueProperty(281, 2),
                       forge::valueProperty(282, 2), forge::valueProperty(283, 50)});
    trainTrackHooks.build();
    ASSERT_EQ(TrainManager.Nodes().size(), 3u);
    ASSERT_EQ(TrainManager.Tracks().size(), 1u);
    const TrainTrack& track = TrainManager.Tracks()[0];
    EXPECT_EQ(track.nodeCount, 3);
    // A track holds indices into Nodes() in travel order, although the cells were filled from the
    // end back to the start.
    EXPECT_EQ(TrainManager.Nodes()[track.nodes[1]].column, 3);
    EXPECT_EQ(TrainManager.Nodes()[track.nodes[2]].row, 4);
    EXPECT_EQ(track.countdown, 50);
    EXPECT_EQ(track.cars.size(), 2u);
    EXPECT_STREQ(track.carBaseName, "EngineA\\TRAYA");

    DataStore store("", "test");
    EXPECT_FALSE(objectServices.LoadTrains(&store));
    ASSERT_TRUE(objectServices.SaveTrains(&store));
    EXPECT_TRUE(objectServices.LoadTrains(&store));

    // A blob of a layout with more cars than the track has is refused.
    MemFile file;
    for (i32 word : {10, 3, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0})
        writeI32(file, word);
    store.Set("CTrainManager", "data",
              DataValue::FromBlob(DataBlob::View(file.Bytes().data(), static_cast<i32>(file.Bytes().size()))));
    EXPECT_FALSE(objectServices.LoadTrains(&store));
    // A refused blob leaves the track as it was.
    EXPECT_EQ(TrainManager.Tracks()[0].countdown, 50);
    trainTrackHooks.clear();
    EXPECT_TRUE(TrainManager.Tracks().empty());
}

TEST_F(ServicesTest, AnEnemyPushesAPlayerItMayNotHurt)
{
    Tplayer& player = LocalPlayer;
    player.m_x = 100 * kOne;
    player.m_speedX = 0;
    player.m_animId = 1;
    const i32 slot = CreateObjectFromBase(120 * kOne, 0, &base(10, 99), 0);  // a rat, right of the player
    GameObject& rat = *ObjectAt(slot);

    rat.m_state = 3;  // dying
    EXPECT_TRUE(objectServices.TouchEnemy(&rat, &player));
    // The push leads away from the enemy: with the player at 100 and the rat at 120 it is 4 pixels
    // a tick to the left, and with the rat at 80 the same to the right.
    EXPECT_EQ(player.m_speedX, -4 * kOne);

    rat.m_state = 1;
    player.m_speedX = 0;
    // This time the rat is alive, but the player cannot be hurt for 10 ticks, so he is pushed
    // again.
    player.m_invulnerableTicks = 10;
    rat.m_x = 80 * kOne;
    objectServices.TouchEnemy(&rat, &player);
    EXPECT_EQ(player.m_speedX, 4 * kOne);
    player.m_invulnerableTicks = 0;

    GameObject& thingObject = create(0, 0);
    // An object that is no enemy and no platform gets the answers false and -1.
    EXPECT_FALSE(objectServices.TouchEnemy(&thingObject, &player));
    EXPECT_EQ(objectServices.PlatformMode(&thingObject), -1);
    EXPECT_EQ(objectServices.PickupDelay(&thingObject), 0);  // a CFloating
}

}  // namespace
}  // namespace object_testing
