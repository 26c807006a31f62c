#include "frontend/ending_scr.h"

#include "framework/gui_desktop.h"
#include "frontend/gui_manager.h"
#include "frontend/screen_ids.h"

IMPLEMENT_DYNCREATE(CEndingScr, CMirthwickDialog)

namespace {

// The screen's word for "seen": the session's players-changed message, so
// that a player joining or leaving a session ends it as a key does.
constexpr u32 kMsgEndingSeen = kMsgPlayersChanged;
constexpr i32 kSkipControlId = 0;

}  // namespace

int CEndingScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    if (theKGuiDesktop)
        theKGuiDesktop->SetFocus(this);
    return 0;
}

void CEndingScr::Seen()
{
    if (theKGuiDesktop)
        theKGuiDesktop->PostMessage(this, kMsgEndingSeen, 0, 0);
}

void CEndingScr::OnKeyUp(u32, u32, u32) { Seen(); }

void CEndingScr::OnLButtonDown(u32, i32, i32) { Seen(); }

LRESULT CEndingScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LoWord(wParam) == static_cast<u32>(kSkipControlId) && !m_skipped) {
        if (GuiManager)
            GuiManager->SetWaitCursor(true);
        m_skipped = 1;
    }
    return KGuiDialogBox::OnCommand(wParam, lParam);
}

LRESULT CEndingScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != kMsgEndingSeen)
        return CMirthwickDialog::WindowProc(msg, wParam, lParam);
    if (GuiManager)
        GuiManager->m_done = 1;
    return 1;
}
