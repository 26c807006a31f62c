// The front end's controller, as far as it is built: there are no screens
// yet. Its first frame starts a game when the command line named a level and
// otherwise asks the program to end; when play comes back to the main menu,
// the next frame ends the program, since there is no menu to show. Every
// other screen closes at once, handing control straight back to the game.
#pragma once

#include "platform/types.h"

class CGuiManager {
public:
    void ShowCursor() { m_cursorShown = 1; }
    void HideCursor() { m_cursorShown = 0; }
    void ShowMainMenu();

    u8 m_done = 0;                // a screen handed control to the game
    u8 m_cursorShown = 1;
    // Set when a movie starts: at its end the movie goes back to the game
    // (done) instead of to the main menu.
    u8 m_movieReturnsToGame = 0;
    bool m_backFromPlay = false;  // the main menu was asked for after a game
};

// The one manager, null before StartGuiManager and after StopGuiManager.
extern CGuiManager* GuiManager;

// Sets the game's front-end hooks to this controller.
void ConnectFrontEnd();
