/*
 * Shows five help pictures in one plain child window and turns them with two arrow buttons. Arrow
 * commands reach TurnPage, which moves m_page within its range, sets the state of the arrows and
 * has ShowPage swap the picture. The screen holds the pictures from OnCreate on, and both
 * OnDestroy and the destructor remove the child windows before ReleasePages gives them back.
 */
#include "frontend/help_scr.h"

#include "framework/gui_desktop.h"
#include "framework/image.h"
#include "framework/manager.h"
#include "frontend/create_window.h"
#include "frontend/gui_resources.h"
#include "frontend/mirthwick_btn.h"
#include "frontend/return_to_main_menu.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"

#include <cstdio>

IMPLEMENT_DYNCREATE(CHelpScr, CMirthwickDialog)

namespace {

constexpr const char* kRollover = "guisound\\rollover";
constexpr const char* kButton = "guisound\\button";
constexpr i32 kPageWindowId = kDoneItemId;

void enable(MirthwickBtn* arrow, bool on)
{
    if (arrow && theKGuiDesktop)
        theKGuiDesktop->EnableWindow(arrow, on);
}

void focus(KGuiWindow* window)
{
    if (window && theKGuiDesktop)
        theKGuiDesktop->SetFocus(window);
}

}  // namespace

CHelpScr::CHelpScr() { UnloadWithScreen({"helpscr.res", "helpscr.a", "donebutton.res", "donebutton.a"}); }

// The loop ends only because a deleted child takes itself off the list, which moves m_firstChild
// on to the next one.
CHelpScr::~CHelpScr()
{
    // The page window shows one of them and goes first, with the children.
    while (m_firstChild)
        delete m_firstChild;
    ReleasePages();
}

void CHelpScr::OnDestroy()
{
    DestroyChildren();
    ReleasePages();
    CMirthwickDialog::OnDestroy();
}

void CHelpScr::ReleasePages()
{
    for (KGfxImage*& page : m_pages) {
        ReleaseResource(page);
        // Cleared so that the destructor, running after OnDestroy, does not give the same
        // reference back twice.
        page = nullptr;
    }
}

int CHelpScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    m_doneButton = CreateDonePair(this, kButton, &m_donePlate);
    // Each arrow takes the focus as it comes, so the next-page arrow ends
    // with it.
    const ButtonLook up[3] = {{"helpscr:Itarrown", ""}, {"helpscr:Itarrowhi", kRollover}, {"helpscr:Itarrown", kButton}};
    m_previousArrow = CreatePictureButton(this, kPreviousPage, 554, 134, up);
    focus(m_previousArrow);
    const ButtonLook down[3] = {{"helpscr:Ibarrown", ""}, {"helpscr:Ibarrowhi", kRollover}, {"helpscr:Ibarrown", kButton}};
    m_nextArrow = CreatePictureButton(this, kNextPage, 553, 287, down);
    focus(m_nextArrow);

    for (i32 i = 0; i < kPageCount; ++i) {
        char id[32];
        // The pictures are numbered from 0 with three digits: the third page, i = 2, is
        // "helpscr:Ihelp002".
        std::snprintf(id, sizeof id, "helpscr:Ihelp%03d", i);
        m_pages[i] = theKGManager ? theKGManager->GetImage(id) : nullptr;
    }
    // A plain window that shows the page; it takes no input.
    m_pageWindow = CreateWindowOfClass(RUNTIME_CLASS(KGuiWindow), WS_EX_TRANSPARENT, WS_VISIBLE, {69, 43, 0, 0}, this,
                                       kPageWindowId);
    m_page = 0;
    ShowPage();
    // The window was made without a size, so the first page has to be in it before it can be
    // fitted. Turning pages does not fit it again.
    if (m_pageWindow)
        m_pageWindow->SizeToContent();
    return 0;
}

void CHelpScr::ShowPage()
{
    if (m_pageWindow) {
        m_pageWindow->SetImageElementFromImage(KGUI_ALL_STATES, m_pages[m_page]);
        m_pageWindow->Invalidate();
    }
}

// The step decides which arrow leads onward and which leads back. From page 3, +1 gives 4, the
// last page, so the next-page arrow is disabled and the other gets the focus. From page 4, -1
// gives 3, and the next-page arrow, now the one leading back, is enabled again.
void CHelpScr::TurnPage(i32 step)
{
    m_page += step;
    MirthwickBtn* onward = step > 0 ? m_nextArrow : m_previousArrow;
    MirthwickBtn* back = step > 0 ? m_previousArrow : m_nextArrow;
    const bool atEnd = step > 0 ? m_page >= kPageCount - 1 : m_page < 1;
    if (atEnd) {
        // The last page one way: that arrow goes dim and the focus moves
        // to the other.
        m_page = step > 0 ? kPageCount - 1 : 0;
        enable(onward, false);
        enable(back, true);
        ShowPage();
        focus(back);
    } else {
        if (onward && onward->IsDisabled())
            enable(onward, true);
        enable(back, true);
        ShowPage();
    }
}

LRESULT CHelpScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (static_cast<i32>(LoWord(wParam))) {
    case kNextPage: TurnPage(+1); break;
    case kPreviousPage: TurnPage(-1); break;
    case kDoneItemId:
        // Posted rather than sent, so the screen is not taken down while its own button's command
        // is still being handled.
        if (theKGuiDesktop)
            theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, 0);
        break;
    default: break;
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

LRESULT CHelpScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    return ReturnToMainMenuProc(this, msg, wParam, lParam);
}
