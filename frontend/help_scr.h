// The help pages: five pictures turned with two arrows, and the done pair
// back to the menu (or to play, for help opened with F1).
#pragma once

#include "frontend/mirthwick_dialog.h"

class KGfxImage;
class MirthwickBtn;

class CHelpScr : public CMirthwickDialog {
    DECLARE_DYNCREATE(CHelpScr)
public:
    CHelpScr();
    ~CHelpScr() override;

    static constexpr i32 kPageCount = 5;
    enum : i32 { kNextPage = 0, kPreviousPage = 1 };

    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int OnCreate(KGuiCreateParams* params) override;
    // The pages go back after the page window and before the packages.
    void OnDestroy() override;

    KGuiWindow* m_donePlate = nullptr;
    KGuiWindow* m_pageWindow = nullptr;
    MirthwickBtn* m_doneButton = nullptr;
    MirthwickBtn* m_previousArrow = nullptr;
    MirthwickBtn* m_nextArrow = nullptr;
    KGfxImage* m_pages[kPageCount] = {};
    i32 m_page = 0;

private:
    void ReleasePages();
    void ShowPage();
    // One page on: -1 back, +1 forward, the arrows enabled to match.
    void TurnPage(i32 step);
};
