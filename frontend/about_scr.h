// The about screen: one picture and the done pair back to the menu.
#pragma once

#include "frontend/mirthwick_dialog.h"

class MirthwickBtn;

class CAboutScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CAboutScr)
public:
    CAboutScr();

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    // Nothing of its own; the desktop animates its children.
    void Animate() override {}
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;

    MirthwickBtn* m_doneButton = nullptr;
    KGuiWindow* m_donePlate = nullptr;
};
