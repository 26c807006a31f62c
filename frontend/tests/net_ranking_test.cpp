// The network scoreboard's ranking and its time format.
#include "frontend/net_ranking.h"

#include <gtest/gtest.h>

namespace {

QMPlaySlot seated(u32 time, u32 items, bool finished = true)
{
    // Value-initialising zeroes the fields not set here, so the match totals and sitsOut start at
    // 0 unless a test sets them.
    QMPlaySlot s{};
    s.inUse = 1;
    s.time = time;
    s.items = items;
    s.finished = finished ? 1 : 0;
    return s;
}

TEST(NetRanking, TimesShowMinutesSecondsAndHundredths)
{
    const struct {
        i64 time;
        const char* text;
    } cases[] = {
        {0, "00:00:00"}, {1234, "00:12:34"}, {6150, "01:01:50"}, {2434, "00:24:34"},
        {599999, "99:59:99"}, {6000LL * 444 + 4444, "444:44:44"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatRaceTime(c.time), c.text) << c.time;
}

TEST(NetRanking, RanksTheFastestFirstAndTheLowerSlotOnEqualTimes)
{
    QMPlaySlot slots[4] = {seated(500, 0), seated(300, 1), seated(300, 2), seated(100, 0)};
    const NetRanking ranking = RankNetPlayers(slots, false);
    // The order follows the bare time. With 300 added per item, slot 1 would have 600 and slot 2
    // would have 900, and slot 0 with 500 would move ahead of both.
    const i32 order[4] = {3, 1, 2, 0};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(ranking.rows[r].slot, order[r]) << "row " << r;
    EXPECT_TRUE(ranking.done);
}

TEST(NetRanking, EmptySlotsComeLastAndAPlayerStillPlayingHoldsTheBoard)
{
    // The first host left: slot 0 is empty.
    QMPlaySlot slots[4] = {QMPlaySlot{}, seated(900, 0), seated(400, 0, false), QMPlaySlot{}};
    const NetRanking ranking = RankNetPlayers(slots, false);
    // An unfinished player is still ranked by the time so far, 400 against 900; only done is held
    // back.
    EXPECT_EQ(ranking.rows[0].slot, 2);
    EXPECT_FALSE(ranking.rows[0].finished);
    EXPECT_EQ(ranking.rows[1].slot, 1);
    EXPECT_EQ(ranking.rows[2].slot, -1);
    EXPECT_EQ(ranking.rows[3].slot, -1);
    EXPECT_FALSE(ranking.done);
}

// A player seated while the level was under way plays from the next one:
// the board neither shows him nor waits for him.
TEST(NetRanking, APlayerWhoSitsOutTheLevelIsNotOnItsBoard)
{
    // Slot 1's time of 0 would rank first and its unfinished state would hold the board, so both
    // checks depend on sitsOut.
    QMPlaySlot slots[4] = {seated(900, 1), seated(0, 0, false), seated(400, 2)};
    slots[1].sitsOut = 1;
    for (bool finalBoard : {false, true}) {
        const NetRanking ranking = RankNetPlayers(slots, finalBoard);
        EXPECT_TRUE(ranking.done) << finalBoard;
        for (const NetBoardRow& row : ranking.rows)
            EXPECT_NE(row.slot, 1) << finalBoard;
        EXPECT_EQ(ranking.rows[2].slot, -1) << finalBoard;
    }
}

TEST(NetRanking, RawTimesAddTheItemsCreditInSixtyFourBits)
{
    // Taken as a signed 32-bit number, 0xFFFFFFF0 is -16, which sorts before 1234.
    QMPlaySlot slots[4] = {seated(1234, 4), seated(0xFFFFFFF0u, 0xFFFFFFFFu)};
    const NetRanking ranking = RankNetPlayers(slots, false);
    // Compared as signed times, the huge one ranks first.
    ASSERT_EQ(ranking.rows[0].slot, 1);
    EXPECT_EQ(ranking.rows[0].raw, i64{0xFFFFFFF0u} + i64{300} * 0xFFFFFFFFu);
    EXPECT_EQ(ranking.rows[1].raw, 1234 + 1200);
    EXPECT_EQ(FormatRaceTime(ranking.rows[1].raw), "00:24:34");
}

TEST(NetRanking, TheFinalBoardRanksByTheMatchTotals)
{
    // This level's times favour slot 0, 100 against 900, while the totals below reverse the order.
    QMPlaySlot slots[4] = {seated(100, 1), seated(900, 0)};
    slots[0].totalTime = 5000;
    slots[0].totalItems = 7;
    slots[1].totalTime = 2000;
    slots[1].totalItems = 3;
    const NetRanking ranking = RankNetPlayers(slots, true);
    EXPECT_EQ(ranking.rows[0].slot, 1);
    EXPECT_EQ(ranking.rows[0].time, 2000u);
    EXPECT_EQ(ranking.rows[0].items, 3u);
    EXPECT_EQ(ranking.rows[1].raw, 5000 + 7 * 300);
}

}  // namespace
