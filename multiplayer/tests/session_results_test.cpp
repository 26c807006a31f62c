// The session keeps the match's results: each level's time and film cans
// per player, made final once when the player finishes the level, summed
// into the match's totals, started afresh on every copy at each level start
// and kept as they are for the final board at the match's end.
#include "multiplayer/tests/session_testing.h"

#include <cstring>
#include <initializer_list>

namespace {

using session_testing::SessionTest;
using session_testing::told;

NetLevelList* levels(std::initializer_list<const char*> names)
{
    auto* list = new NetLevelList{};
    for (const char* name : names)
        std::snprintf(list->names[list->count++], kNetLevelNameSize, "%s", name);
    return list;
}

// What one player does in one level: the film cans he takes and the time
// the heads-up display gives him when he reaches the exit.
struct LevelRun {
    u32 cans;
    u32 time;
};

class SessionResultsTest : public SessionTest {
protected:
    // Ada hosts, Bea joins; both are seated and the first of `names` starts.
    void StartMatch(std::initializer_list<const char*> names)
    {
        ada = &host("Ada");
        bea = &join("Bea");
        ASSERT_TRUE(pumpUntil([&] { return bea->m_localSlot == 1 && ada->m_slots[1].inUse && bea->m_slots[0].inUse; }));
        ada->SetLevelList(levels(names));
        ada->m_levelIndex = -1;
        bea->SetReady(1);
        ASSERT_TRUE(pumpUntil([&] { return ada->m_slots[1].ready == 1; }));
        ada->SetReady(1);
        ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == 1; }));
    }

    // The player takes his film cans, the display writes his time, and he
    // finishes the level.
    static void Play(QMPlay& s, const LevelRun& run)
    {
        for (u32 i = 0; i < run.cans; ++i)
            s.TakeFilmCan();
        s.m_slots[s.m_localSlot].time = run.time;
        s.FinishLevel();
    }

    // Both copies have heard that both players finished.
    bool BothFinished()
    {
        return pumpUntil([&] {
            for (const QMPlay* s : {ada, bea})
                for (i32 slot : {0, 1})
                    if (!s->Standings().slots[slot].finished)
                        return false;
            return true;
        });
    }

    QMPlay* ada = nullptr;
    QMPlay* bea = nullptr;
};

TEST_F(SessionResultsTest, EveryLevelHasItsOwnResultsAndTheTotalsSumTheLevelsPlayed)
{
    StartMatch({"ndomesa", "nkitcha", "nshipa"});
    // Three levels; Bea takes no can in the second, Ada none in the third.
    const LevelRun adaRuns[3] = {{2, 1500}, {3, 900}, {0, 2000}};
    const LevelRun beaRuns[3] = {{1, 1700}, {0, 1100}, {4, 800}};
    u32 adaTime = 0, adaCans = 0, beaTime = 0, beaCans = 0;
    for (int level = 0; level < 3; ++level) {
        Play(*ada, adaRuns[level]);
        Play(*bea, beaRuns[level]);
        ASSERT_TRUE(BothFinished()) << "level " << level;
        adaTime += adaRuns[level].time;
        adaCans += adaRuns[level].cans;
        beaTime += beaRuns[level].time;
        beaCans += beaRuns[level].cans;
        for (const QMPlay* s : {ada, bea}) {
            // Totals come with the status that says a player finished.
            ASSERT_TRUE(pumpUntil([&] { return s->Standings().slots[0].totalTime == adaTime &&
                                               s->Standings().slots[1].totalTime == beaTime; }));
            const MatchStandings board = s->Standings();
            EXPECT_EQ(board.slots[0].items, adaRuns[level].cans) << "level " << level;
            EXPECT_EQ(board.slots[0].time, adaRuns[level].time);
            EXPECT_EQ(board.slots[1].items, beaRuns[level].cans) << "level " << level;
            EXPECT_EQ(board.slots[1].time, beaRuns[level].time);
            EXPECT_EQ(board.slots[0].totalItems, adaCans);
            EXPECT_EQ(board.slots[1].totalItems, beaCans);
            EXPECT_EQ(board.slots[0].levelDone, 1u);
        }
        // The host continues: the next level, or after the third the end.
        ada->StartNextLevel();
        ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == static_cast<size_t>(level) + 2; }));
        if (level < 2) {
            // Everyone's level results start afresh on both copies, the
            // totals stay.
            for (const QMPlay* s : {ada, bea}) {
                const MatchStandings board = s->Standings();
                for (i32 slot : {0, 1}) {
                    EXPECT_EQ(board.slots[slot].finished, 0u) << "level " << level << ", slot " << slot;
                    EXPECT_EQ(board.slots[slot].items, 0u);
                    EXPECT_EQ(board.slots[slot].time, 0u);
                    EXPECT_EQ(board.slots[slot].levelDone, 0u);
                }
                EXPECT_EQ(board.slots[0].totalItems, adaCans);
                EXPECT_EQ(board.slots[1].totalTime, beaTime);
            }
        }
    }
    EXPECT_EQ(told.starts.back(), "");
    EXPECT_EQ(QuitReason, QUIT_GAME_OVER);
    // The match's end keeps the last level as it was: the final board finds
    // everyone finished, with the sums of the three levels.
    for (const QMPlay* s : {ada, bea}) {
        const MatchStandings board = s->Standings();
        EXPECT_EQ(board.slots[0].finished, 1u);
        EXPECT_EQ(board.slots[1].finished, 1u);
        EXPECT_EQ(board.slots[0].totalTime, 1500u + 900u + 2000u);
        EXPECT_EQ(board.slots[0].totalItems, 5u);
        EXPECT_EQ(board.slots[1].totalTime, 1700u + 1100u + 800u);
        EXPECT_EQ(board.slots[1].totalItems, 5u);
    }
}

TEST_F(SessionResultsTest, ALevelCountsOnceAndNothingTakenAfterItsEndCounts)
{
    StartMatch({"ndomesa", "nkitcha"});
    Play(*ada, {2, 1000});
    ada->FinishLevel();  // the level session never asks twice, but once it is
    ada->TakeFilmCan();  // a can taken on the way out of the level
    const MatchStandings own = ada->Standings();
    EXPECT_EQ(own.slots[0].items, 2u);
    EXPECT_EQ(own.slots[0].totalItems, 2u);
    EXPECT_EQ(own.slots[0].totalTime, 1000u);
    EXPECT_EQ(own.slots[0].levelDone, 1u);
    EXPECT_EQ(own.localSlot, 0);
    EXPECT_TRUE(own.host);
    EXPECT_FALSE(bea->Standings().host);
    // The finish goes out at once, however recently a status went.
    ASSERT_TRUE(pumpUntil([&] { return bea->Standings().slots[0].finished == 1; }));
    EXPECT_EQ(bea->Standings().slots[0].totalItems, 2u);

    // The next level's cans are the next level's.
    ada->StartNextLevel();
    ada->TakeFilmCan();
    EXPECT_EQ(ada->Standings().slots[0].items, 1u);
    EXPECT_EQ(ada->Standings().slots[0].totalItems, 2u);
}

// A copy that finishes a level before it hears from another player does
// not rank him by the level before: his row waits for his news.
TEST_F(SessionResultsTest, ACopyDoesNotRankAPlayerByTheLevelBefore)
{
    StartMatch({"ndomesa", "nkitcha"});
    Play(*ada, {1, 1000});
    Play(*bea, {3, 1200});
    ASSERT_TRUE(BothFinished());
    ada->StartNextLevel();
    ASSERT_TRUE(pumpUntil([&] { return told.starts.size() == 2; }));
    Play(*ada, {0, 700});
    const QMPlaySlot beaOnAda = ada->Standings().slots[1];
    EXPECT_EQ(beaOnAda.finished, 0u) << "Bea is ranked by her last level";
    EXPECT_EQ(beaOnAda.items, 0u);
    EXPECT_EQ(beaOnAda.totalItems, 3u);
}

}  // namespace
