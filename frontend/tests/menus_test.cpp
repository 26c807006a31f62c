// The menus and the information screens on a 640 x 480 desktop, driven by
// the commands their items send: the game menu's question panel, replay,
// the options menu's items, the help pages, Esc on the main menu, and the
// ending and good-bye screens handing control back.
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "frontend/anim_window.h"
#include "frontend/create_window.h"
#include "frontend/ending_scr.h"
#include "frontend/exit_scr.h"
#include "frontend/game_menu.h"
#include "frontend/gui_manager.h"
#include "frontend/help_scr.h"
#include "frontend/main_menu.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/options_menu.h"
#include "frontend/screen_classes.h"
#include "frontend/screen_ids.h"
#include "frontend/tests/screen_fixture.h"
#include "gamedata/data_value.h"
#include "gamedata/global_data.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/player.h"
#include "framework/dialog_store.h"
#include "host/dialog.h"
#include "platform/exit_code.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/video.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

class MenusTest : public frontend_testing::ScreenTest {
protected:
    ~MenusTest() override
    {
        CloseScreen();
        DestroyGlobalDataManagers();
    }

    // A screen of the class, full screen, as a launcher makes it.
    template <class Screen>
    Screen* Make(const CRuntimeClass* screenClass)
    {
        auto* screen = static_cast<Screen*>(
            CreateWindowOfClass(screenClass, 0, WS_VISIBLE, {0, 0, 640, 480}, desktop->GetRoot(), 1));
        EXPECT_NE(screen, nullptr);
        return screen;
    }
    // What a button of the screen sends when it is pressed.
    void Command(KGuiWindow* screen, i32 id, u32 code = 0)
    {
        desktop->SendMessage(screen, WM_COMMAND, static_cast<WPARAM>(code << 16 | static_cast<u32>(id)),
                             reinterpret_cast<LPARAM>(screen));
    }
    static bool Shown(KGuiWindow* screen, i32 id)
    {
        KGuiWindow* item = GetDlgItem(screen, id);
        return item && item->IsVisible();
    }

private:
    testing_support::ScopedOverride<i32, i32, u8, i32, i16, u32, char[sizeof CurrentLevelName]> keep_{
        QuitReason, NumLocalPlayers, HotSeatChange, LocalPlayer.m_lives, LocalPlayer.m_health,
        GetMPlay()->m_inSession, CurrentLevelName};
};

// A question opened straight from play (F9) has No focused, and No (or Esc)
// goes back to play; from the game menu itself No brings the items back.
TEST_F(MenusTest, TheGameMenusNoResumesPlayOnlyForAQuestionOpenedFromPlay)
{
    for (const u8 openedDirectly : {u8{1}, u8{0}}) {
        SCOPED_TRACE(openedDirectly);
        gui->m_done = 0;
        gui->m_openedDirectly = openedDirectly;
        CGameMenu* menu = Make<CGameMenu>(RUNTIME_CLASS(CGameMenu));
        menu->SetConfirm(CGameMenu::kStartOverQuestion);
        EXPECT_TRUE(Shown(menu, CGameMenu::kQuestionText));
        EXPECT_FALSE(Shown(menu, CGameMenu::kSaveGame));
        EXPECT_FALSE(menu->m_doneButton->IsVisible());
        EXPECT_EQ(desktop->GetFocus(), GetDlgItem(menu, CGameMenu::kNo));

        EXPECT_TRUE(menu->OnCancel());  // Esc answers No
        EXPECT_EQ(gui->m_done, openedDirectly);
        EXPECT_EQ(menu->m_question, openedDirectly ? CGameMenu::kStartOverQuestion : CGameMenu::kNoQuestion);
        if (!openedDirectly) {
            EXPECT_TRUE(Shown(menu, CGameMenu::kSaveGame));
            EXPECT_FALSE(Shown(menu, CGameMenu::kYes));
            EXPECT_EQ(desktop->GetFocus(), menu->m_doneButton);
        }
        desktop->SendMessage(menu, WM_DESTROY, 0, 0);
    }
}

// Control Booth asks first; Yes ends play with the main menu to come.
TEST_F(MenusTest, YesToStartingOverEndsPlayAndClearsTheLevel)
{
    std::strcpy(CurrentLevelName, "EBridgeA");
    QuitReason = QUIT_PLAYING;
    CGameMenu* menu = Make<CGameMenu>(RUNTIME_CLASS(CGameMenu));
    Command(menu, CGameMenu::kStartOver);
    EXPECT_EQ(menu->m_question, CGameMenu::kStartOverQuestion);
    EXPECT_EQ(gui->m_done, 0);
    Command(menu, CGameMenu::kYes);
    Frame();
    EXPECT_EQ(gui->m_done, 1);
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
    EXPECT_STREQ(CurrentLevelName, "");
}

TEST_F(MenusTest, InANetworkSessionTheGameMenuOffersOnlyExitAndDone)
{
    GetMPlay()->m_inSession = 1;
    CGameMenu* menu = Make<CGameMenu>(RUNTIME_CLASS(CGameMenu));
    for (i32 id : {0, 1, 2, 3, 4, 5, 7, 8})
        EXPECT_EQ(GetDlgItem(menu, id), nullptr) << id;
    EXPECT_TRUE(Shown(menu, CGameMenu::kExit));
    EXPECT_TRUE(menu->m_doneButton && menu->m_doneButton->IsVisible());
}

TEST_F(MenusTest, ReplayKeepsTheLifeOfAPlayerWithEnergyAndEndsTheGameWithoutLives)
{
    CreateGlobalDataManagers();
    struct Case {
        i16 health;
        i32 lives, players;
        i32 livesAfter;
        bool over;
        i32 quitReason;
    };
    const Case cases[] = {
        {5, 2, 1, 3, false, QUIT_PLAYING},
        {0, 2, 1, 2, false, QUIT_PLAYING},
        {0, 0, 1, 0, true, QUIT_PLAYING},
        // Two players: the turn passes; no saved game is to be loaded.
        {0, 0, 2, 0, true, QUIT_LEVEL_COMPLETE},
        {3, 0, 2, 1, false, QUIT_PLAYING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.health << " " << c.lives << " " << c.players);
        GetGlobalData()->Clear();
        QuitReason = QUIT_PLAYING;
        HotSeatChange = 0;
        LoadSlot = 0;
        NumLocalPlayers = c.players;
        LocalPlayer.m_health = c.health;
        LocalPlayer.m_lives = c.lives;
        ReplayAttempt();
        EXPECT_EQ(LocalPlayer.m_health, 0);
        EXPECT_EQ(LocalPlayer.m_lives, c.livesAfter);
        EXPECT_EQ(GetGlobalData()->Get("game", "over", DataValue()).AsBool(), c.over);
        EXPECT_EQ(QuitReason, c.quitReason);
        EXPECT_EQ(HotSeatChange, c.quitReason == QUIT_LEVEL_COMPLETE ? 1 : 0);
        EXPECT_EQ(LoadSlot, 0);
    }
}

// The difficulty is not offered during play; the gamepad only with a
// joystick, which the tests have not.
TEST_F(MenusTest, TheOptionsMenuOffersTheDifficultyOnlyOutsidePlay)
{
    for (const u8 inGame : {u8{0}, u8{1}}) {
        SCOPED_TRACE(inGame);
        gui->m_inGameMenuMode = inGame;
        COptionsMenu* menu = Make<COptionsMenu>(RUNTIME_CLASS(COptionsMenu));
        EXPECT_EQ(menu->m_items[COptionsMenu::kDifficulty] != nullptr, !inGame);
        EXPECT_NE(menu->m_items[COptionsMenu::kSound], nullptr);
        EXPECT_EQ(menu->m_items[COptionsMenu::kGamePad], nullptr);
        EXPECT_NE(menu->m_items[COptionsMenu::kKeyBoard], nullptr);
        EXPECT_EQ(desktop->GetFocus(), menu->m_doneButton);
        desktop->SendMessage(menu, WM_DESTROY, 0, 0);
    }
}

// A chosen item hides the items and is acted on by a later frame.
TEST_F(MenusTest, AChosenOptionHidesTheItemsAndIsPostedOnTheNextFrame)
{
    COptionsMenu* menu = Make<COptionsMenu>(RUNTIME_CLASS(COptionsMenu));
    Command(menu, COptionsMenu::kSound);
    EXPECT_FALSE(menu->m_items[COptionsMenu::kSound]->IsVisible());
    EXPECT_FALSE(menu->m_doneButton->IsVisible());
    EXPECT_EQ(menu->m_pending[COptionsMenu::kSound], 1);
    EXPECT_EQ(desktop->PostedCount(), 0u);
    desktop->AnimateAll();
    EXPECT_EQ(menu->m_pending[COptionsMenu::kSound], 0);
    EXPECT_EQ(desktop->PostedCount(), 1u);
}

TEST_F(MenusTest, TheHelpArrowsStopAtTheFirstAndTheLastPage)
{
    CHelpScr* help = Make<CHelpScr>(RUNTIME_CLASS(CHelpScr));
    ASSERT_TRUE(help->m_nextArrow && help->m_previousArrow);
    EXPECT_EQ(desktop->GetFocus(), help->m_nextArrow);

    Command(help, CHelpScr::kPreviousPage);
    EXPECT_EQ(help->m_page, 0);
    EXPECT_TRUE(help->m_previousArrow->IsDisabled());
    EXPECT_FALSE(help->m_nextArrow->IsDisabled());
    EXPECT_EQ(desktop->GetFocus(), help->m_nextArrow);

    for (i32 page = 1; page <= 3; ++page) {
        Command(help, CHelpScr::kNextPage);
        EXPECT_EQ(help->m_page, page);
        EXPECT_FALSE(help->m_previousArrow->IsDisabled());
        EXPECT_FALSE(help->m_nextArrow->IsDisabled());
    }
    Command(help, CHelpScr::kNextPage);
    EXPECT_EQ(help->m_page, 4);
    EXPECT_TRUE(help->m_nextArrow->IsDisabled());
    EXPECT_EQ(desktop->GetFocus(), help->m_previousArrow);
    Command(help, CHelpScr::kPreviousPage);
    EXPECT_EQ(help->m_page, 3);
    EXPECT_FALSE(help->m_nextArrow->IsDisabled());
}

TEST_F(MenusTest, OnlyTheFirstEscOnTheMainMenuChoosesExit)
{
    CMainMenu* menu = Make<CMainMenu>(RUNTIME_CLASS(CMainMenu));
    EXPECT_TRUE(menu->OnCancel());
    EXPECT_EQ(menu->m_pendingItem, kDoneItemId);
    menu->m_pendingItem = -1;
    EXPECT_TRUE(menu->OnCancel());
    EXPECT_EQ(menu->m_pendingItem, -1);
}

// A still animation asks for no draw, so that an idle screen shows its last
// frame again; a playing one asks at every frame, and a frame shown asks
// for one draw.
TEST_F(MenusTest, AnAnimationAsksForADrawOnlyWhileItMoves)
{
    AnimWindow* anim = Make<AnimWindow>(RUNTIME_CLASS(AnimWindow));
    ASSERT_NE(anim, nullptr);
    auto settle = [&] {
        for (int i = 0; i < 2; ++i) {
            desktop->AnimateAll();
            desktop->Render(*screen);
        }
        desktop->AnimateAll();
    };
    settle();
    EXPECT_FALSE(desktop->NeedsRender()) << "still";
    anim->m_from = 0;
    anim->m_to = 100;
    anim->m_lastStep = s_now;  // no step is due: it plays on the same frame
    anim->m_playing = 1;
    for (int i = 0; i < 3; ++i) {
        desktop->AnimateAll();
        EXPECT_TRUE(desktop->NeedsRender()) << "playing, frame " << i;
        desktop->Render(*screen);
    }
    anim->m_playing = 0;
    settle();
    EXPECT_FALSE(desktop->NeedsRender()) << "stopped";
    anim->m_frameShown = 1;
    desktop->AnimateAll();
    EXPECT_TRUE(desktop->NeedsRender()) << "a frame shown";
    settle();
    EXPECT_FALSE(desktop->NeedsRender()) << "the frame drawn";
}

// The main menu asks for its choice every frame until it is replaced; the
// requests that wait for it when it goes are dropped with it.
TEST_F(MenusTest, AReplacedMainMenuLeavesNoRequestBehind)
{
    CMainMenu* menu = Make<CMainMenu>(RUNTIME_CLASS(CMainMenu));
    menu->m_pendingItem = 3;
    desktop->AnimateAll();
    EXPECT_EQ(desktop->PostedCount(), 1u);
    desktop->SendMessage(menu, WM_DESTROY, 0, 0);
    EXPECT_EQ(desktop->PostedCount(), 0u);
    desktop->DispatchPosted();
}

// A screen without its template or its background cannot be used: the
// others fall back to the main menu, and without a main menu the front end
// ends as a failure with a message that names the file.
TEST_F(MenusTest, AScreenWithoutItsTemplateOrBackgroundIsNotShown)
{
    NumLocalPlayers = 0;
    // The messages of the main menu's end; the framework's own about the
    // missing pictures and sounds of the test's folder are left aside.
    std::vector<std::string> shown;
    host::setDialogSink([&](const host::DialogRequest& request) {
        if (request.text.find("main menu") != std::string::npos)
            shown.push_back(request.text);
        return request.closeResult;
    });
    struct SinkReset {
        ~SinkReset() { host::setDialogSink({}); }
    } sinkReset;
    auto load = [&](const std::string& dialogs) {
        KGuiDialogStore::Destroy();
        KGuiDialogStore::Create();
        const std::string script = "#DEFINE F 1\nFONT F font:Afont 1 0\nDEFAULTFONT F\n#DEFINE MAIN 1000\n"
                                   "#DEFINE OPTIONS 1002\n" + dialogs;
        WriteProgramFile("menu.ini", forge::Bytes(script.begin(), script.end()));
        KGuiDialogStore::LoadScript("menu.ini");
    };
    struct Case {
        const char* what;
        std::string dialogs, file;
    };
    for (const Case& c : {Case{"no template", "DIALOG OPTIONS 0 0 SIZE 640 480 BEGIN END\n", "menu.ini"},
                          Case{"no background", "DIALOG MAIN 0 0 BACKGROUND interface:Amainmenu BEGIN END\n",
                               "interface:Amainmenu is not in interface.a"}}) {
        SCOPED_TRACE(c.what);
        load(c.dialogs);
        shown.clear();
        QuitReason = 0;
        winSetExitCode(0);
        gui->m_done = 0;
        gui->ShowMainMenu();
        EXPECT_EQ(gui->m_currentScreen, nullptr);
        EXPECT_EQ(gui->m_done, 1);
        EXPECT_EQ(QuitReason, QUIT_PROGRAM);
        EXPECT_EQ(winExitCode(), kExitError);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("The main menu cannot be shown"), std::string::npos) << shown[0];
        EXPECT_NE(shown[0].find(c.file), std::string::npos) << shown[0];
    }

    // With the main menu's picture there, the options screen without its own
    // goes back to the main menu, and the run goes on.
    forge::AnimRecord background;
    background.name = "amainmenu";
    background.width = 4;
    background.height = 4;
    background.images = {"interface:imain"};
    background.layers.push_back({0, {forge::AnimCell{0, 0, 0, 0}}});
    WriteProgramFile("interface.a", forge::writePackage({{background.name, forge::writeAnim(background)}}));
    WriteProgramFile("interface.res",
                     forge::writePackage({{"imain", forge::writeKimg(forge::plainKimg(forge::Picture(4, 4, 0xFF102030u), 3))}}));
    load("DIALOG MAIN 0 0 BACKGROUND interface:Amainmenu BEGIN END\n"
         "DIALOG OPTIONS 0 0 BACKGROUND opt:Aback BEGIN END\n");
    shown.clear();
    QuitReason = 0;
    winSetExitCode(0);
    gui->m_done = 0;
    gui->ShowOptionsMenu();
    EXPECT_NE(dynamic_cast<CMainMenu*>(gui->m_currentScreen), nullptr);
    EXPECT_EQ(QuitReason, 0);
    EXPECT_EQ(winExitCode(), 0);
    EXPECT_EQ(shown, std::vector<std::string>{});

    if (gui->m_currentScreen)
        desktop->SendMessage(gui->m_currentScreen, WM_DESTROY, 0, 0);
    gui->m_currentScreen = nullptr;
    KGuiDialogStore::Destroy();
}

// A screen that cannot be shown says so in a box that names the file at
// fault, and the player goes on from where he chose it: the main menu, the
// options menu, the game menu, or play. A good-bye that cannot be shown ends
// the program all the same.
TEST_F(MenusTest, AScreenThatCannotBeShownSaysWhichFileAndThePlayerGoesOn)
{
    std::vector<std::string> shown;
    host::setDialogSink([&](const host::DialogRequest& request) {
        if (request.text.find("cannot be shown") != std::string::npos)
            shown.push_back(request.text);
        return request.closeResult;
    });
    struct Restore {
        ~Restore()
        {
            host::setDialogSink({});
            KGuiDialogStore::Destroy();
        }
    } restore;
    // The menus have no pictures of their own to lack; the sound screen's,
    // the good-bye's and (in the second script) the game menu's are not in
    // their packages, and the difficulty screen's file is empty.
    auto load = [&](const std::string& gameMenu) {
        KGuiDialogStore::Destroy();
        KGuiDialogStore::Create();
        const std::string script = "#DEFINE F 1\nFONT F font:Afont 1 0\nDEFAULTFONT F\n"
                                   "ENUM Dialogs { MAIN = 1000, GAME, OPTIONS, EXIT = 1005, SOUND = 1007 };\n"
                                   "DIALOG MAIN 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG GAME 0 0 " + gameMenu + " BEGIN END\n"
                                   "DIALOG OPTIONS 0 0 SIZE 640 480 BEGIN END\n"
                                   "DIALOG EXIT 0 0 BACKGROUND menus:Aexitbkg BEGIN END\n"
                                   "DIALOG SOUND 0 0 BACKGROUND sound:Asoundbkg BEGIN END\n"
                                   "#INCLUDE \"menu/settings.ini\"\n";
        std::filesystem::create_directories(ProgramFolder() / "menu");
        WriteProgramFile("menu/settings.ini", {});
        WriteProgramFile("menu.ini", forge::Bytes(script.begin(), script.end()));
        KGuiDialogStore::LoadScript("menu.ini");
    };
    using Launch = std::function<void(CGuiManager&)>;
    struct Case {
        const char* what;
        const char* gameMenu;  // the game menu's look in the script
        Launch before;         // where the player is
        u8 inGameMenu;
        i32 players;
        Launch choose;
        std::string file;  // named in the box
        const CRuntimeClass* back;  // the screen he is on after it, or none
        u8 done;
        i32 quit;
    } cases[] = {
        {"the sound screen from the options", "SIZE 640 480", [](CGuiManager& m) { m.ShowOptionsMenu(); }, 0, 0,
         [](CGuiManager& m) { m.ShowSoundScr(); }, "sound:Asoundbkg is not in sound.a",
         RUNTIME_CLASS(COptionsMenu), 0, 0},
        {"the difficulty from the options", "SIZE 640 480", [](CGuiManager& m) { m.ShowOptionsMenu(); }, 0, 0,
         [](CGuiManager& m) { m.ShowDiffScr(); }, "menu/settings.ini is empty", RUNTIME_CLASS(COptionsMenu), 0, 0},
        {"the help of the game menu", "SIZE 640 480", [](CGuiManager& m) { m.ShowGameMenu(kGameMenuMain); }, 1, 1,
         [](CGuiManager& m) { m.ShowHelpScr(); }, "menu/settings.ini is empty", RUNTIME_CLASS(CGameMenu), 0, 0},
        {"the sound screen under the game menu", "SIZE 640 480",
         [](CGuiManager& m) {
             m.ShowGameMenu(kGameMenuMain);
             m.ShowOptionsMenu();
         },
         1, 1, [](CGuiManager& m) { m.ShowSoundScr(); }, "sound.a", RUNTIME_CLASS(COptionsMenu), 0, 0},
        {"the game menu from play", "BACKGROUND menus:Agamemenu", [](CGuiManager&) {}, 1, 1,
         [](CGuiManager& m) { m.ShowGameMenu(kGameMenuMain); }, "menus:Agamemenu is not in menus.a", nullptr, 1, 0},
        {"the good-bye from the main menu", "SIZE 640 480", [](CGuiManager& m) { m.ShowMainMenu(); }, 0, 0,
         [](CGuiManager& m) { m.ShowExitScr(); }, "menus.a", nullptr, 1, QUIT_PROGRAM},
        {"the difficulty from the main menu", "SIZE 640 480", [](CGuiManager& m) { m.ShowMainMenu(); }, 0, 0,
         [](CGuiManager& m) { m.ShowDiffScr(); }, "menu/settings.ini is empty", RUNTIME_CLASS(CMainMenu), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.gameMenu);
        gui->m_inGameMenuMode = c.inGameMenu;
        NumLocalPlayers = c.players;
        QuitReason = 0;
        winSetExitCode(0);
        c.before(*gui);
        gui->m_done = 0;
        shown.clear();
        c.choose(*gui);
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_NE(shown[0].find(c.file), std::string::npos) << shown[0];
        if (c.back) {
            ASSERT_NE(gui->m_currentScreen, nullptr);
            EXPECT_EQ(gui->m_currentScreen->GetRuntimeClass(), c.back);
        } else {
            EXPECT_EQ(gui->m_currentScreen, nullptr);
        }
        EXPECT_EQ(gui->m_done, c.done);
        EXPECT_EQ(QuitReason, c.quit);
        EXPECT_EQ(winExitCode(), 0);
        if (gui->m_currentScreen)
            desktop->SendMessage(gui->m_currentScreen, WM_DESTROY, 0, 0);
        gui->m_currentScreen = nullptr;
    }
    gui->m_inGameMenuMode = 0;
    QuitReason = 0;
}

// A screen window whose creation is refused.
class RefusedScreen : public KGuiWindow {
    DECLARE_DYNCREATE(RefusedScreen)
public:
    int OnCreate(KGuiCreateParams*) override { return -1; }
};
IMPLEMENT_DYNCREATE(RefusedScreen, KGuiWindow)

// A screen or a movie that cannot be made gives way: the lobby of a session
// and any other screen to the main menu, or to play while play waits for
// the front end; a movie from play to play. The run goes on in each case.
TEST_F(MenusTest, WhatCannotBeMadeGivesWayToTheMainMenuOrToPlay)
{
    std::vector<std::string> shown;
    host::setDialogSink([&](const host::DialogRequest& request) {
        if (request.text.find("main menu") != std::string::npos)
            shown.push_back(request.text);
        return request.closeResult;
    });
    ScreenClass& about = ScreenClassOf(ScreenKind::About);
    const ScreenClass keptAbout = about;
    const testing_support::ScopedOverride keep(about);
    struct Restore {
        ~Restore()
        {
            host::setDialogSink({});
            KGuiDialogStore::Destroy();
        }
    } restore;
    // The main menu is the only screen of the script.
    KGuiDialogStore::Destroy();
    KGuiDialogStore::Create();
    const std::string script = "#DEFINE F 1\nFONT F font:Afont 1 0\nDEFAULTFONT F\n"
                               "#DEFINE MAIN 1000\nDIALOG MAIN 0 0 SIZE 640 480 BEGIN END\n";
    WriteProgramFile("menu.ini", forge::Bytes(script.begin(), script.end()));
    KGuiDialogStore::LoadScript("menu.ini");

    const struct Case {
        const char* what;
        u32 inSession;
        u8 inGameMenu;
        i32 players;
        std::function<void(CGuiManager&)> launch;
        bool mainMenu;  // else nothing is shown
        u8 done;
    } cases[] = {
        {"the lobby without its template", 1, 0, 0, [](CGuiManager& m) { m.ShowMainMenu(); }, true, 0},
        {"the options without their template", 0, 0, 0, [](CGuiManager& m) { m.ShowOptionsMenu(); }, true, 0},
        {"a screen whose window refuses", 0, 0, 0,
         [&](CGuiManager& m) {
             about.runtimeClass = RUNTIME_CLASS(RefusedScreen);
             m.ShowAboutScr();
         },
         true, 0},
        {"a screen of no class", 0, 0, 0,
         [&](CGuiManager& m) {
             about.runtimeClass = nullptr;
             m.ShowAboutScr();
         },
         true, 0},
        {"the intro missing", 0, 0, 0, [](CGuiManager& m) { EXPECT_FALSE(m.PlayMovie("Gone.smk", false, false)); },
         true, 0},
        {"the options of the game menu", 0, 1, 0, [](CGuiManager& m) { m.ShowOptionsMenu(); }, false, 1},
        {"the help while a game waits", 0, 0, 1, [](CGuiManager& m) { m.ShowHelpScr(); }, false, 1},
        {"a movie of play missing", 0, 1, 1, [](CGuiManager& m) { EXPECT_FALSE(m.PlayMovie("Gone.smk", true, true)); },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        about = keptAbout;
        GetMPlay()->m_inSession = c.inSession;
        gui->m_inGameMenuMode = c.inGameMenu;
        NumLocalPlayers = c.players;
        gui->m_done = 0;
        QuitReason = 0;
        winSetExitCode(0);
        shown.clear();
        c.launch(*gui);
        EXPECT_EQ(dynamic_cast<CMainMenu*>(gui->m_currentScreen) != nullptr, c.mainMenu);
        if (!c.mainMenu) {
            EXPECT_EQ(gui->m_currentScreen, nullptr);
        }
        EXPECT_EQ(gui->m_done, c.done);
        EXPECT_EQ(QuitReason, 0);
        EXPECT_EQ(winExitCode(), 0);
        EXPECT_EQ(shown, std::vector<std::string>{});
        if (gui->m_currentScreen)
            desktop->SendMessage(gui->m_currentScreen, WM_DESTROY, 0, 0);
        gui->m_currentScreen = nullptr;
    }
    GetMPlay()->m_inSession = 0;
    gui->m_inGameMenuMode = 0;
}

TEST_F(MenusTest, AClickEndsTheEnding)
{
    CEndingScr* ending = Make<CEndingScr>(RUNTIME_CLASS(CEndingScr));
    desktop->SendMessage(ending, WM_LBUTTONDOWN, 1, 0);
    EXPECT_EQ(gui->m_done, 0);
    Frame();
    EXPECT_EQ(gui->m_done, 1);
}

TEST_F(MenusTest, TheGoodByeEndsTheProgramSixSecondsAfterItOpenedWhateverIsPressed)
{
    QuitReason = QUIT_PLAYING;
    CExitScr* bye = Make<CExitScr>(RUNTIME_CLASS(CExitScr));
    desktop->SetFocus(bye);
    s_now += kExitScreenMs - 30;
    Frame();
    desktop->PostMessage(bye, kMsgScreenItem, 0, 0);
    bye->OnCancel();
    Frame();  // 10 ms short
    EXPECT_EQ(QuitReason, QUIT_PLAYING);
    EXPECT_EQ(gui->m_done, 0);
    Frame();
    EXPECT_EQ(QuitReason, QUIT_PROGRAM);
    EXPECT_EQ(gui->m_done, 1);
}

}  // namespace
