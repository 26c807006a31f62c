// The lobby room and the network scoreboard against the session's news: a
// start is taken only with one of the local network levels, peer texts
// stay bounded, slots out of range change nothing, the lobby mirrors the
// host's level choice and builds the host's level list, and the boards
// rank what the session holds without writing it and offer Continue as they
// should.
#include "framework/gui_desktop.h"
#include "framework/gui_static_text.h"
#include "framework/tests/gui_fixture.h"
#include "frontend/create_window.h"
#include "frontend/gui_manager.h"
#include "frontend/local_net_scr.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/net_scoreboard_scr.h"
#include "frontend/screen_ids.h"
#include "frontend/zone_chat_scr.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "multiplayer/qmplay.h"
#include "platform/tests/platform_testing.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class NetworkScreensTest : public framework_testing::GuiTest {
protected:
    NetworkScreensTest()
    {
        std::strcpy(CurrentLevelName, "before");
        NumLocalPlayers = 0;
        SessionClock = [] { return s_clock; };
        theKGuiDesktop = nullptr;  // the manager deletes the desktop it finds
        guiManager = std::make_unique<CGuiManager>();
        GuiManager = guiManager.get();
        desktop = framework_testing::WholeScreenDesktop();
        root = desktop->GetRoot();
        theKGuiDesktop = desktop.get();

        multiplayerServices = SessionServices();
        session = dynamic_cast<QMPlay*>(GetMPlay());
        if (!session) {
            GetMPlay()->Leave();
            session = GetQMPlay();
        }
    }

    ~NetworkScreensTest() override
    {
        if (screen)
            desktop->SendMessage(screen, WM_DESTROY, 0, 0);
        desktop.reset();
        theKGuiDesktop = nullptr;
        guiManager.reset();
        GetMPlay()->Leave();
    }

    template <class Screen>
    Screen* Make(const CRuntimeClass* screenClass, i32 id)
    {
        screen = CreateWindowOfClass(screenClass, 0, WS_VISIBLE, {0, 0, 640, 480}, root, id);
        guiManager->m_currentScreen = screen;
        return static_cast<Screen*>(screen);
    }
    CZoneChatScr* MakeRoom() { return Make<CZoneChatScr>(RUNTIME_CLASS(CZoneChatScr), kZoneChatScrId); }
    CNetScoreboardScr* MakeBoard() { return Make<CNetScoreboardScr>(RUNTIME_CLASS(CNetScoreboardScr), kNetScoreboardScrId); }

    // Seats a player: slot, colour, name.
    QMPlaySlot& Seat(i32 slot, i32 colour, const char* name)
    {
        QMPlaySlot& s = session->m_slots[slot];
        s.id = static_cast<u32>(100 + slot);
        s.inUse = 1;
        s.finished = 0;  // as a joining player is seated
        s.colour = colour;
        std::snprintf(s.name, sizeof s.name, "%s", name);
        return s;
    }

    LRESULT Notify(u32 msg, const char* text)
    {
        return desktop->SendMessage(screen, msg, 0, reinterpret_cast<LPARAM>(text));
    }

    static inline u32 s_clock = 100000;
    std::unique_ptr<CGuiManager> guiManager;
    std::unique_ptr<KGuiDesktop> desktop;
    KGuiWindow* root = nullptr;
    KGuiWindow* screen = nullptr;
    QMPlay* session = nullptr;

private:
    testing_support::ScopedOverride<KGuiDesktop*, CGuiManager*, MultiplayerServices, u32, u32 (*)(), i32, i32, i32, i32,
                                    i32, char[sizeof CurrentLevelName]>
        keep_{theKGuiDesktop, GuiManager,      multiplayerServices, LastStatusSend, SessionClock,    LoadSlot,
              CurrentPlayer,  NumLocalPlayers, Difficulty,          QuitReason,     CurrentLevelName};
};

// Level names a peer might send: only the local network levels start.
struct StartCase {
    const char* name;
    const char* level;  // what CurrentLevelName becomes; null: the start is dropped
};

const std::string kUnterminated(40, 'n');
const StartCase kStarts[] = {
    {"ndininga", "ndininga"},
    {"NDomesA", "ndomesa"},                   // letter case aside, the local name
    {nullptr, nullptr},
    {"../../etc/passwd", nullptr},
    {"ndininga/../x", nullptr},
    {"levels\\ndininga", nullptr},
    {"EBridgeA", nullptr},                    // a level, but not a network level
    {kUnterminated.c_str(), nullptr},         // longer than a level name may be
    {"ndininga\x01", nullptr},
};

TEST_F(NetworkScreensTest, TheLobbyStartsOnlyALocalNetworkLevel)
{
    Seat(0, 0, "Host");
    Seat(1, 1, "Me");
    session->m_localSlot = 1;
    session->m_levelToggles[0] = session->m_levelToggles[3] = 1;
    for (const StartCase& c : kStarts) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        MakeRoom();
        std::strcpy(CurrentLevelName, "before");
        guiManager->m_done = 0;
        NumLocalPlayers = 0;
        Notify(kMsgStartGame, c.name);
        EXPECT_STREQ(CurrentLevelName, c.level ? c.level : "before");
        EXPECT_EQ(guiManager->m_done, c.level ? 1 : 0);
        EXPECT_EQ(NumLocalPlayers, c.level ? 1 : 0);
        if (c.level) {
            // The client's list is the host's choice, walked from its start.
            ASSERT_TRUE(session->m_levelList);
            EXPECT_EQ(session->m_levelList->count, 2);
            EXPECT_STREQ(session->m_levelList->names[1], "nbowelsa");
            EXPECT_EQ(session->m_levelIndex, 0);
        }
        desktop->SendMessage(screen, WM_DESTROY, 0, 0);
        screen = nullptr;
        session->m_levelList.reset();
    }
}

TEST_F(NetworkScreensTest, TheBoardTakesTheNextLevelOrTheEndOnlyFromTheLocalNetworkLevels)
{
    Seat(0, 0, "Host");
    session->m_localSlot = 0;
    for (const StartCase& c : kStarts) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        MakeBoard();
        std::strcpy(CurrentLevelName, "before");
        guiManager->m_done = 0;
        Notify(kMsgStartGame, c.name);
        // A null name reads as the end of the match, as an empty one does.
        const char* expected = c.name ? c.level : "";
        EXPECT_STREQ(CurrentLevelName, expected ? expected : "before");
        EXPECT_EQ(guiManager->m_done, expected ? 1 : 0);
        desktop->SendMessage(screen, WM_DESTROY, 0, 0);
        screen = nullptr;
    }
}

TEST_F(NetworkScreensTest, PeerTextsAndSlotsOutOfRangeChangeNothingTheyShouldNot)
{
    auto* room = MakeRoom();
    // A chat line without text, and one far longer than a message holds.
    Notify(kMsgChatText, nullptr);
    const std::string flood(100000, 'w');
    Notify(kMsgChatText, flood.c_str());
    EXPECT_LE(room->Chat().Entry(room->Chat().Head()).size(), ChatRing::kMaxText);
    EXPECT_LE(room->Chat().Shown(ChatRing::kShown - 1).size(), ChatRing::kMaxText);

    // Colours out of range and a name that fills its field to the last byte.
    QMPlaySlot& odd = Seat(0, 7, "");
    std::memset(odd.name, 'N', sizeof odd.name);
    Seat(1, -5, "Neg");
    session->m_localSlot = 9;
    Notify(kMsgSlotsChanged, nullptr);
    for (MirthwickBtn* colour : room->m_colour) {
        ASSERT_NE(colour, nullptr);
        EXPECT_FALSE(colour->IsDisabled());
    }
    // Green taken by a name without a terminator: shown, cut to the field.
    Seat(0, 1, "");
    std::memset(session->m_slots[0].name, 'N', sizeof session->m_slots[0].name);
    Notify(kMsgSlotsChanged, nullptr);
    EXPECT_TRUE(room->m_colour[1]->IsDisabled());
    EXPECT_FALSE(room->m_colour[0]->IsDisabled());
    EXPECT_TRUE(room->m_names[1]->IsVisible());
}

TEST_F(NetworkScreensTest, TakingAColourClosesTheSeatsAndTheClientMirrorsTheHostsLevels)
{
    Seat(0, 0, "Host");
    Seat(1, 1, "Me");
    session->m_localSlot = 1;
    session->m_host = 0;
    session->m_levelToggles[2] = 1;
    auto* room = MakeRoom();
    EXPECT_EQ(Difficulty, DIFFICULTY_NETWORK);
    for (MirthwickBtn* colour : room->m_colour)
        EXPECT_TRUE(colour->IsDisabled());
    EXPECT_TRUE(room->m_names[1]->IsVisible());
    EXPECT_FALSE(room->m_names[2]->IsVisible());
    for (i32 row = 0; row < kNetLevelRows; ++row) {
        EXPECT_EQ(room->m_levelChosen[row], row == 2 ? 1 : 0) << row;
        EXPECT_TRUE(room->m_levelChecks[row]->IsDisabled()) << row;
    }
    EXPECT_TRUE(room->m_allLevels->IsDisabled());

    // The host leaves and this player becomes host: the next frame opens
    // the level choice.
    session->m_host = 1;
    room->Animate();
    EXPECT_FALSE(room->m_allLevels->IsDisabled());
    EXPECT_FALSE(room->m_levelChecks[0]->IsDisabled());
}

TEST_F(NetworkScreensTest, TheHostsPlayNeedsALevelAndListsTheChosenRowsInOrder)
{
    Seat(0, 0, "Host");
    Seat(1, 1, "Other");
    session->m_localSlot = 0;
    session->m_host = 1;
    auto* room = MakeRoom();
    EXPECT_FALSE(room->m_allLevels->IsDisabled());

    desktop->SendMessage(room, WM_COMMAND, 0, 0);  // play without a level
    EXPECT_EQ(room->Chat().Shown(ChatRing::kShown - 1), "Select the level(s) you want to play first.");
    EXPECT_FALSE(session->m_levelList);
    EXPECT_FALSE(room->m_play->IsDisabled());

    desktop->SendMessage(room, WM_COMMAND, 22, 0);  // row 3
    desktop->SendMessage(room, WM_COMMAND, 2, 0);   // all levels: row 0
    EXPECT_EQ(session->m_levelToggles[0], 1);
    EXPECT_EQ(session->m_levelToggles[3], 1);
    desktop->SendMessage(room, WM_COMMAND, 0, 0);
    ASSERT_TRUE(session->m_levelList);
    EXPECT_EQ(session->m_levelList->count, 2);
    EXPECT_STREQ(session->m_levelList->names[0], "ndininga");
    EXPECT_STREQ(session->m_levelList->names[1], "nbowelsa");
    // The other player is not ready yet: nothing starts.
    EXPECT_EQ(session->m_levelIndex, -1);
    EXPECT_TRUE(room->m_play->IsDisabled());
    EXPECT_TRUE(room->m_options->IsDisabled());
}

// A client pressed play; the host left and this player took over. His press
// was a client's, without a choice of levels: the room lets him press play
// again, and with the others ready his press starts the host's levels he
// sees ticked.
TEST_F(NetworkScreensTest, ANewHostPressesPlayAgainAndStartsTheMatch)
{
    Seat(1, 1, "Me");
    Seat(2, 2, "Ready").ready = 1;
    session->m_localSlot = 1;
    session->m_host = 0;
    session->m_levelToggles[1] = 1;
    auto* room = MakeRoom();
    desktop->SendMessage(room, WM_COMMAND, 0, 0);
    EXPECT_TRUE(room->m_play->IsDisabled());
    EXPECT_TRUE(room->m_options->IsDisabled());

    session->m_host = 1;
    session->m_slots[1].ready = 0;
    room->Animate();
    EXPECT_FALSE(room->m_play->IsDisabled());
    EXPECT_FALSE(room->m_options->IsDisabled());
    desktop->SendMessage(room, WM_COMMAND, 0, 0);
    EXPECT_STREQ(CurrentLevelName, "ndomesa");
    EXPECT_EQ(session->m_levelIndex, 0);
}

// A player who joined while the match was under way starts the host's next
// level where the others are in the host's list.
TEST_F(NetworkScreensTest, ALateJoinerStartsWhereTheOthersAreInTheList)
{
    Seat(0, 0, "Host");
    Seat(1, 1, "Me");
    session->m_localSlot = 1;
    session->m_levelToggles[0] = session->m_levelToggles[2] = session->m_levelToggles[4] = 1;
    MakeRoom();
    Notify(kMsgStartGame, "nkitcha");
    ASSERT_TRUE(session->m_levelList);
    EXPECT_EQ(session->m_levelList->count, 3);
    EXPECT_EQ(session->m_levelIndex, 1);
    EXPECT_STREQ(CurrentLevelName, "nkitcha");
}

// The board reads the session's standings and writes nothing into them:
// the seats are the same byte for byte after any number of frames.
bool sameSeats(const QMPlaySlot (&a)[4], const QMPlaySlot (&b)[4]) { return std::memcmp(a, b, sizeof a) == 0; }

TEST_F(NetworkScreensTest, ANormalBoardRanksTheLevelOnceEveryoneHasFinishedAndWritesNothing)
{
    QMPlaySlot& me = Seat(0, 0, "Me");
    me.totalTime = 1000;
    me.totalItems = 1;
    QMPlaySlot& other = Seat(1, 1, "Other");
    other.time = 800;
    session->m_localSlot = 0;
    session->m_host = 0;
    for (int can = 0; can < 4; ++can)
        session->TakeFilmCan();
    me.time = 1234;  // as the heads-up display left it
    session->FinishLevel();
    EXPECT_EQ(me.finished, 1u);
    EXPECT_EQ(me.totalTime, 1000u + 1234u);
    EXPECT_EQ(me.totalItems, 5u);
    QMPlaySlot before[4];
    std::memcpy(before, session->m_slots, sizeof before);
    auto* board = MakeBoard();

    board->Animate();
    EXPECT_FALSE(board->m_rankingDone);  // the other is still playing
    EXPECT_TRUE(sameSeats(before, session->m_slots));
    other.finished = 1;
    std::memcpy(before, session->m_slots, sizeof before);
    LogCapture log;
    for (int frame = 0; frame < 3; ++frame)
        board->Animate();
    EXPECT_TRUE(board->m_rankingDone);
    EXPECT_TRUE(sameSeats(before, session->m_slots)) << "the board wrote the session's seats";
    // The log tells once what the board shows, row by row: this level's cans.
    std::vector<std::string> rows;
    for (const std::string& line : log.lines())
        if (line.find("GUI: board row") == 0)
            rows.push_back(line);
    EXPECT_EQ(rows, (std::vector<std::string>{"GUI: board row 1: \"Other\", 0 items, 00:08:00",
                                              "GUI: board row 2: \"Me\", 4 items, 00:12:34"}));
    // Only the host continues a level's board.
    EXPECT_FALSE(board->m_continue->IsVisible());
    session->m_host = 1;
    board->Animate();
    EXPECT_TRUE(board->m_continue->IsVisible());
}

TEST_F(NetworkScreensTest, TheFinalBoardShowsTheTotalsAsTheyAreAndOffersContinueToEveryone)
{
    // Alone in the session: the board is complete from the start.
    QMPlaySlot& me = Seat(0, 0, "Me");
    me.time = 700;
    me.items = 2;
    me.finished = 1;
    me.totalTime = 5000;
    me.totalItems = 3;
    session->m_localSlot = 0;
    session->m_host = 0;
    QMPlaySlot before[4];
    std::memcpy(before, session->m_slots, sizeof before);
    auto* board = MakeBoard();
    board->SetFinal(1);
    LogCapture log;
    board->Animate();
    EXPECT_TRUE(board->m_rankingDone);
    EXPECT_TRUE(sameSeats(before, session->m_slots)) << "the board wrote the session's seats";
    EXPECT_NE(log.text().find("GUI: board row 1: \"Me\", 3 items, 00:50:00"), std::string::npos) << log.text();
    EXPECT_TRUE(board->m_continue->IsVisible());
}

TEST_F(NetworkScreensTest, TheNetworkChoicesTwoPlayerItemStartsAGameForTwoHere)
{
    Make<CLocalNetScr>(RUNTIME_CLASS(CLocalNetScr), kLocalNetScrId);
    LoadSlot = 3;
    CurrentPlayer = 2;
    desktop->SendMessage(screen, kMsgScreenItem, 0, 1);
    EXPECT_EQ(LoadSlot, 0);
    EXPECT_EQ(CurrentPlayer, 1);
    EXPECT_EQ(NumLocalPlayers, 2);
    EXPECT_EQ(guiManager->m_done, 1);
}

}  // namespace
