/*
 * Gives each front-end hook a default that returns at once, and starts LoadSlot at 0, a new game.
 */
#include "gameplay/frontend_services.h"

#include "gameplay/game_state.h"

namespace {
void nothing() {}
bool no() { return false; }
bool yes() { return true; }
void askToQuit() { QuitReason = QUIT_PROGRAM; }
}  // namespace

// A hook left out of this list would be null, and the names must keep the struct's order, as C++
// requires.
FrontEndServices frontEndServices = {
    .StartGuiManager = nothing,
    .StopGuiManager = nothing,
    .GuiManagerExists = no,
    .RunGuiFrame = askToQuit,
    .GuiDone = yes,
    .ShowMainMenu = nothing,
    .EnterMenuVideoMode = yes,
    .LeaveMenuVideoMode = nothing,
    .ShowGameMenu = [](i32) {},
    .ShowWaitScreen = nothing,
    .HideWaitScreen = nothing,
    .EnterScoreboard = nothing,
    .ShowEnding = nothing,
    .ShowFinalScoreboard = [](i32) {},
    .IsHighScoreScreen = no,
    .PlayMovie = [](const char*, bool, bool) { return false; },
};

i32 LoadSlot = 0;
