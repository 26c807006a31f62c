/*
 * Plays the good-bye sample and measures the time from the tick taken in OnCreate. Animate
 * compares it on every call and, once the time is up, sets the GUI manager's m_done and requests
 * the quit. WindowProc answers kMsgScreenItem itself, so the base dialog does not get it.
 */
#include "frontend/exit_scr.h"

#include "framework/gui_element.h"
#include "frontend/gui_manager.h"
#include "frontend/gui_resources.h"
#include "frontend/screen_ids.h"

IMPLEMENT_DYNCREATE(CExitScr, CMirthwickDialog)

int CExitScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    m_startTick = KGuiTickCount();
    m_sample = FindGuiSound("guisound\\byebye_all");
    m_channel = PlayGuiSound(m_sample);
    return 0;
}

void CExitScr::Animate()
{
    // Once the time is up the start is 0, so that it stays up.
    if (KGuiTickCount() - m_startTick >= kExitScreenMs) {
        m_startTick = 0;
        if (GuiManager)
            GuiManager->m_done = 1;
        RequestQuit();
    }
    CMirthwickDialog::Animate();
}

LRESULT CExitScr::WindowProc(u32 msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kMsgScreenItem)
        return 1;
    return CMirthwickDialog::WindowProc(msg, wParam, lParam);
}
