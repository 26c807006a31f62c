/*
 * Checks the heads-up display without its image libraries: the number formats, the width check of
 * texts, the message slots and their timers, the bonus clock, the boss meter and the climbing
 * score. The fixture puts known values into LocalPlayer and the display's globals; the tests of
 * timers and scores then change a field, call DrawHud(0) and read back what it left there. Message
 * time is the distance from LocalPlayer.m_hudClock to LastTickTime, so LastTickTime has to move
 * before a draw for a timer to advance.
 */
#include "gameplay/hud.h"

#include "engine/language.h"

#include "gameplay/game_loop.h"
#include "gameplay/player.h"
#include "gameplay/tests/object_table_fixture.h"
#include "platform/input.h"
#include "platform/tests/platform_testing.h"
#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace object_testing {
namespace {

TEST(HudNumbers, ScoresAndTimesAreFormattedAsTheDisplayDrawsThem)
{
    struct Case {
        i32 value;
        const char* score;
    };
    // Seven digits are kept: 12345678 loses its leading 1 and reads 2,345,678. A negative score
    // reads 0.
    for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{1000, "1,000"}, Case{999999, "999,999"},
                          Case{1234567, "1,234,567"}, Case{12345678, "2,345,678"}, Case{-5, "0"}}) {
        char text[kHudNumberSize];
        FormatHudScore(c.value, text);
        EXPECT_STREQ(text, c.score) << c.value;
    }
    struct TimeCase {
        i32 hundredths;
        const char* time;
    };
    // 12345 hundredths are 123.45 seconds, so 02:03:45. Minutes have two digits: 599999 is the
    // last value that fits, and 600000, a full 100 minutes, starts again at zero.
    for (const TimeCase& c : {TimeCase{12345, "02:03:45"}, TimeCase{0, "00:00:00"}, TimeCase{599999, "99:59:99"},
                              TimeCase{600000, "00:00:00"}}) {
        char text[kHudNumberSize];
        FormatHudTime(c.hundredths, text);
        EXPECT_STREQ(text, c.time) << c.hundredths;
    }
}

// Runs on the object table of its base fixture and borrows the global LocalPlayer, whose bytes are
// set aside in SetUp and put back in TearDown.
class HudTest : public ObjectTableTest {
protected:
    void SetUp() override
    {
        ObjectTableTest::SetUp();
        InitLevelObjects();
        saved = new Tplayer;
        // Taken before the fields below are changed, so that TearDown brings back the state found
        // here. The bytes are copied as they are; no member's assignment runs.
        std::memcpy(static_cast<void*>(saved), static_cast<const void*>(&LocalPlayer), sizeof(Tplayer));
        for (MessageSlot& slot : LocalPlayer.m_messages)
            slot = MessageSlot{};
        // Equal to LastTickTime below, so the first draw of a test counts just the ticks that the
        // test adds.
        LocalPlayer.m_hudClock = 0;
        LocalPlayer.m_bonusTime = 0;
        LastTickTime = 0;
        HudInvincible = 0;
        BossHealthObject = 0;
        InitHud();  // no HUD libraries: nothing is drawn, the bookkeeping runs
    }

    void TearDown() override
    {
        std::memcpy(static_cast<void*>(&LocalPlayer), static_cast<const void*>(saved), sizeof(Tplayer));
        delete saved;
        ObjectTableTest::TearDown();
    }

    // One draw after `ticks` more ticks of the loop's clock.
    void drawAfter(u32 ticks)
    {
        // The clock moves first, since the draw adds the ticks passed since the previous one: 20
        // and then 160 bring a timer from 0 to 180.
        LastTickTime += ticks;
        DrawHud(0);
    }

    Tplayer* saved = nullptr;
};

// Without the font every character advances 8 pixels: 80 characters are 640
// pixels, as wide as the screen; 41 are wider than a view of 320.
TEST_F(HudTest, ATextWiderThanItsViewIsLoggedOnceForEachViewWidth)
{
    const u32 width = vidGameWidth;
    // At 8 pixels a character these are 640, 648 and 328 pixels. Centred, 648 pixels in a view of
    // 640 start at 320 - 324 = -4, and 328 pixels in a view of 320 start at 160 - 164 = -4.
    const std::string fits(80, 'a'), tooWide(81, 'b'), half(41, 'c');
    LogCapture log;
    vidGameWidth = 640;
    // Three rounds draw the same texts, yet each text that is too wide may appear in the log once.
    for (int i = 0; i < 3; ++i) {
        DrawHudText(fits.c_str(), 0, 100, true);
        // The bar separates lines, which are measured one by one: the expected message names the
        // first line alone.
        DrawHudText((tooWide + "|second line").c_str(), 0, 100, true);
        DrawHudText(half.c_str(), 0, 100, true);
        DrawHudText("right", 600, 100, false);  // 40 pixels from 600: 640, the edge
        DrawHudText("righter", 600, 100, false);
    }
    // The 41 characters fitted the wider view, so this is their first report; the second draw adds
    // none.
    vidGameWidth = 320;
    DrawHudText(half.c_str(), 0, 100, true);
    DrawHudText(half.c_str(), 0, 100, true);
    vidGameWidth = width;
    std::vector<std::string> logged;
    for (const std::string& line : log.lines())
        if (line.find("does not fit its view") != std::string::npos)
            logged.push_back(line);
    EXPECT_EQ(logged, (std::vector<std::string>{
                          "HUD: the text \"" + tooWide + "\" (648 pixels wide, at -4) does not fit its view, 640 pixels wide",
                          "HUD: the text \"righter\" (56 pixels wide, at 600) does not fit its view, 640 pixels wide",
                          "HUD: the text \"" + half + "\" (328 pixels wide, at -4) does not fit its view, 320 pixels wide"}));
}

// A slot that already holds the id comes first, even behind a free one: id 1 is found in slot 2
// while slot 1 is free. Otherwise the first slot with id 0 is taken, and when all are in use the
// answer is slot 0.
TEST_F(HudTest, MessageSlotsAreFoundByIdThenFreeAndClearedTogether)
{
    MessageSlot* slots = LocalPlayer.m_messages;
    slots[0].id = 5;
    slots[2].id = 1;
    EXPECT_EQ(FindMessageSlot(0, 1), 2);
    EXPECT_EQ(FindMessageSlot(0, 6), 1);
    for (i32 i = 0; i < kMessageSlots; ++i)
        slots[i].id = 9;
    EXPECT_EQ(FindMessageSlot(0, 6), 0);

    slots[3].timer = -350;
    slots[3].value = 1;
    std::strcpy(slots[3].text, "kept");
    // Clearing resets id, timer and value but leaves the text, which no longer counts once the id
    // is 0.
    ClearMessageSlots(0);
    for (const MessageSlot& slot : LocalPlayer.m_messages) {
        EXPECT_EQ(slot.id, 0u);
        EXPECT_EQ(slot.timer, 0);
        EXPECT_EQ(slot.value, 0u);
    }
    EXPECT_STREQ(slots[3].text, "kept");
}

// The timer of id 1 counts up from 0. 180 is still the staying phase; one tick more would be 181
// and becomes 1024. From there 40 ticks reach 1064, where the slot is still held, and the next
// tick frees it.
TEST_F(HudTest, ASlidingMessageRisesStaysUntilTick180AndLeavesOverForty)
{
    MessageSlot& slot = LocalPlayer.m_messages[0];
    slot.id = 1;
    std::strcpy(slot.text, "Hello");
    drawAfter(20);
    EXPECT_EQ(slot.timer, 20);
    drawAfter(160);
    EXPECT_EQ(slot.timer, 180);
    drawAfter(1);
    EXPECT_EQ(slot.timer, 1024);  // past 180 it jumps to the leaving phase
    drawAfter(40);
    EXPECT_EQ(slot.id, 1u);
    drawAfter(1);
    EXPECT_EQ(slot.id, 0u);  // past 1064 the slot is free
}

// Id 6 starts below zero and its distance to zero is the time left: -350 plus 300 is -50, 50 more
// give 0, and the slot is freed at 1.
TEST_F(HudTest, AFixedMessageShowsWhileItsTimerCountsUpToZero)
{
    MessageSlot& slot = LocalPlayer.m_messages[1];
    slot.id = 6;
    slot.timer = -350;
    std::strcpy(slot.text, "Player One|Starting");
    drawAfter(300);
    EXPECT_EQ(slot.timer, -50);
    drawAfter(50);
    EXPECT_EQ(slot.id, 6u);  // 0 still shows
    drawAfter(1);
    EXPECT_EQ(slot.id, 0u);
}

TEST_F(HudTest, TheBonusRoomCountsDownAndThenTheEnergyRunsOut)
{
    LocalPlayer.m_bonusTime = 3000;
    LocalPlayer.m_health = 12;
    LevelTimerLength = 3000;
    // With the start still ahead, more than the full length remains. The expected value above 3000
    // shows that m_bonusTime is worked out from the level timer and not counted down from its old
    // value.
    LevelTimerStart = winGetTimeMs() + 100000;  // far from running out
    DrawHud(0);
    EXPECT_GT(LocalPlayer.m_bonusTime, 3000);
    EXPECT_EQ(LocalPlayer.m_health, 12);

    // An expired timer leaves the time at 0, not below it, and the same draw takes the player's
    // energy from 12 to 0.
    LevelTimerStart = 1;
    LevelTimerLength = 1;  // long over
    DrawHud(0);
    EXPECT_EQ(LocalPlayer.m_bonusTime, 0);
    EXPECT_EQ(LocalPlayer.m_health, 0);
}

// The frames rise as the energy falls, here as (140 - energy) / 2 rounded down: 70 gives 35 and 1
// gives 69. Zero energy gives 71 one time; after that the meter is gone and the frame is -1, as it
// is before a boss is set.
TEST_F(HudTest, TheBossMeterFollowsTheEnergyAndHidesAfterItReachesZero)
{
    base.kind = 7;
    i32 boss = create(100, 100);
    ObjectAt(boss)->m_health = 140;
    EXPECT_EQ(BossMeterFrame(), -1);
    SetBossHealthBar(boss);
    EXPECT_TRUE(HasBossHealthBar());
    EXPECT_EQ(BossMeterFrame(), 0);
    ObjectAt(boss)->m_health = 70;
    EXPECT_EQ(BossMeterFrame(), 35);
    ObjectAt(boss)->m_health = 1;
    EXPECT_EQ(BossMeterFrame(), 69);
    ObjectAt(boss)->m_health = 0;
    EXPECT_EQ(BossMeterFrame(), 71);
    EXPECT_FALSE(HasBossHealthBar());
    EXPECT_EQ(BossMeterFrame(), -1);
    SetBossHealthBar(0);
    EXPECT_FALSE(HasBossHealthBar());
}

// Slot 2 is filled beforehand to show that the level start clears the other messages. The clock is
// set to LastTickTime, so the next draw does not count the 777 ticks that went before.
TEST_F(HudTest, TheLevelStartMessageTakesSlotZeroAndOneOfTheSixTexts)
{
    LocalPlayer.m_messages[2].id = 1;
    LastTickTime = 777;
    // The language table gets pointers into these strings, so they must live until the entries are
    // reset at the end of the test.
    std::string texts[6];
    for (i32 i = 0; i < 6; ++i) {
        texts[i] = "start " + std::to_string(i);
        LanguageStrings[113 + i] = texts[i].c_str();
    }
    ShowLevelStartMessage(0);
    EXPECT_EQ(LocalPlayer.m_messages[0].id, 5u);
    EXPECT_EQ(LocalPlayer.m_messages[0].timer, 280);
    EXPECT_EQ(LocalPlayer.m_messages[2].id, 0u);
    EXPECT_EQ(LocalPlayer.m_hudClock, 777);
    // Any of the six texts may be chosen, so the test compares just their common beginning.
    EXPECT_EQ(std::string(LevelStartText).rfind("start ", 0), 0u);
    for (i32 i = 0; i < 6; ++i)
        LanguageStrings[113 + i] = nullptr;
}

TEST_F(HudTest, TheShownScoreClimbsTowardTheSumOfTheFirstTwelveLevels)
{
    LocalPlayer.m_levelScore[0] = 100;
    LocalPlayer.m_levelScore[11] = 3;
    LocalPlayer.m_levelScore[12] = 1000;  // not counted
    LocalPlayer.m_hudScore = 0;
    DrawHud(0);
    // The step depends on what is missing: of 103 the first draw adds 50, of the remaining 53
    // another 50, and the last 3 come at once. Level index 11 is the last one in the sum.
    EXPECT_EQ(LocalPlayer.m_totalScore, 103);
    EXPECT_EQ(LocalPlayer.m_hudScore, 50);
    DrawHud(0);
    EXPECT_EQ(LocalPlayer.m_hudScore, 100);
    DrawHud(0);
    EXPECT_EQ(LocalPlayer.m_hudScore, 103);
    LocalPlayer.m_levelScore[0] = 120;  // 17 more: by 10, then by 5, then the rest
    DrawHud(0);
    EXPECT_EQ(LocalPlayer.m_hudScore, 113);
    DrawHud(0);
    EXPECT_EQ(LocalPlayer.m_hudScore, 118);
    DrawHud(0);
    EXPECT_EQ(LocalPlayer.m_hudScore, 123);
}

// A stored game may hold any scores and clock: the sums wrap as their 32-bit
// words do, so the shown score climbs across the wrap to the total, and a
// message timer carried past its range ends the message.
TEST_F(HudTest, StoredScoresAndClockFarOffWrapAsTheirWords)
{
    // The total wraps to INT32_MIN, 21 points past the shown score when counted across the wrap.
    // Two steps of 10 reach INT32_MAX and the last point crosses over.
    LocalPlayer.m_levelScore[0] = INT32_MAX;
    LocalPlayer.m_levelScore[1] = 1;
    LocalPlayer.m_hudScore = INT32_MAX - 20;
    DrawHud(0);
    EXPECT_EQ(LocalPlayer.m_totalScore, INT32_MIN);
    EXPECT_EQ(LocalPlayer.m_hudScore, INT32_MAX - 10);
    DrawHud(0);
    EXPECT_EQ(LocalPlayer.m_hudScore, INT32_MAX);
    DrawHud(0);
    EXPECT_EQ(LocalPlayer.m_hudScore, INT32_MIN);

    for (const u32 id : {1u, 6u}) {
        MessageSlot& slot = LocalPlayer.m_messages[0];
        slot.id = id;
        slot.timer = -560;
        LocalPlayer.m_hudClock = INT32_MIN;  // the clock's last draw half the clock's range ago
        LastTickTime = 0;
        DrawHud(0);
        // The distance 0 - INT32_MIN is 2^31 as a 32-bit word, and -560 + 2^31 is INT32_MAX - 559.
        // That lies past the end of both message kinds, so both slots are freed.
        EXPECT_EQ(slot.timer, INT32_MAX - 559) << id;
        EXPECT_EQ(slot.id, 0u) << id;
    }
}

}  // namespace
}  // namespace object_testing
