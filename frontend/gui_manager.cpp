/*
 * Brings the one front-end manager up and down and moves the display between the game's video mode
 * and the menus' 640 x 480 at 16 bits. Init prepares resources, desktop, dialog classes, fonts and
 * root window before it picks what the run opens with. SwitchToMenuMode and RestoreGameMode share
 * m_savedGameMode: the first records it once, the second asks for it again. m_done passes control:
 * raised, it lets the loop that runs frames go on to play or quit, and a successful switch to the
 * menu mode lowers it.
 */
#include "frontend/gui_manager.h"

#include "engine/display.h"
#include "framework/bitmap_font.h"
#include "framework/dialog_store.h"
#include "framework/dialog_box.h"
#include "framework/drive_manager.h"
#include "framework/gui_desktop.h"
#include "framework/gui_window.h"
#include "framework/manager.h"
#include "frontend/create_window.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/resource_name.h"
#include "frontend/screen_classes.h"
#include "frontend/screen_ids.h"
#include "gamedata/cd_player.h"
#include "gamedata/data_store.h"
#include "gameplay/command_line.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/startup.h"
#include "platform/sound.h"
#include "platform/window.h"

CGuiManager* GuiManager = nullptr;
i32 GuiCursorX = 0, GuiCursorY = 0;
i32 GuiJoystickEdgeX = 0, GuiJoystickEdgeY = 0, GuiJoystickEdgeButtons = 0;
i32 GuiDrawing = 0;

namespace {

// The header's getters index m_fonts by number, so the order here is fixed: entry 3 is what
// GetFontGreen15 returns. Entries 4 and 5 name the same font, yet each gets its own object.
constexpr const char* kFontIds[kGuiFontCount] = {
    "15up:A15Up", "chatfont:Achatfont", "15down:A15down", "green15:Agreen15", "13up:A13Up", "13up:A13Up", "13yellow:A13yellow",
};
constexpr int kButtonClassEntry = 2, kTextButtonClassEntry = 3;

// The dialog builder's own classes of the two button types, given back when
// the manager goes.
const CRuntimeClass* builderButtonClasses[2] = {};

}  // namespace

bool StartGuiManager()
{
    if (!GuiManager) {
        GuiManager = new CGuiManager;
        // The global is already set here, so code that Init reaches can find the manager through
        // GuiManager.
        GuiManager->Init();
    }
    return true;
}

void StopGuiManager()
{
    delete GuiManager;
    GuiManager = nullptr;
}

int RunGuiFrame()
{
    if (GuiManager)
        GuiManager->Update();
    return 0;
}

CGuiManager::CGuiManager() = default;

CGuiManager::~CGuiManager()
{
    KGuiDialogStore::Destroy();
    // The screen is destroyed by a message that the desktop delivers, so this must come before the
    // desktop is deleted.
    if (m_currentScreen && theKGuiDesktop)
        theKGuiDesktop->SendMessage(m_currentScreen, WM_DESTROY, 0, 0);
    m_currentScreen = nullptr;
    for (KGfxBitmapFont*& font : m_fonts) {
        delete font;
        font = nullptr;
    }
    delete m_highScores;
    m_highScores = nullptr;
    // The desktop takes the root and the wait screen with it.
    delete theKGuiDesktop;
    m_waitScreen = nullptr;
    // A non-null first entry shows that Init saved the pair; clearing both lets the next manager
    // save them afresh.
    if (builderButtonClasses[0]) {
        KGuiDialogBox::s_controlClasses[kButtonClassEntry] = builderButtonClasses[0];
        KGuiDialogBox::s_controlClasses[kTextButtonClassEntry] = builderButtonClasses[1];
        builderButtonClasses[0] = builderButtonClasses[1] = nullptr;
    }
}

void CGuiManager::Init()
{
    KGDriveManager& drive = KGDriveManager::Instance();
    drive.SetFilter(ResolveResourceName);
    drive.AddSearchPath(".\\");
    KGDriveSetLooseFiles(true);

    // The new object is not stored here: the lines below rely on its constructor setting
    // theKGuiDesktop.
    if (!theKGuiDesktop)
        new KGuiDesktop;

    // Saved once: on a second Init the table would already hold the game's classes, and the
    // destructor would put those back instead.
    if (!builderButtonClasses[0]) {
        builderButtonClasses[0] = KGuiDialogBox::s_controlClasses[kButtonClassEntry];
        builderButtonClasses[1] = KGuiDialogBox::s_controlClasses[kTextButtonClassEntry];
    }
    KGuiDialogBox::s_controlClasses[kButtonClassEntry] = RUNTIME_CLASS(MirthwickBtn);
    KGuiDialogBox::s_controlClasses[kTextButtonClassEntry] = RUNTIME_CLASS(MirthwickTextBtn);

    KGuiDialogStore::Create();
    KGuiDialogStore::LoadScript("menu.ini");

    for (int i = 0; i < kGuiFontCount; ++i) {
        m_fonts[i] = new KGfxBitmapFont;
        m_fonts[i]->Load(kFontIds[i]);
    }

    winShowSystemCursor(false);
    if (theKGManager) {
        m_cursorImage = theKGManager->GetImage("cursor:ICursor");
        m_waitCursorImage = theKGManager->GetImage("cursor:Iwait");
    }
    m_cursorShown = 1;
    m_currentScreen = nullptr;

    const auto width = static_cast<i32>(vidGameWidth), height = static_cast<i32>(vidGameHeight);
    theKGuiDesktop->SetScreenRect({0, 0, width, height});
    KGuiWindow* root = CreateWindowOfClass(RUNTIME_CLASS(KGuiWindow), 0, WS_VISIBLE, {0, 0, width, height}, nullptr, 0);
    theKGuiDesktop->SetRoot(root);

    if (CommandLineLevelNotFound()) {
        // The level the player named cannot be played: the run ends as a
        // failure, and a player who started it from a desktop menu is told why.
        winMessage("%s", CommandLineFailure().c_str());
        winSetExitCode(kExitError);
        RequestQuit();
        m_done = 1;
    } else if (CommandLineLevel[0]) {
        // A level named on the command line is played at once, by as many
        // players as the command line asked for.
        const i32 players = NumLocalPlayers;
        // StartNewGame sets NumLocalPlayers to 1, so the requested count is read before the call
        // and put back after it: 2 becomes 1, then 2 again. A count of 0 leaves the 1.
        StartNewGame();
        if (players > 0)
            NumLocalPlayers = players;
    } else if (IntroEnabled) {
        PlayMovie("Intro.smk", false, false);
    } else {
        ShowMainMenu();
    }
    m_initDone = 1;
}

void CGuiManager::StartNewGame()
{
    StopCdMusic();
    LoadSlot = 0;
    CurrentPlayer = 1;
    NumLocalPlayers = 1;
    m_done = 1;
}

bool CGuiManager::IsHighScoreScreen() const
{
    const CRuntimeClass* highScores = ScreenClassOf(ScreenKind::HighScores).runtimeClass;
    return m_currentScreen && highScores && m_currentScreen->IsKindOf(highScores);
}

bool CGuiManager::SwitchToMenuMode()
{
    // Only the first switch records the mode; a repeated call while the menus are up would
    // otherwise save 640 x 480 as the game's mode.
    if (!m_savedModeValid) {
        m_savedGameMode = vidCurrentMode;
        m_savedModeValid = 1;
    }
    VidMode request = {};
    request.width = 640;
    request.height = 480;
    request.bpp = 16;
    request.kind = vidRequestedMode.kind;
    request.access = VAM_SIMPLE;
    m_waitCursor = 0;
    if (SetVideoMode(&request)) {
        m_done = 0;
        return true;
    }
    RestoreGameMode();
    m_done = 1;
    return false;
}

void CGuiManager::RestoreGameMode()
{
    if (!m_savedModeValid)
        return;  // the front end never left the game's mode
    // A copy, so that the recorded mode stays unchanged when kind is replaced below.
    VidMode mode = m_savedGameMode;
    // The player may have switched between window and full screen in the
    // menus: the game's mode keeps that choice.
    mode.kind = vidCurrentMode.kind;
    if (!SetVideoMode(&mode))
        SetVideoModeFatal(&mode);
}

bool CGuiManager::EnterMenuVideoMode() { return SwitchToMenuMode(); }

bool CGuiManager::LeaveMenuVideoMode()
{
    RestoreGameMode();
    m_inGameMenuMode = 0;
    m_openedDirectly = 0;
    if (m_initDone)
        StopCdMusic();
    sndApplyVolumes();
    return true;
}

void CGuiManager::ShowWaitScreen()
{
    m_initDone = 0;
    SwitchToMenuMode();
    m_cursorShown = 0;
    CloseCurrentScreen();
    if (m_waitScreen && theKGuiDesktop)
        theKGuiDesktop->SendMessage(m_waitScreen, WM_DESTROY, 0, 0);
    m_waitScreen = nullptr;
    StopCdMusic();
    const ScreenClass& wait = ScreenClassOf(ScreenKind::Wait);
    m_waitScreen = CreateScreen(wait);
    // Runs a frame at once, so the wait screen appears before the caller goes on loading.
    Update();
}

void CGuiManager::HideWaitScreen()
{
    if (m_waitScreen && theKGuiDesktop) {
        theKGuiDesktop->ShowWindow(m_waitScreen, 0);
        theKGuiDesktop->SendMessage(m_waitScreen, WM_DESTROY, 0, 0);
    }
    m_waitScreen = nullptr;
    m_cursorShown = 1;
    RestoreGameMode();
    m_inGameMenuMode = 0;
    m_openedDirectly = 0;
    // Tested before it is set to 1 below: after ShowWaitScreen it is 0, so music started during
    // loading plays on. Setting it first would stop that music.
    if (m_initDone)
        StopCdMusic();
    sndApplyVolumes();
    m_initDone = 1;
}
