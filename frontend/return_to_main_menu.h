// The window procedure that the screens going back where they came from
// share (about, help, load and save): their posted item shows the main menu,
// which is the game menu during play, or play itself for a screen opened
// straight from it.
#pragma once

#include "framework/gui_window.h"

// The screen's own procedure calls it with every message: 1 for the posted
// item, otherwise what the plain window procedure answers.
LRESULT ReturnToMainMenuProc(KGuiWindow* screen, u32 msg, WPARAM wParam, LPARAM lParam);
