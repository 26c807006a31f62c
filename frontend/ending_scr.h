// The ending, shown after the last level: its picture stays until a key is
// released or the mouse is pressed, and then the final scoreboard follows.
#pragma once

#include "frontend/mirthwick_dialog.h"

class CEndingScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CEndingScr)
public:
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    void Animate() override {}
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Takes the keyboard focus, so that a released key reaches it.
    int OnCreate(KGuiCreateParams* params) override;
    void OnKeyUp(u32 key, u32 repeat, u32 flags) override;
    void OnLButtonDown(u32 flags, i32 x, i32 y) override;

    u8 m_skipped = 0;

private:
    // Posts the end to the screen itself.
    void Seen();
};
