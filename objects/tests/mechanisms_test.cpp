#include "objects/tests/ride_fixture.h"

#include "engine/file_object.h"
#include "engine/sound_channels.h"
#include "engine/sprite_library.h"
#include "gameplay/event_map.h"
#include "objects/balloons.h"
#include "objects/beam.h"
#include "objects/bouncer.h"
#include "objects/decoration.h"
#include "objects/falling_hazard.h"
#include "objects/floating_pickup.h"
#include "objects/grab.h"
#include "objects/piston.h"
#include "platform/log.h"

#include <cstring>
#include <string>
#include <vector>

namespace object_testing {
namespace {

enum : u16 {
    kBalloonSpeed = 7, kPushStep = 8, kBottom = 9, kTop = 10, kLifetime = 11, kGrabSize = 12,
    kStrength = 18, kBounceDirection = 22, kDamage = 79, kFallDelay = 91, kMaxExt = 150, kStep = 151,
    kGrabDelay = 243, kInterval = 253, kBalloonName = 254, kActiveTime = 268, kOnTime = 0, kOffTime = 1,
};

class MechanismTest : public RideTest {
protected:
    void SetUp() override
    {
        RideTest::SetUp();
        balloon.add(1, makeFrame(30, 30, {-15, -30}));
        beam.add(8, makeFrame(40, 100, {-20, 0}), 2, 0, 0);
        beam.add(25, makeFrame(40, 100, {-20, 0}), 2, 0, 1);
        beam.add(26, makeFrame(40, 100, {-20, 0}), 2, 0, 0);
        bouncer.add(1, makeFrame(40, 20, {-20, -20}), 2, 0, 1);
        jaws.add(1, makeFrame(40, 40, {-20, -40}, {0, -40}, {0, 0}, {-40, 0}), 3, 0, 1);
        piston.add(1, makeFrame(40, 30, {-20, 0}));
        hazard.add(1, makeFrame(16, 16, {-8, -8}));
        fire.add(1, makeFrame(16, 16, {-8, -8}));
        pickup.add(1, makeFrame(16, 16, {-8, -8}));
        figure.add(24, makeFrame(20, 40, {-10, -40}));
        figure.add(30, makeFrame(20, 40, {-10, -40}));
        forge::saveFile(dir / "Rides.bres",
                        forge::writeBaseObjects({{"Balloon", 7, "AIBalloon", {}, {{1, "Anims\\Hold"}}}}));
    }

    MemoryBase balloon{"Balloon", 7};
    MemoryBase factory{"Factory", 8};
    MemoryBase beam{"Beam", 15};
    MemoryBase bouncer{"Bouncer", 9};
    MemoryBase jaws{"Jaws", 6};
    MemoryBase piston{"Piston", 5};
    MemoryBase hazard{"Icicle", 29};
    MemoryBase fire{"CAMPFIRE", 2};
    MemoryBase pickup{"Heart", 1};
};

TEST_F(MechanismTest, ABalloonRisesAndTurnsAboveItsTopButHasNoBottomWithoutOne)
{
    CBalloon& b = place<CBalloon>(balloon, 100, 100, {number(kBalloonSpeed, -2), number(kTop, -6)});
    tick();
    LocalPlayer.m_presence = 0;
    std::vector<i32> seen;
    for (i32 i = 0; i < 8; ++i) {
        tick();
        seen.push_back(Pixels(b.m_y));
    }
    EXPECT_EQ(seen, (std::vector<i32>{98, 96, 94, 92, 94, 96, 98, 100}));
    tick(5);
    EXPECT_EQ(Pixels(b.m_y), 110);  // no bottom bound: it keeps going down

    RemoveObject(slot);
    CBalloon& still = place<CBalloon>(balloon, 200, 100);
    tick(4);
    EXPECT_EQ(still.m_y, 100 * kPx);
}

TEST_F(MechanismTest, APlayerHangsFromTheStringAndSteersTheBalloon)
{
    CBalloon& b = place<CBalloon>(balloon, 100, 100, {number(kPushStep, 3)});
    tick();
    Tplayer& player = LocalPlayer;
    player.m_x = b.m_x;
    player.m_y = b.m_y;  // at the string's end: the frame's bottom
    tick();
    EXPECT_EQ(player.m_linkedObject, slot);
    EXPECT_EQ(player.m_linkKind, 2);
    EXPECT_EQ(player.m_animId, 24);
    EXPECT_EQ(player.m_hanging, 1);

    // Walking right while he hangs moves the balloon instead of him.
    player.m_speedX = kPx;
    tick();
    EXPECT_EQ(b.m_x, 103 * kPx);
    EXPECT_EQ(player.m_speedX, 0);
    player.m_facing = -1;
    player.m_speedX = -kPx;
    tick();
    EXPECT_EQ(b.m_x, 100 * kPx);

    // Out of the grab square he drops off.
    player.m_y = b.m_y + 100 * kPx;
    tick();
    EXPECT_EQ(player.m_linkedObject, 0);
    EXPECT_EQ(player.m_hanging, 0);
}

TEST_F(MechanismTest, ABalloonBurstsWhenItsLifetimeEndsAndDropsItsRider)
{
    CBalloon& b = place<CBalloon>(balloon, 100, 100, {number(kLifetime, 5)});
    tick();
    Tplayer& player = LocalPlayer;
    player.m_x = b.m_x;
    player.m_y = b.m_y;
    tick(5);
    EXPECT_EQ(player.m_linkedObject, slot);
    tick();
    EXPECT_EQ(b.m_state, 3);
    EXPECT_EQ(player.m_linkedObject, 0);
    EXPECT_EQ(player.m_hanging, 0);
    tick();
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
}

TEST_F(MechanismTest, AFactoryReleasesConfiguredBalloonsEveryInterval)
{
    CBalloonFactory& f = place<CBalloonFactory>(factory, 100, 100,
                                                {number(kInterval, 3), text(kBalloonName, "Rides\\Balloon"),
                                                 number(kBalloonSpeed, -1), number(kLifetime, 40)});
    const i32 factorySlot = slot;
    tick();
    tick(2);
    EXPECT_EQ(HighestObject, factorySlot + 1);
    tick();
    ASSERT_EQ(HighestObject, factorySlot + 2);
    auto* made = dynamic_cast<CBalloon*>(ObjectAt(factorySlot + 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->m_configured, 1);
    EXPECT_EQ(made->m_speedY, -1);
    EXPECT_EQ(made->m_lifetime, 40);
    EXPECT_EQ(made->m_topY, 0);  // 100 px less the default of 100
    EXPECT_EQ(made->m_bottomY, 100);
    EXPECT_EQ(made->m_state, 16);  // it set itself up before taking the values
    EXPECT_EQ(made->m_spawnX, f.m_spawnX);
    EXPECT_EQ(made->m_createFlags, kCreatedFromEventMap);
    EXPECT_EQ(f.m_timer, 0);
}

TEST_F(MechanismTest, AFactoryThatCannotMakeItsBalloonTriesAgainOnEveryTickAndLogsOnceASecond)
{
    CBalloonFactory& f =
        place<CBalloonFactory>(factory, 100, 100, {number(kInterval, 1), text(kBalloonName, "Rides\\Nothing")});
    const i32 factorySlot = slot;
    tick();
    const testing_support::TempDir logDir;
    const std::string logPath = (logDir / "log.txt").string();
    logSetFile(fileCreate(logPath.c_str()));
    tick(150);
    logSetFile(nullptr);
    const std::string log = testing_support::readFile(logPath);
    size_t lines = 0;
    for (size_t at = log.find("FALIED TO CREATE BALLOON!\n\r\n"); at != std::string::npos;
         at = log.find("FALIED TO CREATE BALLOON!", at + 1))
        ++lines;
    EXPECT_EQ(lines, 3u);

    // Once the balloon can be made, the very next tick makes it.
    std::strcpy(f.m_balloonName, "Rides\\Balloon");
    EXPECT_EQ(HighestObject, factorySlot + 1);
    tick();
    EXPECT_EQ(HighestObject, factorySlot + 2);
    EXPECT_NE(dynamic_cast<CBalloon*>(ObjectAt(factorySlot + 1)), nullptr);

    // A name property without text says so, and the factory never releases.
    RemoveObject(slot);
    CBalloonFactory& empty = place<CBalloonFactory>(factory, 100, 100, {text(kBalloonName, "")});
    tick();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Empty balloon name");
    EXPECT_EQ(empty.m_balloonName[0], 0);
}

TEST_F(MechanismTest, ABeamCatchesAPlayerUnderItAndLowersTheGravity)
{
    CBeam& b = place<CBeam>(beam, 200, 100);
    tick();
    EXPECT_EQ(b.m_state, 1);
    Tplayer& player = LocalPlayer;
    player.m_x = b.m_x;
    player.m_y = b.m_y + 145 * kPx;  // the top of his frame below the beam's body
    tick();
    EXPECT_EQ(b.m_state, 1);  // idle until switched on
    b.m_state = 16;
    tick();
    EXPECT_EQ(b.m_state, 13);
    EXPECT_EQ(LevelGravity, 2048);
    EXPECT_EQ(player.m_hanging, 1);
    EXPECT_EQ(player.m_animId, 30);

    // Pulled in, he is lifted up at the beam's centre.
    tick();
    EXPECT_EQ(player.m_speedY, -2 * (kPx + 2048));
}

TEST_F(MechanismTest, TheBeamsBodyIsAWallAndItSwitchesOffWhenNobodyComes)
{
    CBeam& b = place<CBeam>(beam, 200, 100, {number(kActiveTime, 1)});
    tick();
    b.m_state = 16;
    Tplayer& player = LocalPlayer;
    player.m_x = b.m_x - 15 * kPx;
    player.m_y = b.m_y + 90 * kPx;  // beside the body
    tick();
    EXPECT_EQ(player.m_x, b.m_x - 19 * kPx);  // a quarter of its width from its left edge
    EXPECT_EQ(player.m_carrying, slot);
    EXPECT_GE(player.m_pushTicks, 60);

    player.m_x = 0;
    tick(99);
    EXPECT_EQ(b.m_state, 16);
    tick();
    EXPECT_EQ(b.m_state, 26);
    tick(2);
    EXPECT_EQ(b.m_state, 1);
    EXPECT_EQ(LevelGravity, 8192);
}

TEST_F(MechanismTest, AHeldPlayerIsLetGoEvenWhileTheArrivalSoundLoops)
{
    // Sound properties 0 and 1 name level sounds 32 and 33.
    AudSample* ding = FindSound("Anims\\Ding", 0);
    ASSERT_NE(ding, nullptr);
    AudSample* saved[2] = {LevelSounds[32], LevelSounds[33]};
    LevelSounds[32] = LevelSounds[33] = ding;
    CBeam& b = place<CBeam>(beam, 200, 100, {number(185, 0), number(189, 1)});
    tick();
    b.m_state = 29;  // holding him at its top
    b.m_counter = 0;
    // The arrival sound loops on a channel that nothing stops.
    ASSERT_GE(PlayLoopingSample(0, 0, ding, 0, 0, -1), 0);
    tick(700);
    EXPECT_EQ(b.m_state, 29);
    tick();
    EXPECT_EQ(b.m_state, 17);
    LevelSounds[32] = saved[0];
    LevelSounds[33] = saved[1];
}

TEST_F(MechanismTest, TheHoldCountsOnFromTheTicksTheBeamWaitedSoALateCatchIsLetGoAtOnce)
{
    // The beam counts the ticks it waits for a player; a catch leaves that
    // count as it is, and the hold lets him go once it passes 10.
    const struct {
        i32 waited;  // active ticks before the catch
        i32 held;    // holding ticks until he is let go
    } cases[] = {{0, 11}, {4, 7}, {10, 1}, {30, 1}};
    Tplayer& player = LocalPlayer;
    for (const auto& c : cases) {
        CBeam& b = place<CBeam>(beam, 200, 100);
        tick();
        b.m_state = 16;
        player.m_x = 0;
        tick(c.waited);
        player.m_x = b.m_x;
        player.m_y = b.m_y + 145 * kPx;  // below the beam's body
        tick();
        ASSERT_EQ(b.m_state, 13) << c.waited;
        player.m_y = b.m_y + 40 * kPx;  // his top at the beam's top point
        tick();
        ASSERT_EQ(b.m_state, 29) << c.waited;
        i32 held = 0;
        while (b.m_state == 29 && held < 50) {
            tick();
            ++held;
        }
        EXPECT_EQ(b.m_state, 17) << c.waited;
        EXPECT_EQ(held, c.held) << c.waited;
        RemoveObject(slot);
    }
}

TEST_F(MechanismTest, TheBeamLetsGoOfThePlayerAtTheEndOfItsSwitchingOffAndHeHangsNoMore)
{
    CBeam& b = place<CBeam>(beam, 200, 100);
    tick();
    b.m_state = 16;
    Tplayer& player = LocalPlayer;
    player.m_x = b.m_x;
    player.m_y = b.m_y + 145 * kPx;  // below the beam's body
    tick();
    ASSERT_EQ(b.m_state, 13);
    player.m_y = b.m_y + 40 * kPx;  // his top at the beam's top point
    tick();
    ASSERT_EQ(b.m_state, 29);
    ASSERT_EQ(player.m_hanging, 1);
    i32 ticks = 0;
    while (b.m_state == 29 && ticks < 50) {
        tick();
        ++ticks;
    }
    ASSERT_EQ(b.m_state, 17);

    // He hangs in it, kept at its middle, while it switches off; at the
    // end of its animation it lets go of him.
    i32 releasing = 0;
    while (b.m_state == 17 && releasing < 50) {
        EXPECT_EQ(player.m_hanging, 1) << releasing;
        player.m_x = b.m_x + 30 * kPx;
        tick();
        ++releasing;
        if (b.m_state == 17) {
            EXPECT_EQ(player.m_x, b.m_x) << releasing;
        }
    }
    EXPECT_GT(releasing, 1);
    EXPECT_EQ(b.m_state, 1);
    EXPECT_EQ(player.m_hanging, 0);
}

TEST_F(MechanismTest, AnUpBouncerLaunchesAFallingPlayerOnlyJustAboveItsTop)
{
    struct Case {
        i32 above;  // px above the top point
        bool jumpHeld;
        i32 fallSpeed;
        i32 expectedSpeed;
    };
    const Case cases[] = {
        {10, false, kPx, -5 * kPx},
        {10, true, kPx, -10 * kPx},  // the jump bit doubles it
        {35, false, kPx, -5 * kPx},
        {36, false, kPx, kPx},       // too high yet
        {10, false, 0, 0},           // not falling
    };
    for (const Case& c : cases) {
        CBounce& b = place<CBounce>(bouncer, 200, 200, {number(kStrength, 5)});
        tick();
        Tplayer& player = LocalPlayer;
        player.m_x = b.m_x;
        player.m_y = b.m_y - (20 + c.above) * kPx;
        player.m_speedY = c.fallSpeed;
        player.InputBits[1] = c.jumpHeld ? 0x08 : 0;
        tick();
        EXPECT_EQ(player.m_speedY, c.expectedSpeed) << c.above << " " << c.jumpHeld;
        RemoveObject(slot);
    }
}

TEST_F(MechanismTest, ALeftBouncerKicksInItsZoneAndIsSolidBesideIt)
{
    CBounce& b = place<CBounce>(bouncer, 200, 200, {number(kStrength, 6), text(kBounceDirection, "Left")});
    tick();
    Tplayer& player = LocalPlayer;
    player.m_speedY = kPx;
    player.m_x = b.m_x - 22 * kPx;  // in its box, within 35 px left of the reference point
    player.m_y = b.m_y;
    tick();
    EXPECT_EQ(player.m_speedX, -6 * kPx);
    EXPECT_EQ(player.m_accelX, -24000);
    EXPECT_EQ(player.m_pushTicks, 32);
    EXPECT_EQ(player.m_x, b.m_x - 15 * kPx);  // at its left side
    EXPECT_EQ(b.m_bouncing, 1);

    player.m_speedX = 0;
    player.m_pushTicks = 0;
    player.m_x = b.m_x;  // right of the zone: put at the right side
    tick();
    EXPECT_EQ(player.m_speedX, 0);
    EXPECT_EQ(player.m_x, b.m_x + 25 * kPx + 10 * kPx);
}

TEST_F(MechanismTest, ADownBouncerPushesAFallingPlayerDownBetweenItsTopAndItsLowerEdge)
{
    // The bouncer's frame is 40 x 20 above its position: its top lies 20 px
    // above it, its lower edge 12.5 px below, its sides 25 px out.
    struct Case {
        const char* where;
        i32 dx, dy;  // px from the bouncer's position
        i32 fallSpeed;
        i32 expectedSpeed;
    };
    const Case cases[] = {
        {"at its top", 0, -20, kPx, 7 * kPx},
        {"in its middle", 0, 0, kPx, 7 * kPx},
        {"at its lower edge", 0, 12, kPx, 7 * kPx},
        {"at its side", 25, 0, 2 * kPx, 7 * kPx},
        {"above its top", 0, -21, kPx, kPx},
        {"below it", 0, 13, kPx, kPx},
        {"beside it", 26, 0, kPx, kPx},
        {"not falling", 0, 0, 0, 0},
        {"rising", 0, 0, -kPx, -kPx},
    };
    for (const Case& c : cases) {
        CBounce& b = place<CBounce>(bouncer, 200, 200, {number(kStrength, 7), text(kBounceDirection, "Down")});
        tick();
        Tplayer& player = LocalPlayer;
        player.m_x = b.m_x + c.dx * kPx;
        player.m_y = b.m_y + c.dy * kPx;
        player.m_speedY = c.fallSpeed;
        player.m_idleTicks = 50;
        player.InputBits[1] = 0x08;  // the jump bit changes nothing here
        tick();
        const bool pushed = c.expectedSpeed != c.fallSpeed;
        EXPECT_EQ(player.m_speedY, c.expectedSpeed) << c.where;
        EXPECT_EQ(player.m_idleTicks, pushed ? 0 : 50) << c.where;
        EXPECT_EQ(b.m_bouncing, pushed ? 1 : 0) << c.where;
        RemoveObject(slot);
    }
}

TEST_F(MechanismTest, GrabJawsSnapAfterTheDelayAndStopWhenThePlayerLeaves)
{
    CGrab& g = place<CGrab>(jaws, 200, 200, {number(kGrabDelay, 5), number(kDamage, 3)});
    tick();
    Tplayer& player = LocalPlayer;
    player.m_x = g.m_x;
    player.m_y = g.m_y;
    tick(4);
    EXPECT_EQ(g.m_snapping, 0);
    tick();
    EXPECT_EQ(g.m_snapping, 1);
    EXPECT_EQ(player.m_health, 12);
    tick();
    EXPECT_EQ(player.m_health, 9);

    // A protected player is not bitten; outside the zone the jaws calm.
    player.m_invulnerableTicks = -100;
    tick();
    EXPECT_EQ(player.m_health, 9);
    player.m_x = g.m_x + 400 * kPx;
    tick();
    EXPECT_EQ(g.m_snapping, 0);
    EXPECT_EQ(g.m_timer, 0);
}

TEST_F(MechanismTest, APistonSwingsOneStepPastItsEndsAndRestsOnAHead)
{
    CPiston& p = place<CPiston>(piston, 200, 100, {number(kMaxExt, 4), number(kStep, 2)});
    tick();
    LocalPlayer.m_presence = 0;
    std::vector<i32> seen;
    for (i32 i = 0; i < 10; ++i) {
        tick();
        seen.push_back(p.m_ext);
    }
    EXPECT_EQ(seen, (std::vector<i32>{2, 4, 6, 6, 4, 2, 0, -2, -2, 0}));

    // A player standing under it: the piston's bottom reaches his head.
    Tplayer& player = LocalPlayer;
    player.m_presence = 2;
    player.m_airborne = 0;
    player.m_x = p.m_spawnX;
    player.m_y = p.m_spawnY + (30 + 20 - 3) * kPx;  // his head 3 px above the bottom at ext 0
    tick();
    EXPECT_EQ(p.m_ext, 2);
    EXPECT_EQ(p.m_rest, 5);
    EXPECT_EQ(p.m_hit, 1);
    EXPECT_EQ(player.m_health, 11);
}

TEST_F(MechanismTest, AFallingHazardFallsAfterItsDelayAndAnAttackSmashesIt)
{
    CFalling& f = place<CFalling>(hazard, 200, 50, {number(kFallDelay, 2)});
    tick();
    EXPECT_EQ(f.m_timer, 140);
    LocalPlayer.m_x = 0;
    tick(139);
    EXPECT_EQ(f.m_state, 31);
    tick();
    EXPECT_EQ(f.m_state, 19);

    // Falling onto an attacking player who is not Pim, it breaks and he is unhurt.
    Tplayer& player = LocalPlayer;
    figure.add(23, makeFrame(20, 40, {-10, -40}));
    player.m_x = f.m_x;
    player.m_y = f.m_y + 30 * kPx;
    player.SetAnimation(23);
    tick();
    EXPECT_EQ(f.m_state, 10);
    EXPECT_EQ(player.m_health, 12);
    tick();
    EXPECT_EQ(f.m_state, 0);  // it re-arms at its start
    EXPECT_EQ(f.m_y, f.m_startY);
}

TEST_F(MechanismTest, AFallingHazardWithARangeFallsOnlyOnAPlayerFartherThanItsMinimumRange)
{
    enum : u16 { kRange = 90, kXRange = 94, kYRange = 95, kMinRange = 96 };
    struct Case {
        const char* what;
        std::vector<forge::Property> ranges;
        i32 dx, dy;  // the player's offset, px
        bool falls;
    };
    const Case cases[] = {
        {"within the range", {number(kRange, 100), number(kMinRange, 30)}, 50, 0, true},
        {"within the minimum range", {number(kRange, 100), number(kMinRange, 30)}, 20, -10, false},
        {"at the minimum range", {number(kRange, 100), number(kMinRange, 30)}, 0, 30, false},
        {"just past the minimum range", {number(kRange, 100), number(kMinRange, 30)}, 0, 31, true},
        {"at the range", {number(kRange, 100), number(kMinRange, 30)}, 100, 0, false},
        {"in the box, past the minimum",
         {number(kRange, 10), number(kXRange, 60), number(kYRange, 60), number(kMinRange, 30)}, 35, 0, true},
        {"in the box, within the minimum",
         {number(kRange, 10), number(kXRange, 60), number(kYRange, 60), number(kMinRange, 30)}, 20, 20, false},
        {"beside the box", {number(kRange, 10), number(kXRange, 60), number(kYRange, 60), number(kMinRange, 30)},
         60, 0, false},
        {"in the box without a minimum", {number(kRange, 10), number(kXRange, 60), number(kYRange, 60)}, 40, 40, true},
    };
    Tplayer& player = LocalPlayer;
    for (const Case& c : cases) {
        CFalling& f = place<CFalling>(hazard, 200, 100, c.ranges);
        tick();
        ASSERT_EQ(f.m_state, 31) << c.what;
        player.m_x = f.m_x + c.dx * kPx;
        player.m_y = f.m_y + c.dy * kPx;
        tick();
        EXPECT_EQ(f.m_state, c.falls ? 19 : 31) << c.what;
        RemoveObject(slot);
    }
}

TEST_F(MechanismTest, AFloatingPickupVanishesForGoodWhenItsLifetimeRunsOut)
{
    CFloating& f = place<CFloating>(pickup, 200, 100);
    EventCell& cell = EventMap[100 / 32][200 / 32];
    cell.value |= kEventSpawned;
    tick();
    ASSERT_EQ(f.m_state, 16);
    // Without a lifetime it stays.
    tick(300);
    EXPECT_EQ(f.m_state, 16);
    EXPECT_NE(f.m_aiFunction, nullptr);

    // With three ticks left it floats three ticks more, ends on the next
    // one and is gone on the one after, its cell emptied.
    f.m_lifetime = 3;
    tick(3);
    EXPECT_EQ(f.m_state, 16);
    EXPECT_EQ(f.m_lifetime, 0);
    tick();
    EXPECT_EQ(f.m_state, 3);
    tick();
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
    EXPECT_EQ(cell.base, nullptr);
    EXPECT_EQ(cell.value, 0u);
}

TEST_F(MechanismTest, AFireBurnsForItsOnTimeAndHidesForOneTickMoreThanItsOffTime)
{
    CNormal& n = place<CNormal>(fire, 200, 100, {number(kOnTime, 70), number(kOffTime, 70)});
    tick();
    LocalPlayer.m_x = 0;
    i32 shown = 0, hidden = 0;
    for (i32 i = 0; i < 141; ++i) {
        tick();
        // Drawn while the timer lies below the on-time after the tick.
        (n.m_timer >= 0 && n.m_timer < 70 ? shown : hidden) += 1;
    }
    EXPECT_EQ(shown, 70);
    EXPECT_EQ(hidden, 71);

    // Drawn and touching him, it burns by 2.
    Tplayer& player = LocalPlayer;
    player.m_x = n.m_x;
    player.m_y = n.m_y + 20 * kPx;
    n.m_timer = 0;
    tick();
    EXPECT_EQ(player.m_health, 10);
}

TEST_F(MechanismTest, StoredMechanismsRebuildByteForByte)
{
    {
        CBalloon& b = place<CBalloon>(balloon, 100, 100, {number(kBalloonSpeed, 2), number(kBottom, 30)});
        tick(4);
        EXPECT_EQ(stored(b).size(), 8 * 4 + kStoredHeadSize);
        rebuild(b, balloon);
        RemoveObject(slot);
    }
    {
        CBounce& b = place<CBounce>(bouncer, 200, 200, {number(kStrength, 5), real(19, 1.5f)});
        tick(2);
        EXPECT_EQ(stored(b).size(), 5 * 4 + kStoredHeadSize);
        CBounce& copy = rebuild(b, bouncer);
        EXPECT_EQ(copy.m_leftInset, 1.5f * 65536);
        RemoveObject(slot);
    }
    {
        CGrab& g = place<CGrab>(jaws, 200, 200);
        tick();
        g.m_snapping = 1;
        EXPECT_EQ(stored(g).size(), 1 + kStoredHeadSize);
        EXPECT_EQ(rebuild(g, jaws).m_snapping, 1);
        RemoveObject(slot);
    }
    {
        CPiston& p = place<CPiston>(piston, 200, 100, {number(kMaxExt, 10)});
        LocalPlayer.m_presence = 0;
        tick(5);
        EXPECT_EQ(stored(p).size(), 13 + kStoredHeadSize);
        EXPECT_EQ(rebuild(p, piston).m_ext, 4);
        RemoveObject(slot);
    }
    {
        CFalling& f = place<CFalling>(hazard, 200, 50, {number(90, 30)});
        tick();
        EXPECT_EQ(stored(f).size(), 8 + kStoredHeadSize);
        EXPECT_EQ(rebuild(f, hazard).m_rangeSq, 900);
        RemoveObject(slot);
    }
    {
        CNormal& n = place<CNormal>(fire, 200, 100);
        tick(3);
        EXPECT_EQ(stored(n).size(), kStoredHeadSize);
        rebuild(n, fire);
    }
}

}  // namespace
}  // namespace object_testing
