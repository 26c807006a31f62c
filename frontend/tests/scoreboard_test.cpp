// The scoreboards and the replay screen on a desktop with digit images of
// their own colour: the count-up settles the score from the ones place up,
// a skip shows what the count-up ends with, values that do not fit a place
// show 0, the toggles of two players, Continue's next world, and the replay
// screen's rows and its world buttons.
#include "framework/gui_static_text.h"
#include "frontend/final_scoreboard_scr.h"
#include "frontend/hscore_scr.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/replay_scr.h"
#include "frontend/scoreboard_scr.h"
#include "frontend/screen_ids.h"
#include "frontend/tests/screen_fixture.h"
#include "gamedata/level_manager.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using framework_testing::pixel565;

namespace {

constexpr const char* kDigitNames[10] = {"Izero", "Ione", "Itwo",   "Ithree", "Ifour",
                                         "Ifive", "Isix", "Iseven", "Ieight", "Inine"};

u32 digitColour(int digit) { return forge::opaque(static_cast<u8>(16 + 24 * digit), 64, static_cast<u8>(240 - 20 * digit)); }

constexpr POINT kScoreAt{149, 165};
// The per-level scoreboard's item places in the screen's order.
constexpr POINT kLives[2] = {{393, 271}, {423, 271}};
constexpr POINT kPosters[2] = {{257, 290}, {337, 290}}, kOskars[2] = {{257, 340}, {337, 340}},
                kFilmCans[2] = {{257, 240}, {337, 240}};

class ScoreboardTest : public frontend_testing::ResultsScreenTest {
protected:
    ScoreboardTest()
    {
        std::vector<forge::PackageEntry> images;
        auto picture = [](u32 colour) { return forge::writeKimg(forge::plainKimg(forge::Picture(24, 30, colour), 3)); };
        for (int d = 0; d < 10; ++d)
            images.push_back({kDigitNames[d], picture(digitColour(d))});
        images.push_back({"Ispin", picture(forge::opaque(128, 128, 128))});
        WriteProgramFile("spinnums.res", forge::writePackage(images));
        // The wheel: four frames of the same picture.
        forge::AnimRecord spin;
        spin.name = "Aspin";
        spin.width = 24;
        spin.height = 30;
        spin.images = {"spinnums:Ispin"};
        spin.layers.push_back({0, std::vector<forge::AnimCell>(4, forge::AnimCell{0})});
        WriteProgramFile("spinnums.a", forge::writePackage({{spin.name, forge::writeAnim(spin)}}));
        SetDifficulty(1);
    }
    ~ScoreboardTest() override { SetDifficulty(savedDifficulty_); }

    static void SetDifficulty(u32 value)
    {
        if (gameDataHooks.difficulty)
            *gameDataHooks.difficulty = static_cast<i32>(value);
    }

    // The digit that the place at `at` shows, -1 for none.
    int Digit(POINT at)
    {
        const u32 shown = At(at.x + 4, at.y + 4);
        for (int d = 0; d < 10; ++d)
            if (shown == pixel565(digitColour(d)))
                return d;
        return -1;
    }
    std::string Score()
    {
        std::string digits;
        for (int k = 0; k < CSpinBoardScr::kScorePlaces; ++k) {
            const int d = Digit({kScoreAt.x + 40 * k, kScoreAt.y});
            digits += d < 0 ? '-' : static_cast<char>('0' + d);
        }
        return digits;
    }
    // Lives, then posters, oskars and film cans, each collected and missed.
    std::vector<int> Items()
    {
        return {Digit(kLives[0]),   Digit(kLives[1]),  Digit(kPosters[0]),  Digit(kPosters[1]),
                Digit(kOskars[0]),  Digit(kOskars[1]), Digit(kFilmCans[0]), Digit(kFilmCans[1])};
    }

    // Player 1 finished world 1 with 1234567 points over worlds 0 and 1.
    void FinishedWorld1()
    {
        LocalPlayer.m_levelIndex = 1;
        LocalPlayer.m_levelScore[0] = 1200000;
        LocalPlayer.m_levelScore[1] = 34567;
        LocalPlayer.m_levelScore[2] = 900;  // not yet reached: not counted
        LocalPlayer.m_levelPlayed[0] = LocalPlayer.m_levelPlayed[1] = 1;
        LocalPlayer.m_lives = 3;
        LocalPlayer.m_levelPosters[1] = 2;
        LocalPlayer.m_levelOskars[1] = 1;
        LocalPlayer.m_levelFilmCans[1] = 12;  // more than one place holds
        LevelPosterTotal = 5;
        LevelOskarTotal = 1;
        LevelFilmCanTotal = 11;  // fewer than collected: the missed count is negative
    }

    // Frames until the count-up reaches the state (a cycle is one run of
    // the four-frame wheel at 100 ms a frame); false when it does not.
    bool UntilState(const CSpinBoardScr* board, i32 state)
    {
        for (int i = 0; i < 400 && board->m_countState != state; ++i)
            Frame();
        return board->m_countState == state;
    }

    CScoreboardScr* Board(int flag)
    {
        gui->ShowScoreboard(flag);
        return Current<CScoreboardScr>();
    }

private:
    u32 savedDifficulty_ = gameDataHooks.difficulty ? static_cast<u32>(*gameDataHooks.difficulty) : 1;
};

TEST_F(ScoreboardTest, TheCountUpSettlesTheScoreFromTheOnesUpAndASkipShowsTheSame)
{
    FinishedWorld1();
    CScoreboardScr* board = Board(1);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_countState, CSpinBoardScr::kCountStart);
    EXPECT_FALSE(board->m_continue->IsVisible());
    EXPECT_FALSE(board->m_replay->IsVisible());
    // The first cycle spins every place, the next seven settle one place
    // each from the ones up, then the items stand.
    const char* expected[] = {"-------", "------7", "-----67", "----567", "---4567", "--34567", "-234567", "1234567"};
    for (i32 state = 7; state >= 0; --state) {
        ASSERT_TRUE(UntilState(board, state));
        Frame();
        EXPECT_EQ(Score(), expected[7 - state]) << state;
        EXPECT_EQ(Items(), std::vector<int>(8, -1)) << state;
    }
    ASSERT_TRUE(UntilState(board, CSpinBoardScr::kCountDone));
    Frame();
    const std::vector<int> items = {0, 3, 2, 3, 1, 0, 0, 0};
    EXPECT_EQ(Items(), items);
    EXPECT_TRUE(board->m_continue->IsVisible());
    EXPECT_TRUE(board->m_replay->IsVisible());
    EXPECT_EQ(desktop->GetFocus(), static_cast<KGuiWindow*>(board->m_continue));
    EXPECT_EQ(board->m_toggles[0], nullptr);
    Frames(3);
    EXPECT_EQ(Score(), "1234567");

    // A key after two cycles shows the same numbers at once.
    board = Board(1);
    ASSERT_TRUE(UntilState(board, 5));
    KeyUp(board, VK_SPACE);
    Frame();
    EXPECT_EQ(board->m_countState, CSpinBoardScr::kCountDone);
    EXPECT_EQ(Score(), "1234567");
    EXPECT_EQ(Items(), items);
    Frames(10);
    EXPECT_EQ(Score(), "1234567");
    EXPECT_EQ(Items(), items);

    // Back from the replay screen the numbers stand from the first frame.
    board = Board(0);
    EXPECT_EQ(board->m_countState, CSpinBoardScr::kCountDone);
    Frame();
    EXPECT_EQ(Score(), "1234567");
    EXPECT_EQ(Items(), items);
}

// A toggle while the score still counts shows the chosen player's numbers,
// and no later cycle writes the other's over them.
TEST_F(ScoreboardTest, TwoPlayersToggleBetweenTheirNumbersAlsoDuringTheCountUp)
{
    FinishedWorld1();
    NumLocalPlayers = 2;
    CurrentPlayer = 1;
    SetStored(2, "levelscore0", 7000);
    SetStored(2, "levelscore1", 654);
    SetStored(2, "levelscore2", 5);  // beyond the current world
    SetStored(2, "lives", 12);
    SetStored(2, "levelposters1", 4);
    CScoreboardScr* board = Board(1);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(board->m_toggles[0], nullptr);
    ASSERT_NE(board->m_toggles[1], nullptr);
    EXPECT_EQ(board->m_toggles[0]->GetCheck(), 1);
    EXPECT_TRUE(board->m_toggles[0]->IsDisabled());
    EXPECT_FALSE(board->m_toggles[1]->IsDisabled());
    ASSERT_TRUE(UntilState(board, 4));
    desktop->SendMessage(board, WM_COMMAND, CSpinBoardScr::kPlayer2Id, 0);
    EXPECT_EQ(CurrentPlayer, 1);
    Frames(60);
    EXPECT_EQ(Score(), "0007654");
    EXPECT_EQ(Items(), (std::vector<int>{1, 2, 4, 1, 0, 1, 0, 0}));
    EXPECT_EQ(board->m_toggles[1]->GetCheck(), 1);
    EXPECT_TRUE(board->m_toggles[1]->IsDisabled());
    EXPECT_FALSE(board->m_toggles[0]->IsDisabled());
    // Two players never get Replay.
    EXPECT_FALSE(board->m_replay->IsVisible());
    EXPECT_TRUE(board->m_continue->IsVisible());

    desktop->SendMessage(board, WM_COMMAND, CSpinBoardScr::kPlayer1Id, 0);
    Frame();
    EXPECT_EQ(Score(), "1234567");
    EXPECT_EQ(CurrentPlayer, 1);
}

TEST_F(ScoreboardTest, ContinueStartsTheWorldAfterTheLastOnePlayed)
{
    struct Case {
        std::vector<int> played;
        i32 current;
        i32 next;
    };
    for (const Case& c : {Case{{0, 1}, 1, 2}, {{0, 2}, 1, 3}, {{}, 1, 2}, {{}, -1, 0}, {{3}, 3, 4}}) {
        frontend_testing::PlayerResults{}.Into(LocalPlayer);
        for (int world : c.played)
            LocalPlayer.m_levelPlayed[world] = 1;
        LocalPlayer.m_levelIndex = c.current;
        EXPECT_EQ(NextWorldToPlay(), c.next);
    }
    frontend_testing::PlayerResults{}.Into(LocalPlayer);
    LocalPlayer.m_levelPlayed[0] = LocalPlayer.m_levelPlayed[1] = 1;
    CScoreboardScr* board = Board(0);
    ASSERT_NE(board, nullptr);
    desktop->SendMessage(board, WM_COMMAND, CSpinBoardScr::kContinueId, 0);
    Frame();
    EXPECT_EQ(gui->m_done, 1);
    EXPECT_EQ(std::string(CurrentLevelName), LevelManager::GetFirstLevel(2));
    EXPECT_EQ(std::string(CurrentLevelName), "micea");

    // Past the last world the game ends.
    LocalPlayer.m_levelPlayed[3] = 1;
    gui->m_done = 0;
    board = Board(0);
    EXPECT_TRUE(board->OnCancel());  // Esc
    Frame();
    EXPECT_EQ(gui->m_done, 1);
    EXPECT_EQ(std::string(CurrentLevelName), "END");
}

TEST_F(ScoreboardTest, TheFinalScoreboardSumsThePlayedWorldsAndOffersReplayOnlyWithLivesLeft)
{
    LocalPlayer.m_levelPlayed[0] = LocalPlayer.m_levelPlayed[2] = 1;
    LocalPlayer.m_levelScore[0] = 100;
    LocalPlayer.m_levelScore[1] = 5000;  // not played
    LocalPlayer.m_levelScore[2] = 20;
    LocalPlayer.m_levelIndex = 2;
    struct Case {
        i32 players, lives;
        bool replay;
    };
    for (const Case& c : {Case{1, 2, true}, {1, 0, false}, {1, -1, false}, {2, 2, false}}) {
        NumLocalPlayers = c.players;
        LocalPlayer.m_lives = c.lives;
        gui->ShowFinalScoreboard(0);
        auto* board = Current<CFinalScoreboardScr>();
        ASSERT_NE(board, nullptr);
        Frame();
        EXPECT_EQ(board->m_replay->IsVisible(), c.replay) << c.players << " " << c.lives;
        EXPECT_TRUE(board->m_continue->IsVisible());
        std::string score;
        for (int k = 0; k < CSpinBoardScr::kScorePlaces; ++k) {
            const int d = Digit({179 + 40 * k, 143});
            score += d < 0 ? '-' : static_cast<char>('0' + d);
        }
        EXPECT_EQ(score, "0000120");
    }
    // "Control Booth" leads to the name entry when the whole game's total
    // earns a place, else back to play. Without a table file every entry is
    // 0, so any total above 0 earns one.
    NumLocalPlayers = 1;
    for (const bool earns : {true, false}) {
        if (!earns)
            std::fill(std::begin(LocalPlayer.m_levelScore), std::end(LocalPlayer.m_levelScore), 0);
        gui->ShowFinalScoreboard(0);
        auto* board = Current<CFinalScoreboardScr>();
        ASSERT_NE(board, nullptr);
        desktop->SendMessage(board, WM_COMMAND, CSpinBoardScr::kContinueId, 0);
        Frame();
        auto* scores = Current<CHScoreScr>();
        EXPECT_EQ(scores != nullptr && scores->m_mode == CHScoreScr::kNameEntryMode, earns);
        EXPECT_EQ(gui->m_done, earns ? 0 : 1);
    }
}

// Rows only for the played worlds that have a name, in world order at 30 px
// steps; a world's button plays it again from its first level.
TEST_F(ScoreboardTest, TheReplayScreenListsThePlayedWorldsAndPlaysOneAgain)
{
    LocalPlayer.m_levelPlayed[0] = LocalPlayer.m_levelPlayed[2] = 1;
    LocalPlayer.m_levelPlayed[5] = 1;  // no such world
    LocalPlayer.m_levelScore[2] = 4321;
    LocalPlayer.m_levelPosters[2] = 3;
    LocalPlayer.m_levelOskars[2] = 1;
    LocalPlayer.m_levelFilmCans[2] = 7;
    gui->ShowReplayScr(1);
    auto* replay = Current<CReplayScr>();
    ASSERT_NE(replay, nullptr);
    EXPECT_EQ(replay->m_returnTo, 1);
    for (int r = 0; r < CReplayScr::kRowCount; ++r)
        EXPECT_EQ(replay->m_rows[r].world != nullptr, r == 0 || r == 2) << r;
    const CReplayScr::Row& iceberg = replay->m_rows[2];
    EXPECT_EQ(iceberg.world->TextBlock().Lines(), std::vector<std::string>{"Iceberg"});
    EXPECT_EQ(iceberg.world->m_windowRect.top, 180);
    EXPECT_EQ(iceberg.score->TextBlock().Lines(), std::vector<std::string>{"4321"});
    const LevelManager* rules = GetLevelManager();
    const i32 filmCans = rules ? rules->GetFilmCans(2) : 0;
    EXPECT_EQ(iceberg.filmCans->TextBlock().Lines(), std::vector<std::string>{"7/" + std::to_string(filmCans)});
    EXPECT_EQ(desktop->GetFocus(), static_cast<KGuiWindow*>(replay->m_done));

    // DONE goes back to the scoreboard, whose numbers stand at once.
    desktop->SendMessage(replay, WM_COMMAND, kDoneItemId, 0);
    Frame();
    auto* board = Current<CScoreboardScr>();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_countState, CSpinBoardScr::kCountDone);

    gui->ShowReplayScr(1);
    replay = Current<CReplayScr>();
    ASSERT_NE(replay, nullptr);
    QuitReason = 6;
    desktop->SendMessage(replay, WM_COMMAND, 3, 0);  // the Iceberg's button
    Frame();
    EXPECT_EQ(gui->m_done, 1);
    EXPECT_EQ(QuitReason, 0);
    EXPECT_EQ(std::string(CurrentLevelName), LevelManager::GetFirstLevel(2));
    EXPECT_EQ(LocalPlayer.m_levelScore[2], 0);
    EXPECT_EQ(LocalPlayer.m_levelPosters[2] + LocalPlayer.m_levelOskars[2] + LocalPlayer.m_levelFilmCans[2], 0);
    EXPECT_EQ(LocalPlayer.m_levelPlayed[2], 1);
}

}  // namespace
