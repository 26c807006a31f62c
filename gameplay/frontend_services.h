// What the game uses of the front end (the GUI manager and its screens), as
// hooks that the front end sets at start-up.
//
// Until it does there is no front end: its done flag reads as set, so nothing
// waits for a screen, and a front-end frame asks the program to end, since
// there is no menu to go back to.
#pragma once

#include "platform/types.h"

enum : i32 {
    GAME_MENU_MAIN = 0,
    GAME_MENU_HELP = 1,
    GAME_MENU_SAVE = 2,
    GAME_MENU_LOAD = 3,
    GAME_MENU_START_OVER = 4,
    GAME_MENU_EXIT = 5,
};

// The CD tracks of the screens (tracks 28 and 29 of the disc): the high-score
// screen's and every other menu's.
constexpr i32 TRACK_HIGH_SCORES = 27;
constexpr i32 TRACK_MENUS = 28;

struct FrontEndServices {
    void (*StartGuiManager)();          // creates the one GUI manager
    void (*StopGuiManager)();           // deletes it
    bool (*GuiManagerExists)();
    void (*RunGuiFrame)();              // one front-end frame
    bool (*GuiDone)();                  // the done flag: a screen handed control to the game
    void (*ShowMainMenu)();
    bool (*EnterMenuVideoMode)();       // 640x480 at 16 bits for the menus
    void (*LeaveMenuVideoMode)();       // back to the game's mode
    void (*ShowGameMenu)(i32 mode);     // GAME_MENU_*
    void (*ShowWaitScreen)();
    void (*HideWaitScreen)();
    void (*EnterScoreboard)();
    void (*ShowEnding)();
    void (*ShowFinalScoreboard)(i32 finalMode);
    bool (*IsHighScoreScreen)();
    // A movie through the front end; true while its window plays it.
    bool (*PlayMovie)(const char* file, bool fromGame, bool bonus);
};

extern FrontEndServices frontEndServices;

// The save slot to load when the next game starts; 0 starts a new game.
extern i32 LoadSlot;
