/*
 * Shows one picture with a done button and leads back to the main menu. The button's command
 * reaches OnCommand, which posts kMsgScreenItem to the screen itself; WindowProc passes every
 * message it gets to ReturnToMainMenuProc.
 */
#include "frontend/about_scr.h"

#include "framework/gui_desktop.h"
#include "frontend/return_to_main_menu.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"

IMPLEMENT_DYNCREATE(CAboutScr, CMirthwickDialog)

CAboutScr::CAboutScr() { UnloadWithScreen({"donebutton.res", "donebutton.a"}); }

int CAboutScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    // Without its picture the screen still works.
    SetImageElement(KGUI_ALL_STATES, "aboutscr:Iabout");
    Invalidate();
    m_doneButton = CreateDonePair(this, "guisound\\loadgame", &m_donePlate);
    return 0;
}

LRESULT CAboutScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The done command also goes on to the dialog base, like the others.
    if (LoWord(wParam) == static_cast<u32>(kDoneItemId) && theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, 0);
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

LRESULT CAboutScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    return ReturnToMainMenuProc(this, msg, wParam, lParam);
}
