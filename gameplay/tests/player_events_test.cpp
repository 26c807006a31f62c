/*
 * Checks the events that level tiles trigger on the player: hazards, death zones, signs,
 * teleporters, exits, pushes and paths. A test puts an event on a tile of EventMap, stands the
 * player there and calls the handler, which gets only the event kind and so finds the tile's
 * properties through the player's position. Results are read from LocalPlayer and from the level
 * exit globals. Texts and level names are written straight into LevelInfoBlock at fixed offsets,
 * and the block is cleared after each test.
 */
#include "gameplay/player_events.h"

#include "engine/level_info.h"
#include "gameplay/hud.h"
#include "gameplay/player.h"
#include "gameplay/tests/object_table_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace object_testing {
namespace {

// One pixel in 16.16 fixed point.
constexpr i32 kOne = 65536;

forge::Property textProperty(u16 key, const char* text)
{
    // The + 1 stores the terminating zero as well, so "gate" becomes five bytes.
    return forge::blobProperty(key, forge::Bytes(text, text + std::strlen(text) + 1));
}

class PlayerEventsTest : public ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        saved = new Tplayer;
        std::memcpy(static_cast<void*>(saved), static_cast<const void*>(&LocalPlayer), sizeof(Tplayer));
        Tplayer& p = LocalPlayer;
        p.m_health = 12;
        p.m_invulnerableTicks = 0;
        p.m_triggerSoundTicks = 0;
        p.m_subState = 0;
        p.m_pathMode = 0;
        p.m_sliding = 0;
        p.m_speedX = p.m_speedY = p.m_accelX = p.m_accelY = 0;
        p.m_teleportState = 0;
        p.m_baseObject = nullptr;
        p.m_airborne = 0;
        for (MessageSlot& slot : p.m_messages)
            slot = MessageSlot{};
        // These globals lie outside LocalPlayer, so the saved bytes do not cover them and each
        // test must start them afresh.
        LevelExitState = LevelExitCounter = 0;
        std::strcpy(CurrentLevelName, "EBridgeA.lvl");
    }

    void TearDown() override
    {
        std::memcpy(static_cast<void*>(&LocalPlayer), static_cast<const void*>(saved), sizeof(Tplayer));
        delete saved;
        // Names and sign texts written by one test must not be found by the next.
        std::memset(&LevelInfoBlock, 0, sizeof LevelInfoBlock);
        ObjectTableTest::TearDown();
    }

    // Puts an event of this kind, with these properties, on a tile.
    void event(u32 column, u32 row, u16 kind, std::vector<forge::Property> properties = {})
    {
        // The map cell keeps a pointer to this base. A deque does not move its elements when it
        // grows at the end, so cells filled earlier stay valid; a vector could leave them
        // dangling.
        BaseObject& base = bases.emplace_back();
        base.kind = kind;
        EventCell& cell = EventMap[row][column];
        cell.base = &base;
        if (!properties.empty())
            setProperties(cell.properties, std::move(properties));
    }

    void standAt(i32 column, i32 row)
    {
        // Tiles are 32 pixels wide, and the extra 8 keep the position clear of the tile's edge:
        // column 2 gives x 72, inside 64 to 95.
        LocalPlayer.m_x = (column * 32 + 8) * kOne;
        LocalPlayer.m_y = (row * 32 + 8) * kOne;
    }

    std::deque<BaseObject> bases;
    Tplayer* saved = nullptr;
};

TEST_F(PlayerEventsTest, HazardCornersHurtOnlyWhileNoInvulnerabilityRuns)
{
    event(3, 3, 2);
    // The box starts at pixel 100 and spans 20, so it lies wholly inside tile 3, which covers 96
    // to 127. Even so, one call takes just 2 energy, and the -210 it leaves blocks the second
    // call.
    const PlayerBox box{3 * 32 + 4, 3 * 32 + 4, 20, 20};
    CheckCornerEvents(0, box);
    EXPECT_EQ(LocalPlayer.m_health, 10);
    EXPECT_EQ(LocalPlayer.m_invulnerableTicks, -210);
    CheckCornerEvents(0, box);
    EXPECT_EQ(LocalPlayer.m_health, 10);
}

TEST_F(PlayerEventsTest, TheDeathZoneEmptiesTheEnergyUnlessInvulnerable)
{
    event(2, 2, 14);
    standAt(2, 2);
    // A negative value protects as well; only 0 lets the zone act.
    LocalPlayer.m_invulnerableTicks = -3;
    OnPositionEvent(0, 14);
    EXPECT_EQ(LocalPlayer.m_health, 12);
    LocalPlayer.m_invulnerableTicks = 0;
    OnPositionEvent(0, 14);
    EXPECT_EQ(LocalPlayer.m_health, 0);
    EXPECT_EQ(LocalPlayer.m_lastEvent, 14);
}

TEST_F(PlayerEventsTest, ASignShowsItsMessageOnceWhileItShows)
{
    // Sign texts lie 512 bytes apart from offset 211, so text 3 starts at 1747. Property 222 of
    // the tile holds that number.
    std::strcpy(reinterpret_cast<char*>(LevelInfoBlock.bytes) + 211 + 512 * 3, "Mind the gap");
    event(4, 1, 15, {forge::valueProperty(222, 3)});
    standAt(4, 1);
    OnPositionEvent(0, 15);
    // A reference, so the checks after the second event see the live slot.
    const MessageSlot& slot = LocalPlayer.m_messages[0];
    EXPECT_EQ(slot.id, 6u);
    EXPECT_EQ(slot.timer, -560);
    EXPECT_STREQ(slot.text, "Mind the gap");
    // Stands for a message already partly shown. A restart would put the timer back to -560.
    LocalPlayer.m_messages[0].timer = -100;
    OnPositionEvent(0, 15);
    EXPECT_EQ(slot.timer, -100);  // the same message is not restarted
}

TEST_F(PlayerEventsTest, ATeleporterFindsItsTargetByTagOrLeavesThePlayer)
{
    // Property 237 is the tag that links a teleporter of kind 18 to a target of kind 19. The only
    // target so far has another tag, so nothing may start.
    event(1, 1, 18, {textProperty(237, "gate")});
    event(6, 7, 19, {textProperty(237, "other")});
    standAt(1, 1);
    OnPositionEvent(0, 18);
    EXPECT_EQ(LocalPlayer.m_teleportState, 0);

    event(5, 2, 19, {textProperty(237, "gate")});
    LocalPlayer.m_speedX = 3 * kOne;
    OnPositionEvent(0, 18);
    EXPECT_EQ(LocalPlayer.m_teleportState, 1);
    // The destination is the corner of the target tile: column 5 gives x 160 and row 2 gives y 64.
    // The player's speed is dropped too.
    EXPECT_EQ(LocalPlayer.m_teleportX, 5 * 32 * kOne);
    EXPECT_EQ(LocalPlayer.m_teleportY, 2 * 32 * kOne);
    EXPECT_EQ(LocalPlayer.m_speedX, 0);
}

TEST_F(PlayerEventsTest, TheExitTakesTheNextLevelOnceAndAReturnedBonusEntranceDoesNothing)
{
    // Offset 115 holds the next level's name and 83 the bonus level's. Both are filled in, so the
    // bonus entrance is refused because of state 3 and not for want of a name.
    std::strcpy(reinterpret_cast<char*>(LevelInfoBlock.bytes) + 115, "EBridgeB");
    std::strcpy(reinterpret_cast<char*>(LevelInfoBlock.bytes) + 83, "EBonus1");
    event(2, 2, 9);
    event(5, 5, 23);
    standAt(5, 5);
    LocalPlayer.m_bonusState = 3;
    OnPositionEvent(0, 23);
    EXPECT_EQ(LevelExitState, 0);

    standAt(2, 2);
    // Leaving through the exit moves the bonus state on from 1 to 2.
    LocalPlayer.m_bonusState = 1;
    OnPositionEvent(0, 9);
    EXPECT_STREQ(CurrentLevelName, "EBridgeB");
    EXPECT_EQ(LevelExitState, 1);
    EXPECT_EQ(LevelExitCounter, 1);
    EXPECT_EQ(LocalPlayer.m_bonusState, 2);
}

TEST_F(PlayerEventsTest, WhileTheBossMeterShowsTheExitWaitsForTheBossToBeBeaten)
{
    std::strcpy(reinterpret_cast<char*>(LevelInfoBlock.bytes) + 115, "EBridgeB");
    event(2, 2, 9);
    standAt(2, 2);
    // This test needs a live object for the boss meter, so the object table is set up here.
    InitLevelObjects();
    const i32 boss = create(100, 100);
    ObjectAt(boss)->m_health = 40;
    SetBossHealthBar(boss);
    BossDefeated = 0;
    OnPositionEvent(0, 9);
    EXPECT_EQ(LevelExitState, 0);
    BossDefeated = 1;
    OnPositionEvent(0, 9);
    EXPECT_EQ(LevelExitState, 1);
    // The boss flag and the meter are globals that TearDown does not restore, so later exit tests
    // would see them.
    BossDefeated = 0;
    SetBossHealthBar(0);
}

TEST_F(PlayerEventsTest, WindAndSpringsPushTheMove)
{
    event(2, 2, 5);
    standAt(2, 1);
    // 52 + 20 = 72 falls in row 2, where the wind is. The y from standAt, 40, would give 60 and
    // still be row 1.
    LocalPlayer.m_y = (32 + 20) * kOne;  // the feet's cell is 20 px below
    i32 dx = 0, dy = 0;
    LocalPlayer.m_triggerSoundTicks = 30;  // the sound waits; the push does not
    ApplyEventPushes(0, dx, dy);
    EXPECT_EQ(dx, 2 * kOne);

    event(7, 7, 7);
    standAt(7, 7);
    dx = dy = 0;
    // The spring replaces the falling speed: the result is -4, not 2 - 4 = -2. The same amount
    // goes into this tick's move.
    LocalPlayer.m_speedY = 2 * kOne;
    ApplyEventPushes(0, dx, dy);
    EXPECT_EQ(LocalPlayer.m_speedY, -4 * kOne);
    EXPECT_EQ(dy, -4 * kOne);
}

TEST_F(PlayerEventsTest, PathsMoveAlongLinesAndCircles)
{
    // Property 42 names the direction or shape, 44 the radius and 45 the speed. A straight path
    // runs in mode 4 and moves 5 pixels per step here.
    event(3, 3, 21, {textProperty(42, "East"), textProperty(43, "start"), forge::valueProperty(45, 5)});
    standAt(3, 3);
    PlayerPath::Start(0, 0);
    EXPECT_EQ(LocalPlayer.m_subState, 3);
    EXPECT_EQ(LocalPlayer.m_pathMode, 4);
    const i32 x = LocalPlayer.m_x;
    PlayerPath::Step();
    EXPECT_EQ(LocalPlayer.m_x, x + 5 * kOne);

    LocalPlayer.m_subState = 0;
    // The player starts on the circle's east side, so the centre lies 10 pixels to his left. A
    // speed of 256 is a quarter turn per step, which makes 1024 a full turn.
    event(3, 3, 21, {textProperty(42, "EastClockwise"), textProperty(43, "start"),
                     forge::valueProperty(44, 10), forge::valueProperty(45, 256)});
    PlayerPath::Start(0, 0);
    EXPECT_EQ(LocalPlayer.m_pathMode, 1);
    const i32 cx = LocalPlayer.m_pathCentreX, cy = LocalPlayer.m_pathCentreY;
    EXPECT_EQ(cx, LocalPlayer.m_x - 10 * kOne);
    PlayerPath::Step();  // a quarter turn: from east of the centre to below it
    EXPECT_EQ(LocalPlayer.m_x, cx);
    EXPECT_EQ(LocalPlayer.m_y, cy + 10 * kOne);

    // Put back to 0 so that the 3 checked below comes from this start. An unknown direction name
    // still enters sub-state 3, but with path mode 0.
    LocalPlayer.m_subState = 0;
    event(3, 3, 21, {textProperty(42, "Sideways"), textProperty(43, "start")});
    PlayerPath::Start(0, 0);
    EXPECT_EQ(LocalPlayer.m_subState, 3);
    EXPECT_EQ(LocalPlayer.m_pathMode, 0);
}

// The move starts a path once, before its physics; the cell under the
// position at the end of the move does not start it a second time.
TEST_F(PlayerEventsTest, ThePositionEventLeavesPathsToTheMove)
{
    event(3, 3, 21, {textProperty(42, "East"), textProperty(43, "start"), forge::valueProperty(46, 1),
                     forge::valueProperty(47, 1)});
    standAt(3, 3);
    const i32 x = LocalPlayer.m_x, y = LocalPlayer.m_y;
    // The player stands on a path start, yet neither the sub-state, the path mode nor the position
    // may change.
    OnPositionEvent(0, 21);
    EXPECT_EQ(LocalPlayer.m_subState, 0);
    EXPECT_EQ(LocalPlayer.m_pathMode, 0);
    EXPECT_EQ(LocalPlayer.m_x, x);
    EXPECT_EQ(LocalPlayer.m_y, y);
}

}  // namespace
}  // namespace object_testing
