/*
 * Builds the callback tables through which the game, the network session and the display reach the
 * front end without knowing CGuiManager. Entries that need the manager look it up when they are
 * called, so a table can be built before the manager exists and used after it is gone. Without a
 * manager, requests to it do nothing and questions get an answer that lets the caller go on.
 */
#include "frontend/gui_services.h"

#include "framework/gui_desktop.h"
#include "frontend/gui_manager.h"
#include "gameplay/command_line.h"

namespace {

CGuiManager* manager() { return GuiManager; }

}  // namespace

FrontEndServices GuiManagerServices()
{
    // StartGuiManager and RunGuiFrame are wrapped only to drop their results. EnterMenuVideoMode
    // answers true without a manager, so that the caller does not take it for a failed switch.
    return {
        .StartGuiManager = [] { StartGuiManager(); },
        .StopGuiManager = StopGuiManager,
        .GuiManagerExists = [] { return manager() != nullptr; },
        .RunGuiFrame = [] { RunGuiFrame(); },
        // Without a manager nothing can hand control back, so no loop waits.
        .GuiDone = [] { return !manager() || manager()->m_done != 0; },
        .ShowMainMenu = [] { if (manager()) manager()->ShowMainMenu(); },
        .EnterMenuVideoMode = [] { return manager() ? manager()->EnterMenuVideoMode() : true; },
        .LeaveMenuVideoMode = [] { if (manager()) manager()->LeaveMenuVideoMode(); },
        .ShowGameMenu = [](i32 mode) { if (manager()) manager()->ShowGameMenu(mode); },
        .ShowWaitScreen = [] { if (manager()) manager()->ShowWaitScreen(); },
        .HideWaitScreen = [] { if (manager()) manager()->HideWaitScreen(); },
        .EnterScoreboard = [] { if (manager()) manager()->EnterScoreboard(); },
        .ShowEnding = [] { if (manager()) manager()->ShowEnding(); },
        .ShowFinalScoreboard = [](i32 arg) { if (manager()) manager()->ShowFinalScoreboard(arg); },
        .IsHighScoreScreen = [] { return manager() && manager()->IsHighScoreScreen(); },
        .PlayMovie = [](const char* file, bool fromGame, bool bonus) {
            // False both without a manager and when the movie did not start, so one test serves
            // the caller.
            return manager() && manager()->PlayMovie(file, fromGame, bonus);
        },
    };
}

SessionNotifications GuiSessionNotifications()
{
    // The screens' answers are dropped here. SetGuiDone raises the same flag that GuiDone reads.
    return {
        .ChatText = [](const char* line) { if (manager()) manager()->NotifyChatText(line); },
        .PlayersChanged = [] { if (manager()) manager()->NotifyPlayersChanged(); },
        .StartGame = [](const char* level) { if (manager()) manager()->NotifyStartGame(level); },
        .SlotsChanged = [] { if (manager()) manager()->NotifySlotsChanged(); },
        .SetGuiDone = [] { if (manager()) manager()->m_done = 1; },
        .ClearIntroMovie = [] { IntroEnabled = 0; },
    };
}

DesktopHooks GuiDesktopHooks()
{
    return {
        .guiFrameActive = [] { return GuiDrawing == 1; },
        .invalidateDesktop =
            [] {
                if (theKGuiDesktop)
                    theKGuiDesktop->InvalidRegion().OrRect({0, 0, 640, 480});
            },
    };
}
