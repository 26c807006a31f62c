#include "frontend/gui_manager.h"

#include "gamedata/cd_player.h"
#include "gameplay/command_line.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_state.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/window.h"

CGuiManager* GuiManager = nullptr;

void CGuiManager::ShowMainMenu()
{
    m_done = 0;
    m_backFromPlay = true;
}

namespace {

void startGuiManager()
{
    if (!GuiManager)
        GuiManager = new CGuiManager;
}

void stopGuiManager()
{
    delete GuiManager;
    GuiManager = nullptr;
}

// What the main menu's "new game" does.
void startNewGame()
{
    StopCdMusic();
    LoadSlot = 0;
    CurrentPlayer = 1;
    NumLocalPlayers = 1;
    GuiManager->m_done = 1;
}

void requestQuit()
{
    // With no screens to offer instead, a named level that could not be
    // played ends the run as a failure.
    if (!GuiManager->m_backFromPlay && CommandLineLevelNotFound())
        winSetExitCode(kExitError);
    QuitReason = QUIT_PROGRAM;
    GuiManager->m_done = 1;
}

void runGuiFrame()
{
    if (!GuiManager)
        return;
    winUpdate();
    if (GuiManager->m_done)
        return;
    if (!GuiManager->m_backFromPlay && CommandLineLevel[0])
        startNewGame();
    else
        requestQuit();
}

// A screen that is not built closes as soon as it opens.
void closeAtOnce()
{
    if (GuiManager)
        GuiManager->m_done = 1;
}

void showMainMenu()
{
    if (GuiManager)
        GuiManager->ShowMainMenu();
}

void leaveMenuVideoMode()
{
    StopCdMusic();
    sndApplyVolumes();
}

}  // namespace

void ConnectFrontEnd()
{
    frontEndServices = {
        .StartGuiManager = startGuiManager,
        .StopGuiManager = stopGuiManager,
        .GuiManagerExists = [] { return GuiManager != nullptr; },
        .RunGuiFrame = runGuiFrame,
        .GuiDone = [] { return GuiManager && GuiManager->m_done; },
        .ShowMainMenu = showMainMenu,
        .EnterMenuVideoMode = [] { return true; },
        .LeaveMenuVideoMode = leaveMenuVideoMode,
        .ShowGameMenu = [](i32) { closeAtOnce(); },
        .ShowWaitScreen = [] {},
        .HideWaitScreen = [] {},
        .EnterScoreboard = closeAtOnce,
        .ShowEnding = closeAtOnce,
        .ShowFinalScoreboard = [](i32) { closeAtOnce(); },
        .IsHighScoreScreen = [] { return false; },
    };
}
