/*
 * Shows the main menu on kMsgScreenItem. Other messages go to the qualified
 * KGuiWindow::WindowProc, since a virtual call would re-enter the screen's override that called
 * here.
 */
#include "frontend/return_to_main_menu.h"

#include "frontend/gui_manager.h"
#include "frontend/screen_ids.h"

LRESULT ReturnToMainMenuProc(KGuiWindow* screen, u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kMsgScreenItem)
        return screen->KGuiWindow::WindowProc(msg, wParam, lParam);
    if (GuiManager)
        GuiManager->ShowMainMenu();
    return 1;
}
