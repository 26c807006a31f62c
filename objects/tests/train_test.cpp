/*
 * Runs the program-wide TrainManager on tracks laid by hand in the event map and checks where its
 * cars are after a counted number of passes. The fixture writes node cells, has the manager build
 * tracks from them, then alternates TrainManager.Update with a tick of the objects. Interval,
 * speed and cells are fixed, so a test can name the pass at which a car leaves, turns or parks.
 * The later tests feed Load altered blobs, and compare a run after a restored level snapshot with
 * the run before it.
 */
#include "objects/tests/critter_fixture.h"

#include "engine/file_object.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/level_snapshot.h"
#include "objects/platforms.h"
#include "objects/rat.h"
#include "objects/train_manager.h"
#include "tests/support/scoped_env.h"

#include <cstring>

namespace object_testing {
namespace {

class TrainTest : public CritterTest {
protected:
    void SetUp() override
    {
        CritterTest::SetUp();
        useLevelSnapshot();
        CreateSaveLoadManager();
        std::strcpy(CurrentLevelName, "ETrain");
    }

    void TearDown() override
    {
        // TrainManager outlives the test, so tracks left in it, with their pointers to this test's
        // objects, would reach the next one.
        TrainManager.Clear();
        CurrentLevelName[0] = 0;
        DestroySaveLoadManager();
        CritterTest::TearDown();
    }

    void node(u32 column, u32 row, std::vector<forge::Property> properties)
    {
        // The map is indexed row first, while the arguments come column first.
        EventCell& cell = EventMap[row][column];
        // Build recognises a node by the kind of the cell's base object, so properties alone would
        // not make one.
        cell.base = critter("Node");
        setProperties(cell.properties, std::move(properties));
    }

    // A track from (1, 2) right to (5, 2) and down to its end at (5, 5),
    // with two cars launched every 40 passes at 2 px a tick.
    void lShapedTrack(i32 cars = 2)
    {
        // Properties 280 and 281 hold the next cell counted from one: 6 and 3 here lead to column
        // 5, row 2.
        node(1, 2, {forge::valueProperty(279, 0), forge::valueProperty(280, 6), forge::valueProperty(281, 3),
                    forge::valueProperty(282, static_cast<u32>(cars)), forge::valueProperty(283, 40),
                    forge::valueProperty(284, 2)});
        node(5, 2, {forge::valueProperty(279, 3), forge::valueProperty(280, 6), forge::valueProperty(281, 6)});
        node(5, 5, {forge::valueProperty(279, 1)});
        TrainManager.Build();
        // A fatal assertion in a helper leaves only the helper; the calling test goes on after it.
        ASSERT_EQ(TrainManager.Tracks().size(), 1u);
        ASSERT_EQ(TrainManager.Tracks()[0].nodeCount, 3);
    }

    // One pass of the game loop: the tracks, then one tick of the objects.
    void pass(i32 times = 1)
    {
        for (i32 i = 0; i < times; ++i) {
            // The update comes first, so a speed it sets moves the car in the same pass: launched
            // in pass 40 from 64 px, the first car stands at 66 after it.
            TrainManager.Update();
            loop();
        }
    }

    // Looked up afresh at each call, since a build replaces the tracks and would leave a kept
    // reference dangling.
    const TrainTrack& track() const { return TrainManager.Tracks()[0]; }
    // For cars that still have an object. Where a car may have lost it, the tests look at
    // cars[].object instead.
    const GameObject& car(i32 i) const { return *track().cars[static_cast<size_t>(i)].object; }

    // Members are built in the order they are declared, so the directories must stand before the
    // settings that take their paths.
    testing_support::TempDir program, user;
    testing_support::ScopedEnv home{"MIRTHWICK_HOME", program.path().string()};
    testing_support::ScopedEnv data{"XDG_DATA_HOME", user.path().string()};
};

TEST_F(TrainTest, CarsWaitAPixelApartLeaveInTurnFollowTheTrackAndParkAtItsEnd)
{
    // With 2 px a pass, car 0 leaves in pass 40 and covers the 96 px from 64 to 160 in 48 passes,
    // so it arrives in pass 87. Another 48 passes take it down to y 160 in pass 135, and pass 136
    // parks it. Launches fall on multiples of 40, so it leaves again in pass 160.
    lShapedTrack();
    const struct {
        i32 pass;  // after it
        i32 car;
        i32 x, y;  // px
        u8 state;
    } checkpoints[] = {
        {1, 0, 64, 64, 16},   {1, 1, 65, 64, 16},    // waiting beside the start node
        {40, 0, 66, 64, 16},  {40, 1, 64, 64, 16},   // the first leaves, the other moves up
        {87, 0, 160, 64, 16}, {88, 0, 160, 66, 16},  // it turns down at the waypoint
        {80, 1, 66, 64, 16},                         // the second leaves 40 passes later
        {135, 0, 160, 160, 16},
        {136, 0, 64, 64, 1},                         // the end: parked at the start
        {160, 0, 66, 64, 16},                        // and off again
    };
    // Counts the checkpoints met, so that one whose pass lies outside the loop cannot go
    // unnoticed.
    size_t seen = 0;
    for (i32 p = 1; p <= 160; ++p) {
        pass();
        ASSERT_EQ(track().carsInUse, 2);
        for (const auto& c : checkpoints) {
            if (c.pass != p)
                continue;
            EXPECT_EQ(car(c.car).m_x, c.x * kOne) << "car " << c.car << " after pass " << p;
            EXPECT_EQ(car(c.car).m_y, c.y * kOne) << "car " << c.car << " after pass " << p;
            EXPECT_EQ(car(c.car).m_state, c.state) << "car " << c.car << " after pass " << p;
            ++seen;
        }
        // A player riding the car when it parks is let go.
        if (p == 135) {
            // Linked after pass 135, so the link is in place when the next update parks the car.
            LocalPlayer.m_linkedObject = car(0).m_index;
            LocalPlayer.m_linkKind = 2;
        } else if (p == 136) {
            EXPECT_EQ(LocalPlayer.m_linkedObject, 0);
            EXPECT_EQ(LocalPlayer.m_linkKind, 0);
        }
    }
    EXPECT_EQ(seen, std::size(checkpoints));
    EXPECT_STREQ(track().carBaseName, "EngineA\\TRAYA");
    for (i32 i = 0; i < 2; ++i) {
        const auto* platform = dynamic_cast<const CPlatform*>(&car(i));
        ASSERT_NE(platform, nullptr);
        EXPECT_EQ(platform->m_mode, kPlatformTrainCar);
    }
}

TEST_F(TrainTest, ACarOutOfThePlayersSightParksAtTheNextNodeAndATrackWithoutCarsRunsNone)
{
    lShapedTrack();
    pass(87);
    EXPECT_EQ(car(0).m_x, 160 * kOne);
    // The car now stands in the waypoint's cell, so the next update decides between turning and
    // parking. Car 1, launched in pass 80, is still between nodes and runs on, which leaves one
    // car waiting.
    LocalPlayer.m_presence = 0;
    pass();
    EXPECT_EQ(car(0).m_state, 1);
    EXPECT_EQ(car(0).m_x, 64 * kOne);
    EXPECT_EQ(track().carsWaiting, 1);
    // Clear forgets the tracks but leaves their objects in the table, where the check for empty
    // slots below would find them.
    for (const TrainCar& c : track().cars)
        DeleteGameObject(c.object->m_index);
    TrainManager.Clear();
    LocalPlayer.m_presence = 2;

    lShapedTrack(0);
    pass(100);
    EXPECT_EQ(track().carsInUse, 0);
    for (i32 slot = 1; slot < ObjectCapacity; ++slot)
        EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr) << slot;
}

TEST_F(TrainTest, ACarThatRunsPastTheLastNodeOfATrackWithoutAnEndParks)
{
    // The waypoint at (5, 2) leads to (9, 9), where no node lies.
    node(1, 2, {forge::valueProperty(279, 0), forge::valueProperty(280, 6), forge::valueProperty(281, 3),
                forge::valueProperty(282, 1), forge::valueProperty(283, 40), forge::valueProperty(284, 2)});
    node(5, 2, {forge::valueProperty(279, 3), forge::valueProperty(280, 10), forge::valueProperty(281, 10)});
    TrainManager.Build();
    ASSERT_EQ(track().nodeCount, 2);
    pass(88);
    // The root of 65 is cut to 8. Then 4/8 of 2 px is 1 px, and 7/8 of 2 px is 1.75 px, which is
    // 114688 in units of 1/65536 px.
    EXPECT_EQ(car(0).m_speedX, kOne);  // 4 across and 7 down, over a length of 8
    EXPECT_EQ(car(0).m_speedY, 114688);
    // The position now equals the node count, so the next update parks the car whatever cell it is
    // in.
    EXPECT_EQ(track().cars[0].position, 2);
    pass();
    EXPECT_EQ(car(0).m_state, 1);
    EXPECT_EQ(car(0).m_x, 64 * kOne);
    EXPECT_EQ(track().cars[0].position, 1);
}

TEST_F(TrainTest, AStoredTrainIsTakenOnlyWhenItFitsTheTracksAndBindsOnlyToPlatforms)
{
    lShapedTrack();
    // Leaves car 0 under way and car 1 waiting. The countdown restarted at 40 in pass 40 and has
    // come down to 30.
    pass(50);
    DataStore store("", "test");
    ASSERT_TRUE(TrainManager.Save(&store));
    const DataBlob good = store.Get("CTrainManager", "data", DataValue()).AsBlob();
    // Copied out, because the cases below overwrite the record it came from.
    const std::vector<u8> bytes(good.data, good.data + good.size);
    // Words 0 to 3 are the countdown, cars in use, cars waiting and next car. Position, x and y
    // follow for each car, so car 0 has words 4 to 6 and car 1 words 7 to 9.
    ASSERT_EQ(bytes.size(), 4u * (4 + 2 * 3));

    const auto with = [&](std::vector<u8> blob) {
        store.Set("CTrainManager", "data", DataValue::FromBlob(DataBlob::View(blob.data(), static_cast<i32>(blob.size()))));
        return TrainManager.Load(&store);
    };
    const auto word = [&](size_t at, i32 value) {
        std::vector<u8> blob = bytes;
        MemFile file(std::move(blob));
        file.Seek(static_cast<i64>(at * 4), File::Begin);
        writeI32(file, value);
        return file.Detach();
    };
    std::vector<u8> longer = bytes;
    longer.resize(bytes.size() + 4);
    const struct {
        const char* what;
        std::vector<u8> blob;
        bool taken;
    } cases[] = {
        {"as stored", bytes, true},
        {"empty", {}, false},
        {"a word short", std::vector<u8>(bytes.begin(), bytes.end() - 4), false},
        {"a word more", longer, false},
        {"more cars than the track has", word(1, 3), false},
        {"more waiting than in use", word(2, 3), false},
        {"the next car past the cars", word(3, 2), false},
    };
    GameObject* const first = track().cars[0].object;
    for (const auto& c : cases) {
        EXPECT_EQ(with(c.blob), c.taken) << c.what;
        EXPECT_EQ(track().countdown, 30) << c.what;  // unchanged or as stored
        EXPECT_EQ(track().cars[0].object, first) << c.what;
    }
    // A train section without its record, or whose record holds no bytes,
    // is refused the same way.
    DataStore bare("", "test");
    bare.Set("CTrainManager", "count", DataValue::FromInt(1));
    EXPECT_FALSE(TrainManager.Load(&bare));
    bare.Set("CTrainManager", "data", DataValue::FromInt(7));
    EXPECT_FALSE(TrainManager.Load(&bare));
    EXPECT_EQ(track().countdown, 30);
    EXPECT_EQ(track().cars[0].object, first);

    // A car stored where a rat stands binds to nothing; a platform there
    // takes the train mode.
    CRat& rat = place<CRat>("Rat", 10, 5);
    auto& plank = dynamic_cast<CPlatform&>(*ObjectAt(
        CreateObjectFromBase(Fixed(400), Fixed(100), FindBaseObject("EngineA\\TRAYA"), 0)));
    // Car 0's place becomes the rat's and car 1's the plank's. The counts stay as stored, so Load
    // still takes the blob.
    std::vector<u8> moved = word(5, rat.m_x);
    {
        MemFile file(std::move(moved));
        file.Seek(6 * 4, File::Begin);
        writeI32(file, rat.m_y);
        file.Seek(8 * 4, File::Begin);
        writeI32(file, plank.m_x);
        writeI32(file, plank.m_y);
        moved = file.Detach();
    }
    ASSERT_TRUE(with(moved));
    EXPECT_EQ(track().cars[0].object, nullptr);
    EXPECT_EQ(track().cars[1].object, &plank);
    EXPECT_EQ(plank.m_mode, kPlatformTrainCar);
    EXPECT_EQ(rat.m_state, 0);
    pass(5);  // the car without an object is left alone
    EXPECT_EQ(track().cars[0].object, nullptr);
}

TEST_F(TrainTest, TrainsRunOnFromALevelSnapshotAsTheyWouldHave)
{
    lShapedTrack();
    pass(100);
    ASSERT_EQ(StoreLevelSnapshot(), 1);
    // The copy keeps the counters but shares the cars' object pointers, so the x positions are
    // saved separately before the objects move on.
    const TrainTrack stored = track();
    std::vector<i32> storedX;
    for (i32 i = 0; i < stored.carsInUse; ++i)
        storedX.push_back(car(i).m_x);

    // Where the cars are over the next passes.
    const auto run = [&](i32 passes) {
        std::vector<i32> places;
        for (i32 p = 0; p < passes; ++p) {
            pass();
            for (i32 i = 0; i < track().carsInUse; ++i)
                places.insert(places.end(), {car(i).m_x, car(i).m_y, car(i).m_state});
        }
        return places;
    };
    const u32 ticks = GameTicks;
    // These passes run up to 180 and take in both cars parking, in 136 and 176, and car 0 leaving
    // again in 160.
    const std::vector<i32> first = run(80);

    ASSERT_EQ(RestoreLevelSnapshot(), 1);
    EXPECT_EQ(GameTicks, ticks);
    EXPECT_EQ(track().countdown, stored.countdown);
    EXPECT_EQ(track().carsWaiting, stored.carsWaiting);
    EXPECT_EQ(track().nextCar, stored.nextCar);
    ASSERT_EQ(track().carsInUse, 2);
    for (i32 i = 0; i < 2; ++i) {
        ASSERT_NE(track().cars[static_cast<size_t>(i)].object, nullptr);
        EXPECT_EQ(car(i).m_x, storedX[static_cast<size_t>(i)]);
        EXPECT_EQ(dynamic_cast<const CPlatform&>(car(i)).m_mode, kPlatformTrainCar);
        EXPECT_EQ(track().cars[static_cast<size_t>(i)].position, stored.cars[static_cast<size_t>(i)].position);
    }
    EXPECT_EQ(run(80), first);
}

}  // namespace
}  // namespace object_testing
