#include "objects/tests/ride_fixture.h"

#include "engine/file_object.h"
#include "engine/sine_table.h"
#include "objects/platforms.h"
#include "platform/log.h"

#include <cstring>
#include <vector>

namespace object_testing {
namespace {

enum : u16 {
    kMode = 159, kTop = 160, kBottom = 161, kLeft = 162, kRight = 163, kRate = 164, kSinkSpeed = 167,
    kRiseSpeed = 168, kRiseDelay = 169, kRunTag = 170, kPresenceTag = 171, kPhase = 174,
    kLower = 139, kUpper = 140, kSwingSpeed = 141, kHangMode = 144,
};

class PlatformTest : public RideTest {
protected:
    void SetUp() override
    {
        RideTest::SetUp();
        // The plank's top lies on its position for the standing figure.
        plank.add(1, makeFrame(64, 16, {-32, 0}, {0, 0}, {0, 40}));
        seat.add(1, makeFrame(10, 100, {-5, 0}));
        figure.add(24, makeFrame(20, 40, {-10, -40}, {0, 0}, {0, -40}));
    }

    CPlatform& platform(std::vector<forge::Property> properties)
    {
        CPlatform& p = place<CPlatform>(plank, 100, 100, std::move(properties));
        tick();  // the set-up
        return p;
    }

    // The platform after a running tick at a given tick count.
    void runAt(u32 now)
    {
        GameTicks = now;
        ObjectAt(slot)->m_aiFunction(slot);
    }

    void standOn(const GameObject& object)
    {
        LocalPlayer.m_x = object.m_x;
        LocalPlayer.m_y = object.m_y;
    }

    MemoryBase plank{"Plank", 25};
    MemoryBase seat{"Seat", 3};
};

TEST_F(PlatformTest, EachModeMovesByTheTickCount)
{
    struct Case {
        const char* what;
        std::vector<forge::Property> properties;
        std::vector<u32> ticks;
        std::vector<i32> expected;  // offset x, offset y in pixels, or the tilt word, after each tick
        i32 CPlatform::*field;
        i32 scale;
    };
    const Case cases[] = {
        {"across, 192-tick round", {number(kMode, 1), number(kLeft, 32), number(kRight, 64)},
         {0, 64, 65, 96, 160, 161, 191, 192}, {0, 64, 63, 32, -32, -31, -1, 0}, &CPlatform::m_offsetX, 1},
        {"across with a phase", {number(kMode, 1), number(kLeft, 32), number(kRight, 64), number(kPhase, 64)},
         {0, 1}, {64, 63}, &CPlatform::m_offsetX, 1},
        {"across, equal bounds", {number(kMode, 1), number(kLeft, -20), number(kRight, 20)}, {0, 7, 99}, {0, 0, 0},
         &CPlatform::m_offsetX, 1},
        {"across, bounds the wrong way round", {number(kMode, 1), number(kLeft, -30), number(kRight, 20)}, {5, 50},
         {0, 0}, &CPlatform::m_offsetX, 1},
        {"up and down, downward first", {number(kMode, 2), number(kTop, 10), number(kBottom, 20)}, {5, 25, 50, 55},
         {5, 15, -10, -5}, &CPlatform::m_offsetY, kPx},
        {"sliding", {number(kMode, 10), number(kRate, 5)}, {7, 9, 10}, {2, 4, 0}, &CPlatform::m_offsetX, 1},
        {"sliding, period 0", {number(kMode, 10), number(kRate, 0)}, {7, 8}, {0, 0}, &CPlatform::m_offsetX, 1},
        {"turning in steps", {number(kMode, 4), number(kRate, 3)}, {250, 300, 301}, {0, 9, 9}, &CPlatform::m_wordA, 1},
        {"trapdoor", {number(kMode, 5), number(kRate, 1)}, {10, 150, 230, 299}, {10, 64, 34, 0}, &CPlatform::m_wordA,
         1},
    };
    for (const Case& c : cases) {
        CPlatform& p = platform(c.properties);
        std::vector<i32> seen;
        for (u32 now : c.ticks) {
            runAt(now);
            seen.push_back(p.*c.field / c.scale);
        }
        EXPECT_EQ(seen, c.expected) << c.what;
        if (p.m_mode != 4 && p.m_mode != 5) {
            EXPECT_EQ(p.m_x, p.m_spawnX + p.m_offsetX * kPx) << c.what;
            EXPECT_EQ(p.m_y, p.m_spawnY + p.m_offsetY) << c.what;
        } else {
            EXPECT_EQ(p.m_x, p.m_spawnX) << c.what;  // turning platforms stay put
        }
        RemoveObject(slot);
    }
}

TEST_F(PlatformTest, ACirclingPlatformStartsOnTheFarSideOfItsCentre)
{
    CPlatform& p = platform({number(kMode, 3), number(kRight, 30), number(kTop, 40), number(kRate, 4)});
    EXPECT_EQ(p.m_wordE, 50);  // the radius
    EXPECT_EQ(p.m_wordD, 150);  // atan2(40, 30) of a turn of 1023 units
    runAt(0);
    EXPECT_EQ(p.m_offsetX, Cosine(150) * 50 / kPx);
    EXPECT_EQ(p.m_offsetY, Sine(150) * 50 / kPx);
    EXPECT_EQ(p.m_x, p.m_spawnX + (p.m_offsetX + 30) * kPx);
    EXPECT_EQ(p.m_y, p.m_spawnY + (p.m_offsetY + 40) * kPx);
    EXPECT_EQ(p.m_wordD, 154);

    // Offsets of 0 give a radius of 1, not a division by zero.
    RemoveObject(slot);
    CPlatform& still = platform({number(kMode, 3)});
    EXPECT_EQ(still.m_wordE, 1);
    EXPECT_EQ(still.m_wordD, 0);
}

TEST_F(PlatformTest, ARunTagStopsThePlatformAndItGoesOnWhereItStopped)
{
    CPlatform& p = platform({number(kMode, 10), number(kRate, 100), text(kRunTag, "lift")});
    std::vector<i32> seen;
    for (u32 now = 0; now < 40; ++now) {
        if (now == 10)
            setSwitch("lift", 2);
        if (now == 16)
            setSwitch("lift", 0);
        if (now == 30)
            setSwitch("lift", 2);
        runAt(now);
        seen.push_back(p.m_offsetX);
    }
    std::vector<i32> expected(10, 0);                        // off from the start: at its spawn point
    for (i32 v : {0, 1, 2, 3, 4, 5}) expected.push_back(v);  // runs from its phase
    for (i32 i = 0; i < 14; ++i) expected.push_back(5);      // stopped
    for (i32 v : {6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) expected.push_back(v);  // goes on
    EXPECT_EQ(seen, expected);
}

TEST_F(PlatformTest, ThePlatformCarriesAPlayerOnItsTopAndPushesHimOffItsEdge)
{
    CPlatform& p = platform({number(kMode, 1), number(kLeft, 0), number(kRight, 50)});
    Tplayer& player = LocalPlayer;
    player.m_x = p.m_x + 5 * kPx;
    player.m_y = p.m_y - 10 * kPx;  // 10 px above the top: he lands on it
    runAt(0);
    EXPECT_EQ(player.m_linkedObject, slot);
    EXPECT_EQ(player.m_linkKind, 2);
    EXPECT_EQ(player.m_y, p.m_y);
    EXPECT_EQ(player.m_linkOffsetX, 5 * kPx);
    EXPECT_EQ(player.m_linkOffsetY, 0);

    // Beyond the frame's right end he is let go with a push in his facing.
    player.m_x = p.m_x + 40 * kPx;
    player.m_speedX = kPx;
    runAt(1);
    EXPECT_EQ(player.m_linkedObject, 0);
    EXPECT_EQ(player.m_linkKind, 0);
    EXPECT_EQ(player.m_speedX, 3 * kPx);

    // Too far above or below it does not take him.
    player.m_x = p.m_x;
    player.m_y = p.m_y - 16 * kPx;
    runAt(2);
    EXPECT_EQ(player.m_linkedObject, 0);
    // Carried by another object, he stays with it.
    player.m_y = p.m_y;
    player.m_linkedObject = 99;
    runAt(3);
    EXPECT_EQ(player.m_linkedObject, 99);
}

TEST_F(PlatformTest, APresenceTagShowsThePlatformOnlyWhileItsSwitchIsOn)
{
    CPlatform& p = platform({text(kPresenceTag, "bridge")});
    Tplayer& player = LocalPlayer;
    standOn(p);
    runAt(0);
    EXPECT_EQ(p.m_active, 0);
    EXPECT_EQ(player.m_linkedObject, 0);

    setSwitch("bridge", 2);
    runAt(1);
    EXPECT_EQ(p.m_active, 1);
    EXPECT_EQ(player.m_linkedObject, slot);

    // Switched off under him, it lets him fall.
    setSwitch("bridge", 0);
    runAt(2);
    EXPECT_EQ(p.m_active, 0);
    EXPECT_EQ(player.m_linkedObject, 0);
}

TEST_F(PlatformTest, TiltingPlatformsCarryOnlyWhileLevel)
{
    CPlatform& p = platform({number(kMode, 5), number(kRate, 1)});
    Tplayer& player = LocalPlayer;
    standOn(p);
    runAt(0);  // the tilt starts level
    EXPECT_EQ(p.m_wordA, 0);
    EXPECT_EQ(player.m_linkedObject, slot);
    runAt(5);
    EXPECT_EQ(p.m_wordA, 5);
    EXPECT_EQ(player.m_linkedObject, 0);
}

TEST_F(PlatformTest, ASinkingPlatformSinksUnderItsRiderAndRisesAfterHeLeaves)
{
    CPlatform& p = platform({number(kMode, 11), number(kTop, 0), number(kBottom, 10), real(kSinkSpeed, 2.0f),
                             number(kRiseDelay, 3)});
    Tplayer& player = LocalPlayer;
    std::vector<i32> seen;
    for (u32 now = 0; now < 8; ++now) {
        standOn(p);  // as the movement code keeps him on it
        runAt(now);
        seen.push_back(p.m_offsetY / kPx);
    }
    EXPECT_EQ(seen, (std::vector<i32>{0, 0, 2, 4, 6, 8, 10, 10}));

    // He walks away: the platform counts its rise delay down from the tick
    // after, then rises to its top bound and stops there exactly.
    player.m_x = 0;
    seen.clear();
    for (u32 now = 8; now < 17; ++now) {
        runAt(now);
        seen.push_back(p.m_offsetY / kPx);
    }
    EXPECT_EQ(seen, (std::vector<i32>{10, 10, 10, 10, 8, 6, 4, 2, 0}));
}

TEST_F(PlatformTest, BadStatesAreLoggedAtMostOnceASecondAndState4LetsGo)
{
    CPlatform& p = platform({number(kMode, 1), number(kLeft, 0), number(kRight, 50)});
    const testing_support::TempDir logDir;
    const std::string logPath = (logDir / "log.txt").string();
    logSetFile(fileCreate(logPath.c_str()));
    p.m_state = 9;
    for (u32 now = 0; now < 100; ++now)
        runAt(now);
    logSetFile(nullptr);
    EXPECT_EQ(testing_support::readFile(logPath), "Invalid platform state: 9\n\r\nInvalid platform state: 9\n\r\n");

    LocalPlayer.m_linkedObject = slot;
    LocalPlayer.m_linkKind = 2;
    p.m_state = 4;
    runAt(100);
    EXPECT_EQ(LocalPlayer.m_linkedObject, 0);
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
}

TEST_F(PlatformTest, AStoredPlatformRebuildsByteForByteAndRunsOnAlike)
{
    CPlatform& p = platform({number(kMode, 2), number(kTop, 10), number(kBottom, 20)});
    runAt(33);
    const std::vector<u8> bytes = stored(p);
    ASSERT_EQ(bytes.size(), 9 * 4 + kStoredHeadSize);
    // The nine words: wordA to wordE, direction, the offsets, the mode.
    u32 words[9];
    std::memcpy(words, bytes.data(), sizeof words);
    EXPECT_EQ(static_cast<i32>(words[2]), -10);
    EXPECT_EQ(static_cast<i32>(words[3]), 20);
    EXPECT_EQ(static_cast<i32>(words[7]), 7 * kPx);
    EXPECT_EQ(words[8], 2u);

    CPlatform& copy = rebuild(p, plank);
    runAt(34);
    EXPECT_EQ(copy.m_offsetY, 6 * kPx);
    EXPECT_EQ(copy.m_state, 16);

    MemFile shortRecord(std::vector<u8>(bytes.begin(), bytes.begin() + 20));
    EXPECT_FALSE(copy.Load("Object1", &shortRecord));
}

TEST_F(PlatformTest, APendulumSwingsBetweenItsLimitsAndNotWithoutThem)
{
    CPendulum& still = place<CPendulum>(seat, 100, 100);
    tick();
    tick(5);
    EXPECT_EQ(still.m_angle, 0);
    RemoveObject(slot);

    // Limits of -10 and 10 degrees are -28 and 28 units.
    CPendulum& p = place<CPendulum>(seat, 100, 100, {real(kLower, -10.0f), real(kUpper, 10.0f), number(kSwingSpeed, 10)});
    tick();
    std::vector<i32> seen;
    for (i32 i = 0; i < 10; ++i) {
        tick();
        seen.push_back(p.m_angle);
    }
    EXPECT_EQ(seen, (std::vector<i32>{10, 20, 28, 18, 8, -2, -12, -22, -28, -18}));
}

TEST_F(PlatformTest, TheSpriteTurnsAgainstTheSeat)
{
    // The angle byte is the low byte of angle x 1023 / 4: about -angle / 4.
    const struct {
        i32 angle;
        u8 byte;
    } cases[] = {{0, 0}, {4, 255}, {8, 254}, {256, 192}, {-256, 64}, {512, 128}};
    for (const auto& c : cases)
        EXPECT_EQ(RotatedAngleByte(c.angle), c.byte) << c.angle;
}

TEST_F(PlatformTest, APlayerHangsFromTheSeatAndIsHeldThere)
{
    CPendulum& p = place<CPendulum>(seat, 100, 100);
    tick();
    Tplayer& player = LocalPlayer;
    i32 seatX, seatY;
    p.SeatPoint(&seatX, &seatY);
    EXPECT_EQ(seatY, p.m_y + 70 * kPx);  // the frame's 100 px less the inset of 30
    player.m_x = seatX;
    player.m_y = seatY + 10 * kPx;
    tick();
    EXPECT_EQ(player.m_linkedObject, slot);
    EXPECT_EQ(player.m_animId, 24);
    EXPECT_EQ(player.m_hanging, 1);
    EXPECT_EQ(player.m_leftFree, 0);
    EXPECT_EQ(player.m_rightFree, 0);

    // Out of reach of the seat he lets go.
    player.m_x = seatX + 200 * kPx;
    tick();
    EXPECT_EQ(player.m_linkedObject, 0);
    EXPECT_EQ(player.m_hanging, 0);
}

TEST_F(PlatformTest, StandingOnASeatTurnedStraightSidewaysIsNoContact)
{
    CPendulum& p = place<CPendulum>(seat, 100, 100, {number(kHangMode, 0)});
    tick();
    Tplayer& player = LocalPlayer;
    i32 seatX, seatY;
    p.SeatPoint(&seatX, &seatY);
    player.m_x = seatX;
    player.m_y = seatY + 40 * kPx;  // the top of his frame, less its origin, on the seat
    EXPECT_TRUE(p.StandOnSeat(player, true));
    p.m_angle = 256;  // a quarter turn: the cosine is 0
    EXPECT_FALSE(p.StandOnSeat(player, true));
    p.m_angle = -256;
    EXPECT_FALSE(p.StandOnSeat(player, true));
}

TEST_F(PlatformTest, AStoredPendulumRebuildsByteForByte)
{
    CPendulum& p = place<CPendulum>(seat, 100, 100, {real(kLower, -10.0f), real(kUpper, 10.0f), number(kSwingSpeed, 3)});
    tick(6);
    const i32 angle = p.m_angle;
    CPendulum& copy = rebuild(p, seat);
    EXPECT_EQ(copy.m_angle, angle);
    EXPECT_EQ(copy.m_speed, 3);
    EXPECT_EQ(copy.m_state, 16);
}

}  // namespace
}  // namespace object_testing
