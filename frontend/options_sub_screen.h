// The base of the screens that the options menu opens (difficulty, sound,
// keys, gamepad): their done item goes back to the options menu.
#pragma once

#include "frontend/mirthwick_dialog.h"

class COptionsSubScreen : public CMirthwickDialog {
    DECLARE_DYNCREATE(COptionsSubScreen)
public:
    // The screen's own item message opens the options menu again.
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;

protected:
    // Posts the done item to the screen, so that the screen is replaced
    // after the message that is being handled.
    void PostDone();
};
