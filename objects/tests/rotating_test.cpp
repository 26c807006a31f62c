#include "objects/tests/object_fixture.h"

#include "engine/file_object.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "objects/platforms.h"
#include "platform/log.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace object_testing {
namespace {

constexpr u16 kStart = 175, kMax = 176, kPeriod = 177, kDirection = 178, kSwing = 179;

u32 degrees(float value)
{
    u32 bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

forge::Property degreesProperty(u16 key, float value) { return forge::valueProperty(key, degrees(value), 1); }

bool viewAtOrigin(i32* x, i32* y)
{
    *x = *y = 0;
    return true;
}

class RotatingTest : public ObjectTest {
protected:
    void SetUp() override
    {
        ObjectTest::SetUp();
        forge::saveFile(dir / "Turners.bres",
                        forge::writeBaseObjects({{"Turner", 7, "AIRotating", {}, {{1, "Anims\\Hold"}}}}));
        spriteQueueHooks.localView = viewAtOrigin;
        ResetSpriteQueue();
    }

    void TearDown() override
    {
        ResetSpriteQueue();
        ObjectTest::TearDown();
    }

    // A turner placed from the event cell (2, 1) with the cell's properties,
    // after its first (set-up) tick.
    CRotating& place(std::vector<forge::Property> properties)
    {
        EventCell& cell = EventMap[1][2];
        cell.base = FindBaseObject("Turners\\Turner");
        EXPECT_NE(cell.base, nullptr);
        setProperties(cell.properties, std::move(properties));
        slot = CreateObjectFromBase(2 * 32 * 65536 + 5 * 65536, 32 * 65536 + 7 * 65536, cell.base, kCreatedFromEventMap);
        EXPECT_GT(slot, 0);
        auto* turner = dynamic_cast<CRotating*>(ObjectAt(slot));
        EXPECT_NE(turner, nullptr);
        tick();
        return *turner;
    }

    void tick() { ObjectAt(slot)->m_aiFunction(slot); }

    // The angles after each of n ticks.
    std::vector<i32> angles(CRotating& turner, i32 n)
    {
        std::vector<i32> seen;
        for (i32 i = 0; i < n; ++i) {
            tick();
            seen.push_back(turner.m_angle);
        }
        return seen;
    }

    i32 slot = 0;
};

TEST_F(RotatingTest, SetUpReadsItsPropertiesAsAngleUnits)
{
    struct Case {
        std::vector<forge::Property> properties;
        i32 angle, maxAngle, period, swing, direction;
    };
    const Case cases[] = {
        {{}, 0, 1023, 1, 0, 1},
        // Degrees become 1023rds of a turn, toward zero: 90 -> 255, -45 -> -127.
        {{degreesProperty(kStart, -45.0f), degreesProperty(kMax, 90.0f), forge::valueProperty(kPeriod, 3),
          forge::valueProperty(kSwing, 1)},
         -127, 255, 3, 1, 1},
        // Property 178 turns the other way for any value but 1.
        {{forge::valueProperty(kDirection, 1)}, 0, 1023, 1, 0, 1},
        {{forge::valueProperty(kDirection, 0)}, 0, 1023, 1, 0, -1},
        {{forge::valueProperty(kDirection, 2)}, 0, 1023, 1, 0, -1},
        // A swing property of 0 is no swing; a degrees value that is not a
        // number is 0.
        {{forge::valueProperty(kSwing, 0), forge::valueProperty(kStart, 0x7fc00000, 1)}, 0, 1023, 1, 0, 1},
    };
    for (const Case& c : cases) {
        CRotating& turner = place(c.properties);
        EXPECT_EQ(turner.m_state, 16);
        EXPECT_EQ(turner.m_timer, 0);
        EXPECT_EQ(turner.m_angle, c.angle);
        EXPECT_EQ(turner.m_maxAngle, c.maxAngle);
        EXPECT_EQ(turner.m_period, c.period);
        EXPECT_EQ(turner.m_swing, c.swing);
        EXPECT_EQ(turner.m_direction, c.direction);
        RemoveObject(slot);
    }
}

TEST_F(RotatingTest, WithoutSwingTheAngleStartsAgainFromZeroAtTheLimit)
{
    CRotating& forward = place({degreesProperty(kMax, 1.1f)});  // 3 units
    EXPECT_EQ(angles(forward, 7), (std::vector<i32>{1, 2, 0, 1, 2, 0, 1}));
    RemoveObject(slot);

    CRotating& backward = place({degreesProperty(kMax, 1.1f), forge::valueProperty(kDirection, 5)});
    EXPECT_EQ(angles(backward, 4), (std::vector<i32>{-1, -2, 0, -1}));
    RemoveObject(slot);

    // A start beyond the limit goes back to 0 at its first step.
    CRotating& beyond = place({degreesProperty(kMax, 1.1f), degreesProperty(kStart, 10.0f)});
    EXPECT_EQ(angles(beyond, 2), (std::vector<i32>{0, 1}));
}

TEST_F(RotatingTest, WithSwingTheDirectionTurnsOnePastEachLimit)
{
    CRotating& turner = place({degreesProperty(kMax, 0.4f), forge::valueProperty(kSwing, 1)});  // 1 unit
    EXPECT_EQ(angles(turner, 8), (std::vector<i32>{1, 2, 1, 0, -1, -2, -1, 0}));
}

TEST_F(RotatingTest, ThePeriodIsTheTicksPerStep)
{
    CRotating& slow = place({forge::valueProperty(kPeriod, 3)});
    EXPECT_EQ(angles(slow, 7), (std::vector<i32>{0, 0, 1, 1, 1, 2, 2}));
    RemoveObject(slot);

    // A period of 0 or below steps every tick, as a period of 1 does.
    CRotating& zero = place({forge::valueProperty(kPeriod, 0)});
    EXPECT_EQ(angles(zero, 3), (std::vector<i32>{1, 2, 3}));
    RemoveObject(slot);
    CRotating& negative = place({forge::valueProperty(kPeriod, static_cast<u32>(-4))});
    EXPECT_EQ(angles(negative, 2), (std::vector<i32>{1, 2}));
}

TEST_F(RotatingTest, EachRunningTickQueuesTheCurrentFrameTurnedOnThePlayfield)
{
    CRotating& turner = place({degreesProperty(kStart, 90.0f)});  // 255 units
    EXPECT_EQ(SpriteQueueCount, 0);  // the set-up tick draws nothing
    tick();
    ASSERT_EQ(SpriteQueueCount, 1);
    const SpriteQueueEntry& e = SpriteQueue[0];
    EXPECT_EQ(e.typeView & 31, SPRITE_ROTATED);
    EXPECT_EQ(e.layer, 3);
    EXPECT_EQ(e.param, 64);
    EXPECT_EQ(e.frame, FindAnimation("Anims\\Hold", 0)->frames[0]);
    EXPECT_EQ(e.x, (2 * 32 + 5) * 65536);
    EXPECT_EQ(e.y, (32 + 7) * 65536);
    // The angle byte: the low byte of angle x 1023 / 4, toward zero.
    EXPECT_EQ(static_cast<u8>(e.facing), static_cast<u8>(256 * 1023 / 4));
    EXPECT_EQ(turner.AngleByte(), static_cast<u8>(256 * 1023 / 4));
    turner.m_angle = -5;
    EXPECT_EQ(turner.AngleByte(), static_cast<u8>(-5 * 1023 / 4));
}

TEST_F(RotatingTest, OtherStatesReinitialiseRemoveOrAreLogged)
{
    CRotating& turner = place({degreesProperty(kStart, 10.0f)});
    turner.m_angle = 99;
    turner.m_state = 2;
    tick();
    EXPECT_EQ(turner.m_angle, 28);
    EXPECT_EQ(turner.m_state, 16);

    const testing_support::TempDir logDir;
    const std::string logPath = (logDir / "log.txt").string();
    logSetFile(fileCreate(logPath.c_str()));
    turner.m_state = 7;
    tick();
    logSetFile(nullptr);
    EXPECT_EQ(testing_support::readFile(logPath), "AIRotating\r\n");
    EXPECT_EQ(turner.m_angle, 28);

    turner.m_state = 4;
    tick();
    EXPECT_EQ(ObjectAt(slot)->m_aiFunction, nullptr);
}

TEST_F(RotatingTest, TheStoredFormIsDirectionAndAngleBeforeTheHead)
{
    CRotating& turner = place({forge::valueProperty(kDirection, 0), forge::valueProperty(kPeriod, 4)});
    turner.m_angle = -300;
    turner.m_timer = 2;
    MemFile file;
    ASSERT_TRUE(turner.Save("Object1", &file));
    const std::vector<u8>& bytes = file.Bytes();
    ASSERT_EQ(bytes.size(), 8u + kStoredHeadSize);
    EXPECT_EQ(std::vector<u8>(bytes.begin(), bytes.begin() + 8),
              (std::vector<u8>{0xff, 0xff, 0xff, 0xff, 0xd4, 0xfe, 0xff, 0xff}));

    // A fresh turner of the same cell reads it back: set-up from the
    // properties, then the two words and the head (timer included).
    RemoveObject(slot);
    CRotating& copy = place({forge::valueProperty(kDirection, 0), forge::valueProperty(kPeriod, 4)});
    copy.m_angle = 5;
    file.Seek(0, File::Begin);
    ASSERT_TRUE(copy.Load("Object1", &file));
    EXPECT_EQ(copy.m_direction, -1);
    EXPECT_EQ(copy.m_angle, -300);
    EXPECT_EQ(copy.m_period, 4);
    EXPECT_EQ(copy.m_timer, 2);
    EXPECT_EQ(copy.m_state, 16);
    EXPECT_EQ(angles(copy, 2), (std::vector<i32>{-300, -301}));

    // A stored direction other than 1 or -1 keeps only its sign; a short
    // record is refused.
    MemFile odd;
    ASSERT_TRUE(writeU32(odd, 7) && writeU32(odd, 3));
    std::vector<u8> head(bytes.begin() + 8, bytes.end());
    ASSERT_TRUE(odd.Write(head.data(), static_cast<u32>(head.size())));
    odd.Seek(0, File::Begin);
    ASSERT_TRUE(copy.Load("Object1", &odd));
    EXPECT_EQ(copy.m_direction, 1);
    EXPECT_EQ(copy.m_angle, 3);

    MemFile shortFile;
    ASSERT_TRUE(writeU32(shortFile, 1));
    shortFile.Seek(0, File::Begin);
    EXPECT_FALSE(copy.Load("Object1", &shortFile));
}

TEST_F(RotatingTest, StoredValuesAtTheEndsOfTheirRangeDoNotRunOver)
{
    // A save may hold any words: the turn and its timer stop at the ends of
    // their range instead of overflowing.
    for (i32 direction : {-1, 1}) {
        CRotating& turner = place({forge::valueProperty(kDirection, direction == 1 ? 1 : 0),
                                   forge::valueProperty(kPeriod, 0x7fffffff)});
        turner.m_angle = direction == 1 ? INT32_MAX : INT32_MIN;
        turner.m_timer = INT32_MAX - 1;
        turner.m_swing = 1;
        turner.m_maxAngle = INT32_MAX;
        tick();
        tick();
        EXPECT_EQ(turner.m_angle, direction == 1 ? INT32_MAX : INT32_MIN);
        RemoveObject(slot);
    }
}

}  // namespace
}  // namespace object_testing
