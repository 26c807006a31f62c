// The launchers: each replaces the current screen by a new one.
#include "frontend/gui_manager.h"

#include <cstdio>
#include <string>

#include "engine/sound_channels.h"
#include "framework/dialog_box.h"
#include "engine/ascii_case.h"
#include "framework/dialog_store.h"
#include "framework/drive_manager.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "frontend/create_window.h"
#include "frontend/movie_launch.h"
#include "frontend/screen_classes.h"
#include "frontend/screen_ids.h"
#include "gamedata/cd_player.h"
#include "gameplay/frontend_services.h"
#include "gameplay/find_data_file.h"
#include "gameplay/game_state.h"
#include "gameplay/input_bindings.h"
#include "gameplay/multiplayer_services.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/video.h"

namespace {

// Any negative track makes PlayTrack do nothing. As Launch has already stopped the music, such a
// screen is silent.
constexpr int kNoTrack = -1;
constexpr int kLevelMusic = 0;

bool inSession()
{
    MultiplayerSession* session = GetMPlay();
    return session && session->m_inSession;
}

const ScreenClass& screenOf(ScreenKind kind) { return ScreenClassOf(kind); }

}  // namespace

// Sets the reason only; the front end also needs m_done, which ScreenFailed sets beside each call.
void RequestQuit() { QuitReason = QUIT_PROGRAM; }

// True when there is play to go back to, in which case ScreenFailed can end the front end instead
// of falling back to the main menu.
bool CGuiManager::PlayWaits() const { return m_inGameMenuMode || m_openedDirectly || NumLocalPlayers > 0; }

void CGuiManager::PlayTrack(int track)
{
    if (track == kLevelMusic)
        PlayLevelMusic();
    else if (track > 0)
        PlayCdTrack(track);
}

// The pointer is cleared even without a desktop, so that no later call reaches the destroyed
// window. Calling this with no screen up does no harm.
void CGuiManager::CloseCurrentScreen()
{
    if (m_currentScreen && theKGuiDesktop)
        theKGuiDesktop->SendMessage(m_currentScreen, WM_DESTROY, 0, 0);
    m_currentScreen = nullptr;
}

// Returns null on failure, with the reason logged and, if asked for, stored in why. Each reason is
// worded to follow the screen's name, as in "the screen X is not built", because ScreenFailed puts
// it into a sentence. The new window is not yet m_currentScreen; Launch sets that once its own
// checks have passed.
KGuiWindow* CGuiManager::CreateScreen(const ScreenClass& screen, std::string* why)
{
    auto fail = [&](std::string reason) -> KGuiWindow* {
        logPrintf("GUI: the screen %s (%d) %s", screen.name, screen.id, reason.c_str());
        if (why)
            *why = std::move(reason);
        return nullptr;
    };
    if (!screen.runtimeClass)
        return fail("is not built");
    // A screen made from a template without one would be an empty window
    // that nothing can leave.
    if (screen.fromTemplate && !KGuiDialogStore::FindDialog(screen.id)) {
        // The file at fault is named: menu.ini, or the file it includes
        // that did not read.
        const std::string damaged = KGuiDialogStore::DamagedScripts();
        return fail(damaged.empty() ? "is not in the dialog script menu.ini, which is missing or damaged"
                                    : "is not in the dialog script: " + damaged);
    }
    KGuiWindow* root = theKGuiDesktop ? theKGuiDesktop->GetRoot() : nullptr;
    const auto width = static_cast<i32>(vidGameWidth), height = static_cast<i32>(vidGameHeight);
    KGuiWindow* window = CreateWindowOfClass(screen.runtimeClass, 0, WS_VISIBLE, {0, 0, width, height}, root, screen.id);
    if (!window)
        return fail("could not be created");
    return window;
}

// An empty result means that nothing is wrong: the template names no background, or element 0 of
// the window holds a loaded animation. Otherwise the result is a reason worded like those of
// CreateScreen. If the name cannot be split into package and entry, the whole name stands for the
// package in the message.
std::string CGuiManager::MissingBackground(const ScreenClass& screen, KGuiWindow& window)
{
    const KGuiDialogTemplate* t = KGuiDialogStore::FindDialog(screen.id);
    if (!t || t->background.empty())
        return {};
    const auto* visual = dynamic_cast<const KGuiElementAnimation*>(window.GetElement(0));
    if (visual && visual->m_animation)
        return {};
    std::string package, entry;
    if (!KGDriveManager::Instance().SplitName(lowerAscii(t->background).c_str(), package, entry))
        package = t->background;
    return "has no background: " + t->background + " is not in " + package + ", which is missing or damaged";
}

// Replaces the current screen in a fixed order: music off, old window destroyed, new one created,
// filled from its template, set up and checked. Any failure along the way leaves window null,
// which skips the remaining steps and ends in ScreenFailed. The old screen is gone by then, so a
// failure cannot simply leave it up.
KGuiWindow* CGuiManager::Launch(const ScreenClass& screen, int track, const ScreenSetUp* setUp)
{
    StopCdMusic();
    // This has to be read before CloseCurrentScreen clears m_currentScreen; ScreenFailed uses it
    // to choose where the player goes back to.
    const ScreenClass* from = ScreenClassOfWindow(m_currentScreen);
    CloseCurrentScreen();
    std::string why;
    KGuiWindow* window = CreateScreen(screen, &why);
    // A screen without its picture is black, or shows the last screen's
    // through it, and its items may be missing with it: it is not shown.
    auto refuse = [&] {
        // An empty reason means that the check passed, and the window stays.
        if (why.empty())
            return;
        logPrintf("GUI: the screen %s (%d) %s", screen.name, screen.id, why.c_str());
        if (theKGuiDesktop)
            theKGuiDesktop->SendMessage(window, WM_DESTROY, 0, 0);
        window = nullptr;
    };
    if (window && screen.fromTemplate)
        if (auto* dialog = dynamic_cast<KGuiDialogBox*>(window)) {
            dialog->CreateFromTemplate(screen.id);
            why = MissingBackground(screen, *window);
            refuse();
        }
    // The set-up runs after the template has been applied and before the screen's own check for
    // missing parts, so that check sees the finished window. A null setUp skips the step even if
    // the screen class has one.
    if (window && setUp && screen.setUp)
        screen.setUp(window, setUp->a, setUp->b);
    if (window && screen.missing) {
        why = screen.missing(window);
        refuse();
    }
    if (!window) {
        ScreenFailed(screen, why, from);
        // Unless another screen took its place, the screen's music plays as
        // it would have.
        if (!m_currentScreen)
            PlayTrack(track);
        // Null says only that the requested screen failed: ScreenFailed may have launched another,
        // which is then in m_currentScreen with its own music.
        return nullptr;
    }
    m_currentScreen = window;
    logPrintf("GUI: showing %s", screen.name);
    PlayTrack(track);
    return window;
}

// Chooses where to go after a failed launch; the order of the tests matters. The lobby comes
// before the m_inFallback test, so that it still gets its try at the main menu. A failed main menu
// ends the run, which keeps the fallbacks from calling each other for ever.
void CGuiManager::ScreenFailed(const ScreenClass& screen, const std::string& why, const ScreenClass* from)
{
    auto sayWhy = [&] { winMessage("The screen %s cannot be shown: it %s.", screen.name, why.c_str()); };
    if (&screen == &screenOf(ScreenKind::ZoneChat)) {
        // Without the lobby room a session still has the main menu.
        sayWhy();
        Launch(screenOf(ScreenKind::MainMenu), TRACK_MENUS);
        return;
    }
    if (&screen == &screenOf(ScreenKind::MainMenu) || m_inFallback) {
        // Nothing is left to show: the player learns why, and the run ends
        // as a failure.
        logPrintf("GUI: there is no main menu to go back to; the game ends");
        winMessage("The main menu cannot be shown: the screen %s %s. The game ends.", screen.name, why.c_str());
        winSetExitCode(kExitError);
        m_done = 1;
        RequestQuit();
        return;
    }
    sayWhy();
    if (&screen == &screenOf(ScreenKind::Exit)) {
        // The player asked to leave, and does so without the good-bye.
        m_done = 1;
        RequestQuit();
    } else if (from == &screenOf(ScreenKind::OptionsMenu)) {
        // The player goes on from the menu that he chose the screen in.
        Launch(*from, TRACK_MENUS);
    } else if (from == &screenOf(ScreenKind::GameMenu) && m_inGameMenuMode) {
        ShowGameMenu(kGameMenuMain);
    } else if (PlayWaits()) {
        m_done = 1;
    } else {
        // PlayWaits was false, so neither the game menu nor a direct opening can divert
        // ShowMainMenu: it launches the lobby in a session and the main menu otherwise.
        m_inFallback = true;
        ShowMainMenu();
        m_inFallback = false;
    }
}

// Goes to the screen that is the root for the current state, which need not be the main menu.
// Outside a session, Help chosen in the game menu leads back to that menu, because
// m_inGameMenuMode is set; Help opened directly from play has only m_openedDirectly set, so m_done
// ends the front end.
void CGuiManager::ShowMainMenu()
{
    if (m_currentScreen) {
        StopCdMusic();
        CloseCurrentScreen();
    }
    if (inSession()) {
        if (m_inGameMenuMode)
            ShowGameMenu(kGameMenuMain);
        else
            Launch(screenOf(ScreenKind::ZoneChat), TRACK_MENUS);
        NotifyPlayersChanged();
        return;
    }
    if (m_inGameMenuMode) {
        ShowGameMenu(kGameMenuMain);
        return;
    }
    if (m_openedDirectly) {
        m_done = 1;
        StopCdMusic();
        return;
    }
    if (Launch(screenOf(ScreenKind::MainMenu), TRACK_MENUS))
        FlushInput();
}

// The direct modes set m_openedDirectly and leave m_inGameMenuMode as it was, while the plain menu
// clears the first and sets the second. ShowMainMenu and the menu's No button depend on that
// difference.
void CGuiManager::ShowGameMenu(int mode)
{
    m_done = 0;
    if (!m_inGameMenuMode && !SwitchToMenuMode())
        return;
    const ScreenClass* screen = &screenOf(ScreenKind::GameMenu);
    ScreenSetUp setUp;
    // Stays null for Help and the plain menu, so that Launch runs no set-up for them.
    const ScreenSetUp* given = nullptr;
    switch (mode) {
    case kGameMenuHelp:
        m_openedDirectly = 1;
        screen = &screenOf(ScreenKind::Help);
        break;
    case kGameMenuSave:
    case kGameMenuLoad:
        m_openedDirectly = 1;
        screen = &screenOf(ScreenKind::LoadGame);
        setUp.a = mode == kGameMenuSave ? 1 : 0;
        given = &setUp;
        break;
    case kGameMenuStartOver:
    case kGameMenuExit:
        m_openedDirectly = 1;
        // The values 1 and 2 match CGameMenu::kStartOverQuestion and kExitQuestion, so the two
        // enumerations have to change together with this line.
        setUp.a = mode == kGameMenuStartOver ? 1 : 2;
        given = &setUp;
        break;
    default:
        m_openedDirectly = 0;
        m_inGameMenuMode = 1;
        break;
    }
    if (Launch(*screen, TRACK_MENUS, given))
        FlushInput();
}

void CGuiManager::ShowOptionsMenu() { Launch(screenOf(ScreenKind::OptionsMenu), TRACK_MENUS); }
void CGuiManager::ShowLocalNetScr() { Launch(screenOf(ScreenKind::LocalNet), TRACK_MENUS); }
void CGuiManager::ShowAboutScr() { Launch(screenOf(ScreenKind::About), TRACK_MENUS); }
void CGuiManager::ShowExitScr() { Launch(screenOf(ScreenKind::Exit), kNoTrack); }
void CGuiManager::ShowSoundScr() { Launch(screenOf(ScreenKind::Sound), TRACK_MENUS); }
void CGuiManager::ShowHelpScr() { Launch(screenOf(ScreenKind::Help), TRACK_MENUS); }
void CGuiManager::ShowDiffScr() { Launch(screenOf(ScreenKind::Difficulty), TRACK_MENUS); }
void CGuiManager::ShowGamePadScr() { Launch(screenOf(ScreenKind::GamePad), TRACK_MENUS); }
void CGuiManager::ShowKeyBoardScr() { Launch(screenOf(ScreenKind::KeyBoard), TRACK_MENUS); }
void CGuiManager::ShowEnding() { Launch(screenOf(ScreenKind::Ending), kLevelMusic); }

void CGuiManager::ShowLoadGameScr(bool saveMode)
{
    const ScreenSetUp setUp{saveMode ? 1 : 0, 0};
    Launch(screenOf(ScreenKind::LoadGame), TRACK_MENUS, &setUp);
}

void CGuiManager::ShowReplayScr(int returnTo)
{
    const ScreenSetUp setUp{returnTo, 0};
    Launch(screenOf(ScreenKind::Replay), TRACK_MENUS, &setUp);
}

// False means that a name was to be entered but nobody qualified; the current screen is then
// untouched and the caller has to go on by itself. True does not promise that the launch
// succeeded.
bool CGuiManager::ShowHighScores(bool enterName)
{
    int qualifying = 0;
    if (enterName) {
        qualifying = CheckHighScores();
        if (!qualifying)
            return false;
    }
    // If CheckHighScores gives 2, two local players pass {1, 2} and a single one {1, 0}; just
    // viewing the table passes {0, 0}.
    const ScreenSetUp setUp{enterName ? 1 : 0, enterName && NumLocalPlayers > 1 ? qualifying : 0};
    Launch(screenOf(ScreenKind::HighScores), TRACK_HIGH_SCORES, &setUp);
    return true;
}

void CGuiManager::ShowScoreboard(int arg)
{
    const ScreenSetUp setUp{arg, 0};
    if (inSession())
        Launch(screenOf(ScreenKind::NetScoreboard), TRACK_MENUS);
    else
        Launch(screenOf(ScreenKind::Scoreboard), TRACK_MENUS, &setUp);
}

void CGuiManager::ShowFinalScoreboard(int arg)
{
    // In a session arg is not used: the network scoreboard gets a fixed 1 here, and no set-up at
    // all from ShowScoreboard.
    if (inSession()) {
        const ScreenSetUp final{1, 0};
        Launch(screenOf(ScreenKind::NetScoreboard), TRACK_MENUS, &final);
    } else {
        const ScreenSetUp setUp{arg, 0};
        Launch(screenOf(ScreenKind::FinalScoreboard), TRACK_MENUS, &setUp);
    }
}

void CGuiManager::EnterScoreboard()
{
    m_done = 0;
    if (!m_inGameMenuMode && !SwitchToMenuMode())
        return;
    CloseCurrentScreen();
    ShowScoreboard(1);
    // From here on ShowMainMenu leads to the game menu, and ShowGameMenu no longer switches the
    // video mode.
    m_inGameMenuMode = 1;
}

// The movie's window is opened before the current screen is closed, so a missing or unplayable
// file leaves that screen in place and returns false. Music and sound channels are stopped first
// and stay stopped after a failure. The menu-mode flags also change only once the window exists.
bool CGuiManager::PlayMovie(const char* file, bool fromGame, bool bonus)
{
    StopCdMusic();
    StopAllChannels();
    // Without a playable intro, start-up still reaches the main menu.
    auto fallBack = [&] {
        if (!fromGame && !m_currentScreen)
            ShowMainMenu();
        return false;
    };
    char name[FILE_NAME_MAX + 1] = {};
    char found[FILE_NAME_MAX + 1] = {};
    // A null file becomes an empty name, and a name too long for the buffer is cut.
    std::snprintf(name, sizeof name, "%s", file ? file : "");
    const i32 where = FindDataFile(name, found);
    if (where == DATA_FILE_MISSING) {
        winMessage("Failed to find file: %s", name);
        return fallBack();
    }
    std::string failure;
    // The path in found is used only when the file turned up in the fallback place; otherwise the
    // name opens as given.
    KGuiWindow* window = OpenMovieWindow(where == DATA_FILE_IN_FALLBACK ? found : name, bonus, failure);
    if (!window) {
        winMessage("%s", failure.c_str());
        return fallBack();
    }
    m_movieReturnsToGame = fromGame;
    if (fromGame) {
        if (!m_inGameMenuMode)
            SwitchToMenuMode();
        m_done = 0;
        m_inGameMenuMode = 1;
    }
    CloseCurrentScreen();
    m_currentScreen = window;
    logPrintf("GUI: showing the movie %s", name);
    PlayMovieWindow(window);
    if (theKGuiDesktop)
        theKGuiDesktop->SetFocus(window);
    return true;
}
