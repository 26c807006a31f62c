// The program's own message box over SDL: the text, a row of buttons, and
// the keys a player expects (Return or Space presses the button with the
// focus, Tab and the arrows move it, Escape closes the box). While it is up,
// the other windows of the program keep answering the desktop: the main
// window is painted again as it is uncovered or sized, and closing it, or a
// request to end the program (SIGTERM), closes the box with its close
// answer and stays queued, so that the game then ends as at any other time.
#pragma once

#include "host/dialog.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

// The chosen button's index, or the request's closeResult; nothing when no
// box can be made here (no display, or not the thread that runs the main
// window's events).
std::optional<int> runMessageBox(const DialogRequest& request);

// Where the box puts its text and buttons.
struct MessageBoxLayout {
    struct Line {
        int x, y;  // baseline
        std::string text;
    };
    struct Button {
        int x, y, w, h;
        std::string text;  // without the '&' that marks a key
    };
    int width = 0, height = 0;
    std::vector<Line> lines;
    std::vector<Button> buttons;
};
MessageBoxLayout layOutMessageBox(const DialogRequest& request);

// Called once a box is up, with its window's id: tests answer it from here.
extern void (*messageBoxShown)(unsigned windowId);

}  // namespace host
