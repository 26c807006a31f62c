// The load and save screen: the reel scrolls through the twelve slots and
// wraps, its rows end every scroll on their grid, a name typed into the
// middle row is saved into the slot ("savegame.log" stays readable whatever
// is typed), and a slot with a game hands it to play.
#include "frontend/film_scroll.h"
#include "frontend/load_game_scr.h"
#include "frontend/mirthwick_edit.h"
#include "frontend/tests/screen_fixture.h"
#include "framework/gui_button.h"
#include "gamedata/global_data.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "host/dialog.h"
#include "platform/tests/platform_testing.h"
#include "tests/support/file_trouble.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using frontend_testing::ScopedScreenClass;
using frontend_testing::ConfigScreenTest;

namespace {

// Registered by the fixture as the class of ScreenKind::MainMenu, so a test can tell that the load
// screen was left by asking for Current<StandInMainMenu>().
class StandInMainMenu : public CMirthwickDialog {
    DECLARE_DYNCREATE(StandInMainMenu)
};
IMPLEMENT_DYNCREATE(StandInMainMenu, CMirthwickDialog)

i32 snapshots = 0;

// Each test gets fresh managers, a player 1 whose score is 4321, and hooks that read this
// fixture's members. Tests set up the index first and then call Open(), which fills reel for the
// helpers below.
class LoadGameScrTest : public ConfigScreenTest {
protected:
    ScopedScreenClass menu{ScreenKind::MainMenu, RUNTIME_CLASS(StandInMainMenu)};
    // The constructor aims the hooks at members that die with the fixture, and the load test
    // changes LoadSlot and QuitReason, so none of these globals may carry over into the next test.
    testing_support::ScopedOverride<GameDataHooks, i32, i32, i32> keep{gameDataHooks, LoadSlot, QuitReason,
                                                                      NumLocalPlayers};

    LoadGameScrTest()
    {
        player_ = 1;
        players_ = 1;
        std::strcpy(level_, "MIceB");
        // The hooks take addresses, not values, so they see the members as they are when a save
        // runs. The level name given here is what GetSlotLevel(4) returns after a save into slot
        // 4.
        gameDataHooks = {&player_, &players_, &difficulty_, level_, sizeof level_, [] { return false; }};
        // The counter is global so that the lambda below needs no capture; it outlives the fixture
        // and has to start again at 0 for each test.
        snapshots = 0;
        gameDataHooks.storePlayerGame = [] {
            ++snapshots;
            return i32{1};
        };
        // Every dialog is answered at once with its own closeResult, so no test waits for a
        // player.
        host::setDialogSink([](const host::DialogRequest& request) { return request.closeResult; });
        CreateGlobalDataManagers();
        CreateSaveLoadManager();
        GetPlayerGlobalData(1)->Set("player", "score", DataValue::FromInt(4321));
        WriteAnimation("mreel", "mreel", 16, 200, 100);
    }
    // The screen goes first, while the managers it works with still exist; these then go in the
    // reverse order of their creation. The dialog sink is cleared last, so a box raised during the
    // teardown still gets an answer.
    ~LoadGameScrTest() override
    {
        CloseScreen();
        DestroySaveLoadManager();
        DestroyGlobalDataManagers();
        host::setDialogSink({});
    }

    // Returns null if another screen is up, and reel then keeps its earlier value. Tests therefore
    // assert the result before they touch reel, and a second Open() in one test replaces the
    // pointer.
    CLoadGameScr* Open(bool save)
    {
        gui->ShowLoadGameScr(save);
        auto* screen = Current<CLoadGameScr>();
        if (screen)
            reel = screen->m_reel;
        return screen;
    }
    // A scroll to its end: 16 frames at least 10 ms apart, then the step
    // that ends it.
    void Scroll(int direction)
    {
        reel->Step(direction);
        // The reel can have stopped playing while the step that seats the rows is still due, so
        // both conditions are waited for. The limit of 40 leaves room for the 16 frames and that
        // step, and keeps a reel that does not stop from hanging the test.
        for (int i = 0; i < 40 && (reel->IsPlaying() || reel->m_scrollPending); ++i)
            Frame();
    }
    // Every row on its place of the grid, showing its slot.
    void ExpectRowsSeated()
    {
        // Rows lie 120 apart from -20, so the middle row, k == 2, has its top at 220 and is the
        // one in state 1. Names wrap: with an offset of 10, row 2 shows m_names[0]. A failed
        // ASSERT leaves just this helper, not the test that called it.
        for (int k = 0; k < CFilmScroll::kRows; ++k) {
            KGuiTextButton* row = reel->Row(k);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->m_windowRect.top, -20 + 120 * k) << k;
            EXPECT_EQ(row->m_windowRect.left, 70) << k;
            std::string label;
            row->TextBlock().GetLine(0, label);
            EXPECT_EQ(label, reel->m_names[(reel->m_slotOffset + k) % 12]) << k;
            EXPECT_EQ(row->m_state, k == 2 ? 1 : 0) << k;
        }
    }
    // Read from the disk and not from the manager, so a test sees what a save really wrote.
    std::string IndexFile() const { return testing_support::readFile(UserFolder() / "mirthwick" / "savegame.log"); }

    // Belongs to the screen and is valid only as long as that screen is; the fixture does not
    // delete it.
    CFilmScroll* reel = nullptr;

private:
    i32 player_ = 1, players_ = 1, difficulty_ = 1;
    char level_[32] = "";
};

}  // namespace

TEST(SlotNames, AQuoteIsDroppedAndANameKeepsTenCharacters)
{
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The last case fixes the order: quotes go first, then the cut to ten. Cutting first would
    // leave a quote and nine digits, and so just "123456789".
    for (Case c : {Case{"", ""}, Case{"Deck", "Deck"}, Case{"a\"b", "ab"}, Case{"\"\"\"", ""},
                   Case{"Eleven char", "Eleven cha"}, Case{"\"12345678901", "1234567890"}})
        EXPECT_EQ(CFilmScroll::StorableName(c.typed), c.kept) << c.typed;
}

TEST_F(LoadGameScrTest, TheReelWrapsAroundTheTwelveSlotsAndItsRowsEndEveryScrollOnTheGrid)
{
    // The index counts slots from 1, GetCurrentSlot() from 0. A different name in each slot lets
    // ExpectRowsSeated() notice a row that shows the wrong one.
    for (i32 slot = 1; slot <= 12; ++slot)
        GetSaveLoadManager()->Index().Set("app", "Game" + std::to_string(slot), DataValue::FromString("G" + std::to_string(slot)));
    ASSERT_NE(Open(false), nullptr);
    ASSERT_NE(reel, nullptr);
    // Nothing saved yet: the reel opens on slot 12.
    EXPECT_EQ(reel->GetCurrentSlot(), 11);
    ExpectRowsSeated();

    Scroll(1);
    EXPECT_EQ(reel->GetCurrentSlot(), 0);
    ExpectRowsSeated();
    Scroll(-1);
    Scroll(-1);
    EXPECT_EQ(reel->GetCurrentSlot(), 10);
    ExpectRowsSeated();
    // More than a full turn: from 10, thirteen steps make 23, and 23 % 12 is 11.
    for (int i = 0; i < 13; ++i)
        Scroll(1);
    EXPECT_EQ(reel->GetCurrentSlot(), 11);
    ExpectRowsSeated();

    // A request while the reel plays is dropped.
    reel->Step(1);
    // Three requests are made in all, but just the first counts: 11 goes to 0. If the others were
    // queued, the reel would end on 2.
    reel->Step(1);
    Scroll(1);
    EXPECT_EQ(reel->GetCurrentSlot(), 0);
}

TEST_F(LoadGameScrTest, ALastSavedSlotOutOfRangeOpensOnSlotTwelve)
{
    // 0 and 13 lie just outside the valid 1..12, the other two far outside.
    for (i32 last : {-7, 0, 13, 1000000}) {
        GetSaveLoadManager()->Index().Set("app", "lastSavedSlot", DataValue::FromInt(last));
        ASSERT_NE(Open(false), nullptr);
        EXPECT_EQ(reel->GetCurrentSlot(), 11) << last;
    }
    GetSaveLoadManager()->Index().Set("app", "lastSavedSlot", DataValue::FromInt(4));
    ASSERT_NE(Open(false), nullptr);
    EXPECT_EQ(reel->GetCurrentSlot(), 3);
}

TEST_F(LoadGameScrTest, ANameTypedIntoTheMiddleRowIsSavedIntoTheSlotAndAQuoteNeverReachesTheIndex)
{
    GetSaveLoadManager()->Index().Set("app", "Game3", DataValue::FromString("An old name"));
    GetSaveLoadManager()->Index().Set("app", "lastSavedSlot", DataValue::FromInt(3));
    CLoadGameScr* screen = Open(true);
    ASSERT_NE(screen, nullptr);
    MirthwickEdit* edit = reel->m_nameEdit;
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(desktop->GetFocus(), edit);
    EXPECT_TRUE(edit->IsVisible());
    // When saving, the edit stands in for the middle row, so the row's own text has to be hidden
    // beneath it.
    EXPECT_FALSE(reel->Row(2)->IsVisible());
    // A stored name longer than the edit holds is cut to it.
    EXPECT_EQ(edit->Text(), "An old nam");

    // Scrolling drops what was typed; the next slot's name comes back.
    Type("xyz");
    Scroll(1);
    EXPECT_EQ(reel->GetCurrentSlot(), 3);
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(desktop->GetFocus(), edit);

    LogCapture log;
    Type("My \"deck\"");
    EXPECT_EQ(edit->Text(), "My deck");
    Key(VK_RETURN);
    EXPECT_EQ(snapshots, 1);
    // The screen went back to the menu.
    EXPECT_NE(Current<StandInMainMenu>(), nullptr);
    // The log counts slots from 0, so SLOT 3 is the slot that the index and the manager call 4.
    EXPECT_NE(log.text().find("Saved My deck SLOT 3"), std::string::npos);

    const std::string index = IndexFile();
    EXPECT_NE(index.find("My deck"), std::string::npos) << index;
    // A new manager has to read the index from the file, so the checks below do not just see names
    // left in memory. Slot 3 still has all eleven characters: the cut to ten was made in the edit
    // alone.
    DestroySaveLoadManager();
    CreateSaveLoadManager();
    EXPECT_EQ(GetSaveLoadManager()->GetSlotName(4), "My deck");
    EXPECT_EQ(GetSaveLoadManager()->GetSlotLevel(4), "MIceB");
    EXPECT_EQ(GetSaveLoadManager()->GetSlotName(3), "An old name");
    EXPECT_EQ(GetSaveLoadManager()->GetLastSavedSlot(), 4);
    // The slot holds the player's game.
    GetPlayerGlobalData(1)->Clear();
    // The player's data was cleared just before, so the 4321 can come only from the saved slot.
    ASSERT_EQ(GetSaveLoadManager()->LoadGame(4), 1);
    EXPECT_EQ(GetPlayerGlobalData(1)->Get("player", "score", DataValue()).AsInt(), 4321);
}

TEST_F(LoadGameScrTest, ASaveThatFailsStaysOnTheScreenWithTheTypedName)
{
    // A snapshot that answers 0 makes the save fail before the disk matters.
    gameDataHooks.storePlayerGame = [] { return i32{0}; };
    CLoadGameScr* screen = Open(true);
    ASSERT_NE(screen, nullptr);
    LogCapture log;
    Type("Try");
    desktop->SendMessage(screen, WM_COMMAND, CLoadGameScr::kActionId, 0);
    Frame();
    ASSERT_EQ(Current(), screen);
    EXPECT_EQ(reel->GetSlotName(11), "Try");
    EXPECT_NE(log.text().find("Save 11 FAILED"), std::string::npos);
}

// A save that the disk refuses is told to the player in a box and on
// standard error, he stays on the screen, and the game saved there before
// is kept; once there is room, another slot takes the game.
TEST_F(LoadGameScrTest, ASaveThatTheDiskRefusesIsToldToThePlayerAndTheOldSaveStays)
{
    std::vector<std::string> boxes;
    // Only boxes about saving are collected, so the count of one below is not upset by other
    // dialogs; those are still answered.
    host::setDialogSink([&](const host::DialogRequest& request) {
        if (request.text.find("saved") != std::string::npos)
            boxes.push_back(request.text);
        return request.closeResult;
    });
    // This save also makes 12 the last saved slot, which is why the reel opens on 11 and the next
    // save aims at the same slot.
    ASSERT_EQ(GetSaveLoadManager()->SaveGame(12, "First"), 1);
    const std::string oldSlot = testing_support::readFile(UserFolder() / "mirthwick" / "savegame.12");
    const std::string oldIndex = IndexFile();
    CLoadGameScr* screen = Open(true);
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(reel->GetCurrentSlot(), 11);
    Type("Second");
    std::string said;
    {
        // The full disk and the captured standard error last for this one command. Both end with
        // the block, so the later save into slot 1 finds room again.
        testing_support::StderrPipe stderrPipe;
        testing_support::DiskFull full;
        desktop->SendMessage(screen, WM_COMMAND, CLoadGameScr::kActionId, 0);
        said = stderrPipe.take();
    }
    Frame();
    EXPECT_EQ(Current(), screen);
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    // The player is told slot 12, counted from 1, while the log line for the same save says 11.
    EXPECT_NE(boxes[0].find("The game could not be saved in slot 12: "), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[0].find("File too large"), std::string::npos) << boxes[0];
    EXPECT_NE(said.find("Save 11 FAILED"), std::string::npos) << said;
    EXPECT_EQ(testing_support::readFile(UserFolder() / "mirthwick" / "savegame.12"), oldSlot);
    EXPECT_EQ(IndexFile(), oldIndex);
    EXPECT_EQ(GetSaveLoadManager()->GetSlotName(12), "First");

    Scroll(1);
    ASSERT_EQ(reel->GetCurrentSlot(), 0);
    Type("Third");
    desktop->SendMessage(screen, WM_COMMAND, CLoadGameScr::kActionId, 0);
    Frame();
    EXPECT_NE(Current(), screen);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(GetSaveLoadManager()->GetSlotName(1), "Third");
    EXPECT_EQ(GetSaveLoadManager()->GetSlotName(12), "First");
}

TEST_F(LoadGameScrTest, LoadingASlotWithAGameHandsItToPlayAndAnEmptySlotDoesNothing)
{
    // A level in the index is enough for slot 5 to count as holding a game; no save file is
    // written here. Slot 4, where the reel opens, has no level and so counts as empty.
    GetSaveLoadManager()->Index().Set("app", "Level5", DataValue::FromString("MIceB"));
    GetSaveLoadManager()->Index().Set("app", "lastSavedSlot", DataValue::FromInt(4));
    CLoadGameScr* screen = Open(false);
    ASSERT_NE(screen, nullptr);
    desktop->SendMessage(screen, WM_COMMAND, CLoadGameScr::kActionId, 0);
    Frame();
    EXPECT_EQ(Current(), screen);
    EXPECT_EQ(gui->m_done, 0);
    EXPECT_EQ(LoadSlot, 0);

    Scroll(1);
    ASSERT_EQ(reel->GetCurrentSlot(), 4);
    desktop->SendMessage(screen, WM_COMMAND, CLoadGameScr::kActionId, 0);
    Frame();
    // LoadSlot counts from 1, so reel position 4 is handed over as 5; the 0 checked earlier means
    // that no slot was chosen.
    EXPECT_EQ(LoadSlot, 5);
    EXPECT_EQ(QuitReason, 6);
    EXPECT_EQ(gui->m_done, 1);
    EXPECT_NE(Current<StandInMainMenu>(), nullptr);
}
