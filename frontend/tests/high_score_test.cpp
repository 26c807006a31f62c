// The high-score table in "hscore.log" and the screen that shows it and
// takes the names of new entries: where a total goes in, what the file
// holds at each step, the name grid's input, two players one after the
// other, and a file that is missing or damaged.
#include "frontend/edit_grid.h"
#include "frontend/high_score_file.h"
#include "frontend/hscore_scr.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/tests/screen_fixture.h"
#include "gamedata/data_store.h"
#include "platform/file.h"
#include "platform/log.h"
#include "tests/support/testing.h"
#include "tests/support/file_trouble.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

class HighScoreTest : public frontend_testing::ResultsScreenTest {
protected:
    std::filesystem::path TableFile() const { return UserFolder() / "mirthwick" / kHighScoreFile; }

    // A table of ten entries written as the game writes it.
    void WriteTable(const std::vector<std::pair<std::string, std::string>>& entries)
    {
        DataStore table(kHighScoreFolder, kHighScoreFile);
        for (size_t i = 0; i < entries.size(); ++i)
            table.Set(kHighScoreNameSection, std::to_string(i + 1), DataValue::FromString(entries[i].first));
        for (size_t i = 0; i < entries.size(); ++i)
            table.Set(kHighScoreSection, std::to_string(i + 1), DataValue::FromString(entries[i].second));
        ASSERT_TRUE(table.SaveText());
    }

    // The entry of rank 1..10 as the file holds it now: {name, score}.
    static std::pair<std::string, std::string> Stored(int rank)
    {
        DataStore table(kHighScoreFolder, kHighScoreFile);
        table.LoadText(true);
        return {HighScoreNameOf(table, rank), std::to_string(HighScoreOf(table, rank))};
    }

    void PlayerTotal(i32 player, i32 total)
    {
        if (player == CurrentPlayer)
            LocalPlayer.m_levelScore[1] = total;
        else
            SetStored(player, "levelscore1", total);
    }

    CHScoreScr* EnterNames()
    {
        EXPECT_TRUE(gui->ShowHighScores(true));
        return Current<CHScoreScr>();
    }
    CEditGrid& Grid(CHScoreScr* scores) { return *scores->m_grid; }
};

TEST(HighScoreText, ScoresAreTheirTextsLeadingDigits)
{
    struct Case {
        const char* text;
        i32 value;
    };
    for (const Case& c : {Case{"1234", 1234}, {"12abc", 12}, {"", 0}, {"abc", 0}, {" 77", 77}, {"-5", -5},
                          {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}}) {
        DataStore table(".", "none");
        table.Set(kHighScoreSection, "3", DataValue::FromString(c.text));
        EXPECT_EQ(HighScoreOf(table, 3), c.value) << '"' << c.text << '"';
    }
    DataStore empty(".", "none");
    EXPECT_EQ(HighScoreOf(empty, 1), 0);
    EXPECT_EQ(HighScoreNameOf(empty, 1), "");
}

// Where a total goes into the built-in table (1000000 .. 5000, 1000), and
// that the file holds it at once, under "UNKNOWN" until a name is typed.
TEST_F(HighScoreTest, ATotalGoesInBelowEqualScoresAndPushesTheRestDown)
{
    struct Case {
        i32 total;
        int row;  // -1: no place
    };
    for (const Case& c : {Case{1000, -1}, {999, -1}, {5000, 9}, {5001, 8}, {1001, 9}, {2000000, 0}, {500000, 2}}) {
        std::filesystem::remove(TableFile());
        delete gui->m_highScores;
        gui->m_highScores = nullptr;  // as at the start of a run
        LocalPlayer.m_levelScore[0] = c.total;
        if (c.row < 0) {
            // The check counts the table a screen wrote; without a file
            // every total would qualify.
            DataStore table(kHighScoreFolder, kHighScoreFile);
            SetDefaultHighScores(table);
            ASSERT_TRUE(table.SaveText());
            EXPECT_EQ(gui->CheckHighScores(), 0) << c.total;
            EXPECT_FALSE(gui->ShowHighScores(true)) << c.total;
            EXPECT_EQ(Current<CHScoreScr>(), nullptr);
            continue;
        }
        CHScoreScr* scores = EnterNames();
        ASSERT_NE(scores, nullptr);
        EXPECT_EQ(scores->m_entryRow, c.row) << c.total;
        EXPECT_EQ(Stored(c.row + 1), std::make_pair(std::string("UNKNOWN"), std::to_string(c.total))) << c.total;
        // The entries below moved down by one; the old tenth is gone.
        const auto above = Stored(c.row);
        if (c.row > 0) {
            EXPECT_NE(above.first, "UNKNOWN");
        }
        EXPECT_NE(Stored(10).first, "Gorm") << c.total;
        EXPECT_EQ(Grid(scores).CellText(c.row, 0), "");
        EXPECT_FALSE(Grid(scores).IsReadOnly(c.row, 0));
        EXPECT_TRUE(Grid(scores).IsReadOnly(c.row, 1));
        Type(scores->m_grid, "Bo");
        KeyUp(scores->m_grid, VK_RETURN);
        EXPECT_EQ(Stored(c.row + 1), std::make_pair(std::string("Bo"), std::to_string(c.total)));
        EXPECT_EQ(scores->m_entryRow, -1);
        EXPECT_EQ(desktop->GetFocus(), static_cast<KGuiWindow*>(scores->m_done));
        // Done ends the entry: back to play.
        gui->m_done = 0;
        desktop->SendMessage(scores, WM_COMMAND, kDoneItemId, 0);
        Frames(2);
        EXPECT_EQ(gui->m_done, 1);
    }
}

TEST_F(HighScoreTest, TheNameCellTakesTenCharactersButNoQuote)
{
    LocalPlayer.m_levelScore[0] = 60000;
    CHScoreScr* scores = EnterNames();
    ASSERT_NE(scores, nullptr);
    ASSERT_EQ(scores->m_entryRow, 4);
    CEditGrid& grid = Grid(scores);
    struct Case {
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{"A\"b", "Ab"}, {"~\x7f\x1f", "Ab"}, {"cdefghijklm", "Abcdefghij"}, {"\b", "Abcdefghi"},
                          {"\b\b\b\b\b\b\b\b\b\b", ""}, {"}{ 1", "}{ 1"}}) {
        for (const char* at = c.typed; *at; ++at) {
            if (*at == '\b')
                KeyUp(scores->m_grid, VK_BACK);
            else
                Type(scores->m_grid, std::string(1, *at));
        }
        EXPECT_EQ(grid.CellText(4, 0), c.shown) << c.typed;
    }
    // A cell that is read-only takes nothing.
    grid.SetCursor(3, 0);
    Type(scores->m_grid, "x");
    EXPECT_EQ(grid.CellText(3, 0), "Wumble");
    // Done keeps the name typed.
    grid.SetCursor(4, 0);
    desktop->SendMessage(scores, WM_COMMAND, kDoneItemId, 0);
    EXPECT_EQ(Stored(5), std::make_pair(std::string("}{ 1"), std::string("60000")));
}

TEST_F(HighScoreTest, AnEmptyNameIsKeptAsUnknownAndTheCursorKeysDoNotEndTheScreen)
{
    LocalPlayer.m_levelScore[0] = 1500;
    CHScoreScr* scores = EnterNames();
    ASSERT_NE(scores, nullptr);
    // The grid tells of Up and Down with the screen's own end message; only
    // the screen's own ends it.
    KeyUp(scores->m_grid, VK_UP | kExtendedKey);
    KeyUp(scores->m_grid, VK_DOWN | kExtendedKey);
    Frames(2);
    EXPECT_EQ(gui->m_done, 0);
    EXPECT_EQ(Current<CHScoreScr>(), scores);
    desktop->SendMessage(scores, WM_COMMAND, kDoneItemId, 0);
    EXPECT_EQ(Stored(10), std::make_pair(std::string("UNKNOWN"), std::string("1500")));
    Frames(2);
    EXPECT_EQ(gui->m_done, 1);
}

TEST_F(HighScoreTest, TheListShowsTheBuiltInTableItWroteAndTakesNoTyping)
{
    ASSERT_TRUE(gui->ShowHighScores(false));
    CHScoreScr* scores = Current<CHScoreScr>();
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->m_entryRow, -1);
    EXPECT_FALSE(Grid(scores).CursorEditable());
    Type(scores->m_grid, "x");
    EXPECT_EQ(Grid(scores).CellText(0, 0), "Tobbo");
    EXPECT_EQ(Grid(scores).CellText(9, 1), "1000");
    // Without a file the screen wrote the built-in table, names first.
    const std::string written = testing_support::readFile(TableFile());
    EXPECT_LT(written.find(kHighScoreNameSection), written.find(std::string("section ") + kHighScoreSection + "\r\n"))
        << written;
    EXPECT_EQ(Stored(10), std::make_pair(std::string("Gorm"), std::string("1000")));
}

// Both players earn a place: the higher total enters first (player 1 on a
// tie) under a preset name that the first keystroke replaces.
TEST_F(HighScoreTest, TwoPlayersEnterOneAfterTheOtherTheHigherTotalFirst)
{
    struct Case {
        i32 total1, total2;
        i32 first;
        int firstRank, secondRank;
    };
    for (const Case& c : {Case{45000, 60000, 2, 5, 7}, {60000, 45000, 1, 5, 7}, {45000, 45000, 1, 6, 7}}) {
        std::filesystem::remove(TableFile());
        NumLocalPlayers = 2;
        CurrentPlayer = 1;
        PlayerTotal(1, c.total1);
        PlayerTotal(2, c.total2);
        ASSERT_EQ(gui->CheckHighScores(), 3);
        CHScoreScr* scores = EnterNames();
        ASSERT_NE(scores, nullptr);
        EXPECT_EQ(scores->m_enteringPlayer, c.first);
        const i32 row = scores->m_entryRow;
        EXPECT_EQ(Grid(scores).CellText(row, 0), "Player" + std::to_string(c.first));
        Type(scores->m_grid, "Z");
        EXPECT_EQ(Grid(scores).CellText(row, 0), "Z");
        Type(scores->m_grid, "y");
        EXPECT_EQ(Grid(scores).CellText(row, 0), "Zy");
        desktop->SendMessage(scores, WM_COMMAND, kDoneItemId, 0);
        // The other player's turn, with his own preset name.
        const i32 second = 3 - c.first;
        EXPECT_EQ(scores->m_enteringPlayer, second);
        ASSERT_GE(scores->m_entryRow, 0);
        EXPECT_EQ(Grid(scores).CellText(scores->m_entryRow, 0), "Player" + std::to_string(second));
        KeyUp(scores->m_grid, VK_BACK);
        EXPECT_EQ(Grid(scores).CellText(scores->m_entryRow, 0), "");
        gui->m_done = 0;
        desktop->SendMessage(scores, WM_COMMAND, kDoneItemId, 0);
        Frames(2);
        EXPECT_EQ(gui->m_done, 1);
        const i32 high = std::max(c.total1, c.total2), low = std::min(c.total1, c.total2);
        EXPECT_EQ(Stored(c.firstRank), std::make_pair(std::string("Zy"), std::to_string(high)));
        EXPECT_EQ(Stored(c.secondRank), std::make_pair(std::string("UNKNOWN"), std::to_string(low)));
    }
}

TEST_F(HighScoreTest, WhenTheFirstEntryPushesTheSecondPlayerOutTheScreenEndsAfterOneName)
{
    NumLocalPlayers = 2;
    CurrentPlayer = 1;
    PlayerTotal(1, 1500);
    PlayerTotal(2, 1200);
    CHScoreScr* scores = EnterNames();
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->m_enteringPlayer, 1);
    desktop->SendMessage(scores, WM_COMMAND, kDoneItemId, 0);
    Frames(2);
    EXPECT_EQ(gui->m_done, 1);
    EXPECT_EQ(Stored(9), std::make_pair(std::string("Fizbet"), std::string("5000")));
    EXPECT_EQ(Stored(10), std::make_pair(std::string("Player1"), std::string("1500")));
}

// The check reads the table at its first call of the run only; without a
// file every entry counts 0, so any total of a first run qualifies.
TEST_F(HighScoreTest, TheCheckReadsTheTableOnceARunAndAMissingFileCountsAsZeros)
{
    LocalPlayer.m_levelScore[0] = 1;
    EXPECT_EQ(gui->CheckHighScores(), 1);
    EXPECT_FALSE(std::filesystem::exists(TableFile())) << "the check writes nothing";
    WriteTable(std::vector<std::pair<std::string, std::string>>(10, {"Best", "2000"}));
    EXPECT_EQ(gui->CheckHighScores(), 1) << "a table saved since is not read";
    EXPECT_TRUE(gui->ShowHighScores(true));
}

TEST_F(HighScoreTest, TheCheckDoesNotSeeATableSavedAfterItsFirstRead)
{
    WriteTable(std::vector<std::pair<std::string, std::string>>(10, {"Best", "2000"}));
    LocalPlayer.m_levelScore[0] = 1500;
    EXPECT_EQ(gui->CheckHighScores(), 0);
    WriteTable(std::vector<std::pair<std::string, std::string>>(10, {"Low", "10"}));
    EXPECT_EQ(gui->CheckHighScores(), 0);
    EXPECT_FALSE(gui->ShowHighScores(true));
}

// A file that cannot be read counts 0 for the check and shows the built-in
// table, and nothing is ever written over it: the player's table in it
// would be lost.
TEST_F(HighScoreTest, AFileThatCannotBeReadIsLeftAlone)
{
    // A file without read permission stops root too.
    testing_support::PermissionsForRoot asAnyUser;
    std::filesystem::create_directories(TableFile().parent_path());
    for (const testing_support::UnreadableKind& kind : testing_support::unreadableKinds()) {
        SCOPED_TRACE(kind.what);
        kind.make(TableFile());
        const std::string before = testing_support::describeEntry(TableFile());
        LocalPlayer.m_levelScore[0] = 1500;
        delete gui->m_highScores;
        gui->m_highScores = nullptr;  // as at the start of a run
        EXPECT_EQ(gui->CheckHighScores(), 1);
        CHScoreScr* scores = EnterNames();
        ASSERT_NE(scores, nullptr);
        EXPECT_EQ(Grid(scores).CellText(0, 0), "Tobbo");
        EXPECT_EQ(Grid(scores).CellText(9, 1), "1500");
        Grid(scores).SetCellText(9, 0, "Me");
        scores->OnDone();
        EXPECT_EQ(testing_support::describeEntry(TableFile()), before);
        EXPECT_FALSE(std::filesystem::exists(UserFolder() / "mirthwick" / kDamagedHighScoreFile));
        std::filesystem::remove_all(TableFile());
    }
}

// A damaged file of which no copy can be kept is not written over either.
TEST_F(HighScoreTest, ADamagedFileThatCannotBeKeptIsNotWrittenOver)
{
    const std::string damaged = "\x01\x02 no table here \xff";
    std::filesystem::create_directories(UserFolder() / "mirthwick" / kDamagedHighScoreFile / "inside");
    testing_support::writeFile(TableFile(), damaged);
    LocalPlayer.m_levelScore[0] = 1500;
    CHScoreScr* scores = EnterNames();
    ASSERT_NE(scores, nullptr);
    scores->OnDone();
    EXPECT_EQ(testing_support::readFile(TableFile()), damaged);
}

// A file that holds no table shows the built-in one and stays as it is
// until a new entry replaces it; then it is kept beside the new table.
TEST_F(HighScoreTest, ADamagedFileShowsTheBuiltInTableAndIsKept)
{
    const std::string damaged = "\x01\x02 no table here \xff";
    std::filesystem::create_directories(TableFile().parent_path());
    testing_support::writeFile(TableFile(), damaged);
    ASSERT_TRUE(gui->ShowHighScores(false));
    CHScoreScr* scores = Current<CHScoreScr>();
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(Grid(scores).CellText(0, 0), "Tobbo");
    EXPECT_EQ(Grid(scores).CellText(9, 1), "1000");
    EXPECT_EQ(testing_support::readFile(TableFile()), damaged);

    LocalPlayer.m_levelScore[0] = 1500;
    EXPECT_EQ(gui->CheckHighScores(), 1);
    scores = EnterNames();
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(testing_support::readFile(UserFolder() / "mirthwick" / kDamagedHighScoreFile), damaged);
    EXPECT_EQ(Stored(1), std::make_pair(std::string("Tobbo"), std::string("1000000")));
    EXPECT_EQ(Stored(10), std::make_pair(std::string("UNKNOWN"), std::string("1500")));
}

// A table of ten entries P1..P10 as the game writes it, and the same text
// cut in the ways a reader can tell.
class CutTableTest : public HighScoreTest {
protected:
    void SetUp() override
    {
        HighScoreTest::SetUp();
        std::vector<std::pair<std::string, std::string>> entries;
        for (int rank = 1; rank <= kHighScoreEntries; ++rank)
            entries.push_back({std::string("P").append(std::to_string(rank)), std::to_string(1000 - rank)});
        WriteTable(entries);
        whole = testing_support::readFile(TableFile());
    }

    struct Cut {
        const char* what;
        std::string bytes;
        const char* said;  // the damage the log names
    };
    std::vector<Cut> Cuts() const
    {
        const size_t scores = whole.find("highscore\r\n");
        const size_t sixth = whole.find("\r\nstring 6 ", scores);
        const size_t third = whole.find("P3");
        const size_t fourth = whole.find("string 4 ", scores);
        return {
            {"after five scores", whole.substr(0, sixth), "it holds 10 of the 10 names and 5 of the 10 scores"},
            {"after the names", whole.substr(0, whole.rfind("section", scores)), "it holds 10 of the 10 names and 0 of the 10 scores"},
            {"inside a name", whole.substr(0, third + 1), "ends inside a quoted word"},
            {"inside an entry", whole.substr(0, fourth + 8), "ends inside an entry"},
        };
    }

    std::string whole;
};

// A table cut short keeps what it holds, and the log says what is wrong
// with it; a whole one is read without a word.
TEST_F(CutTableTest, ATableCutShortIsSaidInTheLogAndCountsAsDamaged)
{
    std::vector<Cut> cases = Cuts();
    cases.push_back({"whole", whole, nullptr});
    for (const Cut& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::writeFile(TableFile(), c.bytes);
        testing_support::TempDir logs;
        const std::string log = (logs / "test.log").string();
        logSetFile(fileCreate(log.c_str()));
        DataStore table(kHighScoreFolder, kHighScoreFile);
        const HighScoreFile loaded = LoadHighScoreTable(table);
        logSetFile(nullptr);
        const std::string said = testing_support::readFile(log);
        if (c.said) {
            EXPECT_EQ(loaded, HighScoreFile::Damaged);
            EXPECT_NE(said.find(std::string("hscore.log is damaged or ends early (") + c.said + ")"),
                      std::string::npos)
                << said;
        } else {
            EXPECT_EQ(loaded, HighScoreFile::Read);
            EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
        }
        EXPECT_EQ(HighScoreNameOf(table, 1), "P1");
    }
}

// The first new entry over a table cut short keeps the cut file as
// hscore.log.damaged, once: the name typed next is saved over the table
// that is whole by then, and the copy stays as it was.
TEST_F(CutTableTest, ATableCutShortIsKeptOnceBeforeANewEntryReplacesIt)
{
    for (const Cut& c : Cuts()) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path kept = UserFolder() / "mirthwick" / kDamagedHighScoreFile;
        std::filesystem::remove(kept);
        testing_support::writeFile(TableFile(), c.bytes);
        delete gui->m_highScores;
        gui->m_highScores = nullptr;  // as at the start of a run
        LocalPlayer.m_levelScore[0] = 1500;
        CHScoreScr* scores = EnterNames();
        ASSERT_NE(scores, nullptr);
        EXPECT_EQ(testing_support::readFile(kept), c.bytes);
        EXPECT_EQ(Stored(1), std::make_pair(std::string("UNKNOWN"), std::string("1500")));
        EXPECT_EQ(Stored(2).first, "P1");
        Type(scores->m_grid, "Bo");
        KeyUp(scores->m_grid, VK_RETURN);
        EXPECT_EQ(Stored(1), std::make_pair(std::string("Bo"), std::string("1500")));
        EXPECT_EQ(testing_support::readFile(kept), c.bytes);
    }
}

}  // namespace
