/*
 * Closes a settings screen in two steps: PostDone queues kMsgScreenItem to the screen itself, and
 * WindowProc has the GUI manager show the options menu once that message arrives.
 */
#include "frontend/options_sub_screen.h"

#include "framework/gui_desktop.h"
#include "frontend/gui_manager.h"
#include "frontend/screen_ids.h"

IMPLEMENT_DYNCREATE(COptionsSubScreen, CMirthwickDialog)

LRESULT COptionsSubScreen::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kMsgScreenItem)
        return CMirthwickDialog::WindowProc(msg, wParam, lParam);
    if (GuiManager)
        GuiManager->ShowOptionsMenu();
    return 1;
}

void COptionsSubScreen::PostDone()
{
    if (theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgScreenItem, 0, kDoneItemId);
}
