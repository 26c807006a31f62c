/*
 * Builds a dialog holding a single label, whose fonts and text are set once on creation and not
 * touched again here.
 */
#include "frontend/wait_scr.h"

#include "framework/bitmap_font.h"
#include "framework/gui_static_text.h"
#include "frontend/create_window.h"
#include "frontend/gui_manager.h"

IMPLEMENT_DYNCREATE(CWaitScr, CMirthwickDialog)

namespace {

constexpr i32 kTextId = 8;

}  // namespace

int CWaitScr::OnCreate(KGuiCreateParams* params)
{
    CMirthwickDialog::OnCreate(params);
    m_text = static_cast<KGuiStaticText*>(CreateWindowOfClass(RUNTIME_CLASS(KGuiStaticText), WS_EX_TRANSPARENT,
                                                               WS_VISIBLE, {280, 230, 0, 0}, this, kTextId));
    // Creation still returns 0 when the label could not be made, and without a GUI manager it gets
    // null fonts.
    if (m_text) {
        m_text->SetFonts(GuiManager ? GuiManager->GetFont13Up() : nullptr, GuiManager ? GuiManager->GetFont13Up2() : nullptr);
        m_text->SetText("Loading...");
    }
    return 0;
}
