/*
 * Tests the objects that keep an on/off state in the global data store under a tag (levers, doors,
 * logic gates and checkpoints) and the switches that trigger them. A trigger is an m_state of 16,
 * which the object takes up in its next tick. A lever or door with an animation then passes
 * through a turning state timed by the clock Now and stores its new state at the end, so the tests
 * advance Now and tick again to finish a change. An object sets itself up in its first tick, so
 * new ones are ticked once before they are used.
 */
#include "objects/tests/foe_fixture.h"

#include "gamedata/save_load_manager.h"
#include "gameplay/level_snapshot.h"
#include "gameplay/player_death.h"
#include "objects/object_helpers.h"
#include "objects/switches.h"

namespace object_testing {
namespace {

class SwitchTest : public FoeTest {
protected:
    void SetUp() override
    {
        FoeTest::SetUp();
        CreateSaveLoadManager();
    }

    void TearDown() override
    {
        DestroySaveLoadManager();
        FoeTest::TearDown();
    }

    template <class T>
    T& make(const char* name, u32 column, u32 row, std::vector<forge::Property> properties = {}, i32 dx = 16,
            i32 dy = 16)
    {
        auto* object = dynamic_cast<T*>(&spawn(name, column, row, std::move(properties), dx, dy));
        EXPECT_NE(object, nullptr) << name;
        return *object;
    }

    // The default of -1 tells a tag without an entry from one stored as off, which is 0.
    static i32 stored(const char* tag) { return SwitchState(tag, -1); }
};

TEST_F(SwitchTest, ALeverTakesItsStateFromTheStoreAndShowsItAtOnce)
{
    // The last column is the store after the first tick. A missing entry is written as 0, and the
    // unknown value 7 counts as off and is replaced by 0. Frame 2 is the last of the lever's
    // three.
    const struct {
        i32 stored;  // -1: no entry
        i32 twoState, frame, after;
    } cases[] = {{-1, TWO_STATE_OFF, 0, 0}, {0, TWO_STATE_OFF, 0, 0}, {2, TWO_STATE_ON, 2, 2}, {7, TWO_STATE_OFF, 0, 0}};
    for (const auto& c : cases) {
        GetGlobalData()->Clear();
        if (c.stored >= 0)
            StoreSwitchState("lamp", c.stored);
        // The entry must be in the store before the first tick, because that is when the lever
        // reads it.
        CTwoState& lever = make<CTwoState>("Lever", 3, 3, {textProperty(237, "lamp")});
        tick(lever);
        EXPECT_EQ(lever.m_twoState, c.twoState) << c.stored;
        EXPECT_EQ(lever.m_frameIndex, c.frame) << c.stored;
        EXPECT_EQ(stored("lamp"), c.after) << c.stored;
        // It does not animate: a later tick shows the same.
        Now += 500;
        tick(lever);
        EXPECT_EQ(lever.m_frameIndex, c.frame);
        RemoveObject(lever.m_index);
    }

    // Without a tag it shares the state "switch".
    CTwoState& plain = make<CTwoState>("Lever", 3, 3);
    tick(plain);
    EXPECT_STREQ(plain.m_tag, "switch");
    EXPECT_EQ(stored("switch"), 0);
}

TEST_F(SwitchTest, SwitchingPlaysTheAnimationInRealTimeAndFinishesBeforeItCanTurnBack)
{
    CTwoState& lever = make<CTwoState>("Lever", 3, 3, {textProperty(237, "lamp")});  // 3 frames, 100 ms each
    tick(lever);
    lever.m_state = 16;
    tick(lever);
    EXPECT_EQ(lever.m_twoState, TWO_STATE_TURNING_ON);
    EXPECT_EQ(lever.m_state, 1);
    // With 3 frames of 100 ms, turning on ends when the last frame is reached, 2 * 100 ms after
    // the start. Turning off starts at 300 and runs backwards: at 360 there are 200 - 60 = 140 ms
    // left, which is frame 1, and at 450 there are 50 left, frame 0. The triggers at 120 and 450
    // fall inside a turn and have no effect. The store changes at 200 and 500, when a turn ends.
    const struct {
        u64 now;
        bool trigger;
        i32 twoState, frame, stored;
    } steps[] = {
        {50, false, TWO_STATE_TURNING_ON, 0, 0},    {120, true, TWO_STATE_TURNING_ON, 1, 0},
        {199, false, TWO_STATE_TURNING_ON, 1, 0},   {200, false, TWO_STATE_ON, 2, 2},
        {300, true, TWO_STATE_TURNING_OFF, 2, 2},   {360, false, TWO_STATE_TURNING_OFF, 1, 2},
        {450, true, TWO_STATE_TURNING_OFF, 0, 2},   {500, false, TWO_STATE_OFF, 0, 0},
    };
    for (const auto& s : steps) {
        Now = s.now;
        if (s.trigger)
            lever.m_state = 16;
        tick(lever);
        EXPECT_EQ(lever.m_twoState, s.twoState) << s.now;
        EXPECT_EQ(lever.m_frameIndex, s.frame) << s.now;
        EXPECT_EQ(stored("lamp"), s.stored) << s.now;
    }

    // Property 287 gives frames a second; an animation without frames
    // switches at once.
    CTwoState& quick = make<CTwoState>("Lever", 5, 3, {forge::valueProperty(287, 20)});
    tick(quick);
    // 20 frames a second are 1000 / 20 = 50 ms for each frame.
    EXPECT_EQ(quick.m_switchSpeed, 50);
    CTwoState& bare = make<CTwoState>("Bare", 7, 3, {textProperty(237, "bare")});
    tick(bare);
    bare.m_state = 16;
    tick(bare);
    EXPECT_EQ(bare.m_twoState, TWO_STATE_ON);
    EXPECT_EQ(bare.m_timer, 0);
    EXPECT_EQ(stored("bare"), 2);
}

TEST_F(SwitchTest, ATimedSwitchTriggersItsTargetsEverySeventyTwoTicks)
{
    // The two intervals are 70 ticks each, and a trigger comes 72 ticks after the last one. The
    // first tick is the set-up, so the flips fall on 1 + 72 = 73, then 145 and 217.
    GameObject& sw = make<CSwitch>("Switch", 2, 2,
                                   {forge::valueProperty(197, 70), forge::valueProperty(198, 70), textProperty(194, "far")});
    std::vector<i32> flips;
    i32 last = stored("far");
    for (i32 t = 1; t <= 220; ++t) {
        tick(sw);
        if (stored("far") != last)
            flips.push_back(t);
        last = stored("far");
    }
    EXPECT_EQ(flips, (std::vector<i32>{73, 145, 217}));
    // Three flips from no entry go on, off, on.
    EXPECT_EQ(stored("far"), 2);
    // Only the tag it was given exists: the empty ones are never written.
    EXPECT_EQ(GetGlobalData()->FindSection(""), nullptr);
}

TEST_F(SwitchTest, ASwitchOpensALiveDoorAndFlipsTheStateOfOneNotInPlay)
{
    CDoor& door = make<CDoor>("Door", 6, 4, {textProperty(237, "door")});
    tick(door);
    CTwoState& lever = make<CTwoState>("Lever", 4, 4, {textProperty(237, "lever")});
    tick(lever);
    auto& sw = make<CSwitch>("Switch", 4, 3, {textProperty(194, "lever"), textProperty(195, "door"), textProperty(196, "gone")});
    tick(sw);
    // The lever and the door are live, so they get state 16 and turn in their own ticks. No object
    // bears "gone", so its stored state is flipped at once, and a missing entry becomes on.
    sw.Trigger();
    EXPECT_EQ(door.m_state, 16);
    EXPECT_EQ(lever.m_state, 16);
    EXPECT_EQ(stored("gone"), 2);
    tick(door);
    tick(lever);
    // Longer than either animation, so one more tick finishes both.
    Now += 1000;
    tick(door);
    tick(lever);
    EXPECT_EQ(stored("door"), 2);
    EXPECT_EQ(stored("lever"), 2);
    EXPECT_EQ(door.m_frameIndex, 3);

    // A door spawned after its state was flipped is open, and drawn open, at once.
    sw.Trigger();
    // The second trigger turns "gone" off and the third turns it on again, before the door with
    // that tag exists.
    EXPECT_EQ(stored("gone"), 0);
    sw.Trigger();
    CDoor& late = make<CDoor>("Door", 9, 4, {textProperty(237, "gone")});
    tick(late);
    EXPECT_EQ(late.m_twoState, TWO_STATE_ON);
    EXPECT_EQ(late.m_frameIndex, 3);
}

TEST_F(SwitchTest, AShutDoorStopsThePlayerAtTheSideHeComesFrom)
{
    // The door is 32 x 32 around (208, 144): left 192, right 224, top 128.
    CDoor& door = make<CDoor>("Door", 6, 4);
    tick(door);
    ASSERT_EQ(door.m_width, 32);
    ASSERT_EQ(door.m_height, 32);
    // The sign of the speed picks the side, not the nearer edge. Moving right he ends at 192 - 30
    // = 162; moving left or standing still he ends at 224 - 10 = 214, even from 180, where his
    // middle is left of the door's. At 162 he just touches the door and still counts as pushing.
    // At 150 his image ends at 180, clear of it.
    const struct {
        i32 x;        // px; his image spans x + 10 to x + 30
        i32 speedX;   // 16.16
        i32 afterX;   // px
        bool leftFree, rightFree, pushing;
    } cases[] = {
        {180, 0, 214, false, true, true},       {200, -kOne, 214, false, true, true},
        {175, kOne, 162, true, false, true},    {162, kOne, 162, true, false, true},
        {214, 0, 214, false, true, true},       {150, kOne, 150, true, true, false},
    };
    for (const auto& c : cases) {
        Tplayer& p = LocalPlayer;
        p.m_x = c.x * kOne;
        p.m_y = 130 * kOne;
        p.m_speedX = c.speedX;
        p.m_leftFree = p.m_rightFree = 1;
        // Starts each case as if he were already pushing this door, so the last case shows that
        // the door lets go of him.
        p.m_carrying = door.m_index;
        tick(door);
        EXPECT_EQ(p.m_x, c.afterX * kOne) << c.x;
        EXPECT_EQ(p.m_leftFree != 0, c.leftFree) << c.x;
        EXPECT_EQ(p.m_rightFree != 0, c.rightFree) << c.x;
        EXPECT_EQ(p.m_carrying == door.m_index, c.pushing) << c.x;
        if (c.afterX != c.x) {
            EXPECT_EQ(p.m_speedX, 0) << c.x;
        }
    }

    // Opening, open, or closing: he walks through.
    for (i32 twoState : {TWO_STATE_TURNING_ON, TWO_STATE_ON, TWO_STATE_TURNING_OFF}) {
        door.m_twoState = twoState;
        // BlockPlayer is called directly, without a tick, so the door stays in the state set here.
        door.m_startTime = static_cast<u32>(Now);
        LocalPlayer.m_x = 190 * kOne;
        LocalPlayer.m_speedX = kOne;
        door.BlockPlayer(door.m_index);
        EXPECT_EQ(LocalPlayer.m_x, 190 * kOne) << twoState;
    }
}

TEST_F(SwitchTest, ALogicGateSwitchesItsConsumersWhenEveryProducerHoldsItsState)
{
    CDoor& door = make<CDoor>("Door", 6, 4, {textProperty(237, "vault")});
    tick(door);
    CTwoState& lamp = make<CTwoState>("Lever", 8, 4, {textProperty(237, "lit")});
    tick(lamp);
    // 270 to 272 name the producers, and 273 and 274 the states wanted of the first two; "c" has
    // none given and must read off. A wanted 1 means on, although the store holds on as 2. 276 to
    // 278 name the consumers.
    auto& gate = make<CMultiSwitch>("Gate", 2, 2,
                                    {textProperty(270, "a"), textProperty(271, "b"), textProperty(272, "c"),
                                     forge::valueProperty(273, 1), forge::valueProperty(274, 1), textProperty(276, "vault"),
                                     textProperty(277, "away"), textProperty(278, "lit")});
    // The ticks from a trigger to the evaluation.
    const auto evaluateAfterATrigger = [&] {
        gate.m_state = 16;
        tick(gate);
        i32 ticks = 0;
        // The limit of 20 keeps a countdown that does not run from hanging the test.
        while (gate.m_countdown > 0 && ticks < 20) {
            tick(gate);
            ++ticks;
        }
        return ticks;
    };
    tick(gate);  // the set-up asks for an evaluation
    EXPECT_EQ(gate.m_state, 16);
    // Producers nobody has written read as -1: the gate stays off. The door
    // and the lamp hold off already and are left alone; the consumer not in
    // play gets the result under its tag.
    EXPECT_EQ(evaluateAfterATrigger(), 10);
    EXPECT_EQ(gate.m_twoState, SWITCH_OFF);
    EXPECT_EQ(door.m_twoState, TWO_STATE_OFF);
    EXPECT_EQ(lamp.m_twoState, TWO_STATE_OFF);
    EXPECT_EQ(stored("away"), 0);

    StoreSwitchState("a", SWITCH_ON);
    StoreSwitchState("b", SWITCH_ON);
    evaluateAfterATrigger();
    EXPECT_EQ(gate.m_twoState, SWITCH_OFF);  // "c" must read 0 and reads -1

    StoreSwitchState("c", SWITCH_OFF);
    // Turns the lamp on by hand first. When the gate then comes on, the lamp already agrees and
    // must not be triggered, which would turn it off.
    lamp.m_state = 16;
    tick(lamp);
    Now += 1000;
    tick(lamp);
    ASSERT_EQ(lamp.m_twoState, TWO_STATE_ON);
    evaluateAfterATrigger();
    EXPECT_EQ(gate.m_twoState, SWITCH_ON);
    EXPECT_EQ(door.m_twoState, TWO_STATE_TURNING_ON);  // switched over: it opens
    EXPECT_EQ(stored("away"), 2);
    EXPECT_EQ(lamp.m_twoState, TWO_STATE_ON);  // it held the result already
}

TEST_F(SwitchTest, ACheckpointStoresTheGameOnceWithoutTheEarlierCheckpointInside)
{
    // Static, so the hook's lambda can use it without a capture. It is set to 0 below because it
    // keeps its value if the test runs again in the same process.
    static i32 snapshots;
    snapshots = 0;
    gameDataHooks.storePlayerGame = [] { return ++snapshots; };
    CCheckPoint& flag = make<CCheckPoint>("Flag", 3, 3, {textProperty(237, "flag1")});
    tick(flag);
    GetGlobalData()->Set("player", "lives", DataValue::FromInt(3));
    flag.m_state = 16;
    tick(flag);
    EXPECT_EQ(snapshots, 1);
    EXPECT_EQ(flag.m_twoState, TWO_STATE_TURNING_ON);
    // Just the size of this blob is used once the second checkpoint has replaced the entry.
    const DataBlob first = GetGlobalData()->Get("player", "checkpoint", DataValue()).AsBlob();
    ASSERT_GT(first.size, 0);

    // Touching it again, while it turns on or once it is on, takes nothing.
    flag.m_state = 16;
    tick(flag);
    Now += 1000;
    tick(flag);
    EXPECT_EQ(stored("flag1"), 2);
    flag.m_state = 16;
    tick(flag);
    EXPECT_EQ(snapshots, 1);

    // A second checkpoint's blob holds the store without the first blob.
    CCheckPoint& next = make<CCheckPoint>("Flag", 6, 3, {textProperty(237, "flag2")});
    tick(next);
    next.m_state = 16;
    tick(next);
    EXPECT_EQ(snapshots, 2);
    const DataBlob second = GetGlobalData()->Get("player", "checkpoint", DataValue()).AsBlob();
    DataStore inside("", "");
    MemFile file(second.data, static_cast<size_t>(second.size));
    ASSERT_TRUE(inside.ReadBinary(file));
    EXPECT_EQ(inside.Get("player", "checkpoint", DataValue()).AsBlob().size, 0);
    EXPECT_EQ(inside.Get("player", "lives", DataValue()).AsInt(), 3);
    // The second store may grow by the entry of the new tag, for which 64 bytes are allowed. With
    // the first blob inside, it would be larger by at least first.size.
    EXPECT_LT(second.size, first.size + 64);
}

TEST_F(SwitchTest, AfterALostLifeTheLevelIsAsItWasWhenTheCheckpointWasTaken)
{
    // The snapshot hooks must be in place before the flag is triggered, because that is when the
    // level is stored.
    useLevelSnapshot();
    std::strcpy(CurrentLevelName, "Test");
    CCheckPoint& flag = make<CCheckPoint>("Flag", 3, 3, {textProperty(237, "flag")});
    tick(flag);
    CTwoState& lever = make<CTwoState>("Lever", 6, 3, {textProperty(237, "lever")});
    tick(lever);
    LocalPlayer.m_x = 100 * kOne;
    LocalPlayer.m_lives = 3;
    LocalPlayer.m_health = 7;
    flag.m_state = 16;
    tick(flag);

    // Later: the lever is on, the player elsewhere, a life lost.
    lever.m_state = 16;
    tick(lever);
    Now += 1000;
    tick(lever);
    ASSERT_EQ(stored("lever"), 2);
    LocalPlayer.m_x = 300 * kOne;
    LocalPlayer.m_lives = 2;
    LocalPlayer.m_health = 0;
    ASSERT_TRUE(RestoreCheckpoint(LocalPlayer));
    EXPECT_EQ(LocalPlayer.m_x, 100 * kOne);
    // The lost life stays lost: the count is not taken back to the 3 of the checkpoint. Health
    // becomes 12, neither the stored 7 nor the 0 he died with, while the position and the lever
    // come from the checkpoint.
    EXPECT_EQ(LocalPlayer.m_lives, 2);
    EXPECT_EQ(LocalPlayer.m_health, 12);
    EXPECT_EQ(stored("lever"), 0);
    // Counts the running levers with this tag: the restore must replace the old one, not add a
    // second beside it.
    i32 levers = 0;
    for (i32 slot = 1; slot < HighestObject; ++slot)
        if (auto* l = dynamic_cast<CTwoState*>(ObjectAt(slot)); l && l->m_aiFunction && std::strcmp(l->m_tag, "lever") == 0) {
            ++levers;
            EXPECT_EQ(l->m_twoState, TWO_STATE_OFF);
        }
    EXPECT_EQ(levers, 1);
    CurrentLevelName[0] = 0;
}

TEST_F(SwitchTest, EachClassStoresItsHeadAndComesBackFromTheStore)
{
    struct Made {
        const char* name;
        std::vector<forge::Property> properties;
    };
    const Made made[] = {
        {"Lever", {textProperty(237, "l")}},
        {"Door", {textProperty(237, "d"), forge::valueProperty(204, 40)}},
        {"Flag", {textProperty(237, "f")}},
        {"Gate", {textProperty(237, "g"), textProperty(276, "d")}},
        {"Switch", {textProperty(194, "l"), forge::valueProperty(197, 5), forge::valueProperty(198, 5)}},
    };
    for (const Made& m : made) {
        GameObject& original = spawn(m.name, 3, 3, m.properties, 16, 16);
        // Takes the object past its set-up and into a trigger, so the record differs from that of
        // a fresh one.
        tick(original, 3);
        original.m_state = 16;
        tick(original, 2);
        const std::vector<u8> bytes = record(original);
        EXPECT_EQ(bytes.size(), kStoredHeadSize) << m.name;

        // The copy stands two columns away, so equal records show that its position came from the
        // file.
        GameObject& copy = spawn(m.name, 5, 3, m.properties, 16, 16);
        MemFile file(bytes.data(), bytes.size());
        ASSERT_TRUE(copy.Load("Object1", &file)) << m.name;
        EXPECT_EQ(record(copy), bytes) << m.name;
        // Equal records after further ticks show that nothing the object needs to run was left out
        // of the record.
        tick(original, 4);
        tick(copy, 4);
        EXPECT_EQ(record(copy), record(original)) << m.name;
        EXPECT_EQ(std::string(copy.GetClassName()), original.GetClassName());

        const std::vector<u8> before = record(copy);
        // One byte short: Load must fail and leave the object as it was, so it cannot change
        // fields before the whole record has been read.
        MemFile shortFile(bytes.data(), bytes.size() - 1);
        EXPECT_FALSE(copy.Load("Object1", &shortFile)) << m.name;
        EXPECT_EQ(record(copy), before) << m.name;
        RemoveObject(original.m_index);
        RemoveObject(copy.m_index);
    }
    // The door reads its size again when it comes back.
    CDoor& door = make<CDoor>("Door", 7, 3, {forge::valueProperty(204, 40)});
    const std::vector<u8> bytes = record(door);
    // The size is not in the record. Clearing it here shows that Load takes the 40 from property
    // 204 again.
    door.m_width = 0;
    MemFile file(bytes.data(), bytes.size());
    ASSERT_TRUE(door.Load("Object1", &file));
    EXPECT_EQ(door.m_width, 40);
}

TEST_F(SwitchTest, ATagTooLongForItsRoomNamesNothing)
{
    // Exactly as long as the room for a tag, which leaves no place for the closing zero. Such a
    // tag is dropped whole rather than cut short, since a cut tag could name some other object's
    // state.
    const std::string longTag(kSwitchTagSize, 't');
    auto& sw = make<CSwitch>("Switch", 2, 2, {textProperty(194, longTag), textProperty(195, "ok")});
    tick(sw);
    EXPECT_STREQ(sw.m_targetTags[0], "");
    EXPECT_STREQ(sw.m_targetTags[1], "ok");
    sw.Trigger();
    EXPECT_EQ(stored("ok"), 2);
    EXPECT_EQ(GetGlobalData()->FindSection(longTag.substr(0, kSwitchTagSize - 1)), nullptr);
    CTwoState& lever = make<CTwoState>("Lever", 4, 2, {textProperty(237, longTag)});
    tick(lever);
    // With its tag dropped, the lever falls back to the shared name, as if it had been given none.
    EXPECT_STREQ(lever.m_tag, "switch");
}

}  // namespace
}  // namespace object_testing
