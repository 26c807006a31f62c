/*
 * Shows the three difficulties as text buttons and keeps the global Difficulty, the disabled
 * button and the needle's frame in step. A button's id is both its place in m_choices and the
 * value stored in Difficulty. OnCreate builds the controls and marks the current value; OnCommand
 * takes a new choice, saves it and moves the needle, or posts the end of the screen for the done
 * button.
 */
#include "frontend/diff_scr.h"

#include "framework/gui_desktop.h"
#include "framework/bitmap_font.h"
#include "frontend/anim_window.h"
#include "frontend/gui_manager.h"
#include "frontend/mirthwick_text_btn.h"
#include "frontend/screen_ids.h"
#include "frontend/screen_parts.h"
#include "gameplay/config_file.h"
#include "gameplay/game_state.h"

IMPLEMENT_DYNCREATE(CDiffScr, COptionsSubScreen)

namespace {

struct Choice {
    i32 x, y;
    const char* label;
};
constexpr Choice kChoices[3] = {{368, 236, "EASY"}, {346, 283, "MEDIUM"}, {366, 336, "HARD"}};
constexpr i32 kNeedleId = 99;

}  // namespace

CDiffScr::CDiffScr() { UnloadWithScreen({"donebutton.res", "donebutton.a"}); }

int CDiffScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    m_needle = CreateAnimWindow(this, kNeedleId, 100, 240, "menus:Aneedle");
    if (m_needle)
        m_needle->SizeToContent();
    ShowNeedle();
    for (i32 id = 0; id < 3; ++id) {
        m_choices[id] = CreateTextButton(this, id, kChoices[id].x, kChoices[id].y, kChoices[id].label);
        if (m_choices[id] && GuiManager)
            m_choices[id]->SetState(KGUI_STATE_DISABLED, GuiManager->GetFontGreen15(), "", "");
    }
    m_done = CreateDonePair(this, "guisound\\button");
    // Difficulty is an index here, so the range test has to come first. A network game's value
    // disables no button.
    if (Difficulty >= DIFFICULTY_EASY && Difficulty <= DIFFICULTY_HARD && m_choices[Difficulty] && theKGuiDesktop)
        theKGuiDesktop->EnableWindow(m_choices[Difficulty], false);
    if (m_done && theKGuiDesktop)
        theKGuiDesktop->SetFocus(m_done);
    return 0;
}

void CDiffScr::ShowNeedle()
{
    // A network game's difficulty is none of the three: the needle stays
    // at the middle.
    const bool chosen = Difficulty >= DIFFICULTY_EASY && Difficulty <= DIFFICULTY_HARD;
    if (m_needle)
        m_needle->SetFrame(chosen ? Difficulty : DIFFICULTY_MEDIUM, true);
}

LRESULT CDiffScr::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const auto id = static_cast<i32>(LoWord(wParam));
    // Enabling all three first saves looking up the old choice: from EASY to HARD, buttons 0 to 2
    // are enabled and then 2 is disabled.
    if (theKGuiDesktop)
        for (MirthwickTextBtn* choice : m_choices)
            if (choice)
                theKGuiDesktop->EnableWindow(choice, true);
    if (id >= DIFFICULTY_EASY && id <= DIFFICULTY_HARD) {
        Difficulty = id;
        if (m_choices[id] && theKGuiDesktop)
            theKGuiDesktop->EnableWindow(m_choices[id], false);
        SaveConfig();
        ShowNeedle();
    } else if (id == kDoneItemId) {
        PostDone();
    }
    // The button just pressed may now be disabled, so the focus returns to the done button.
    if (m_done && theKGuiDesktop)
        theKGuiDesktop->SetFocus(m_done);
    return KGuiDialogBox::OnCommand(wParam, lParam);
}
