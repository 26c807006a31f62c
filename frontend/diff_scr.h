// The difficulty screen: EASY, MEDIUM and HARD, the current one disabled
// (its disabled look shows the choice) and the gauge's needle pointing at
// it; a choice is saved at once.
#pragma once

#include "frontend/options_sub_screen.h"

class AnimWindow;
class MirthwickBtn;
class MirthwickTextBtn;

class CDiffScr : public COptionsSubScreen {
    DECLARE_DYNCREATE(CDiffScr)
public:
    CDiffScr();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;

    MirthwickTextBtn* m_choices[3] = {};
    MirthwickBtn* m_done = nullptr;
    AnimWindow* m_needle = nullptr;

private:
    void ShowNeedle();
};
