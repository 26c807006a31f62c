// What the GUI manager's movie launcher does with the movie windows: the
// window made and the movie opened in it, then started once it is the
// current screen.
#pragma once

#include <string>

class KGuiWindow;

constexpr int kMovieWindowId = 1004;

// Makes the movie's window under the desktop's root, id 1004: for the intro
// a CSmackWindow at (160, 120) reaching to the screen's bottom-right corner
// (its 320 x 240 picture centred on a 640 x 480 screen), for a bonus movie a
// CBonusWindow over the whole screen; then opens the movie at path in it.
// Null when either step fails, with the message to show in failure; a
// window whose movie does not open is destroyed again.
KGuiWindow* OpenMovieWindow(const char* path, bool bonus, std::string& failure);

// Starts the movie of a window that OpenMovieWindow made.
void PlayMovieWindow(KGuiWindow* window);
