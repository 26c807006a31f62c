#include "platform/input.h"

#include "platform/clock.h"

#include <gtest/gtest.h>

namespace {

u64 counterNow = 0;
u64 counter()
{
    return counterNow;
}

class ScriptedClock : public ::testing::Test {
protected:
    void start(u64 at, u64 frequency)
    {
        counterNow = at;
        winSetClockSource(counter, frequency);
    }
    void TearDown() override { winSetClockSource(nullptr, 0); }
};

TEST_F(ScriptedClock, SeventyTicksTakeOneSecond)
{
    start(5, 1000000000);
    EXPECT_EQ(winGetTicks(), 0u);
    EXPECT_EQ(winGetTimeMs(), 0u);
    counterNow = 5 + 999999990;
    EXPECT_EQ(winGetTicks(), 69u);
    counterNow = 5 + 1000000000;
    EXPECT_EQ(winGetTicks(), 70u);
    EXPECT_EQ(winGetTimeMs(), 1000u);
}

TEST_F(ScriptedClock, TicksDoNotDriftOverHours)
{
    start(0, 1000000000);
    counterNow = 10ull * 3600 * 1000000000;   // ten hours
    EXPECT_EQ(winGetTicks(), 10u * 3600 * 70);
    EXPECT_EQ(winGetTimeMs(), 10u * 3600 * 1000);
}

TEST_F(ScriptedClock, CountsFromTheStartAndWrapsModulo32Bits)
{
    start(1000ull * 1000000000, 1000000000);
    counterNow += 1000000000ull * 5000000;   // 5e6 s: the milliseconds pass 2^32
    EXPECT_EQ(winGetTimeMs(), static_cast<u32>(5000000000ull));
    EXPECT_EQ(winGetTicks(), 350000000u);
}

TEST_F(ScriptedClock, OtherFrequencies)
{
    start(0, 3579545);   // a classic counter rate
    counterNow = 3579545 * 2;
    EXPECT_EQ(winGetTicks(), 140u);
    EXPECT_EQ(winGetTimeMs(), 2000u);
}

// On the monotonic clock one sleep reaches the next tick, so that a loop
// waiting for it wakes once a tick.
TEST(TickSleep, OneSleepReachesTheNextTick)
{
    winSetClockSource(nullptr, 0);
    for (int i = 0; i < 5; ++i) {
        const u32 before = winGetTicks();
        winSleepTowardNextTick();
        EXPECT_NE(winGetTicks(), before) << "sleep " << i;
    }
}

}  // namespace
