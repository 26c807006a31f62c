// The game's edit field. The front end delivers keys as key-up messages, so
// Enter and Backspace are handled on key-up here; Up and Down of the cursor
// block reach the screen as its two private messages.
#pragma once

#include "framework/gui_edit.h"

// The notify code of Enter.
constexpr u32 kEditEnterCode = 0x1000;

class MirthwickEdit : public KGuiEdit {
    DECLARE_DYNCREATE(MirthwickEdit)
public:
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
};
