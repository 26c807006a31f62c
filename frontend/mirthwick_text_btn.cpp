/*
 * Adds a label to the game button. Visuals and sounds stay with the base class, while one text
 * block here serves all states: it is laid out when the text or the state-0 font is set, and Draw
 * swaps in the current state's font just before painting. A button built from the dialog script
 * takes the same path through TakeTemplateLooks.
 */
#include "frontend/mirthwick_text_btn.h"

#include "framework/animation.h"
#include "framework/dialog_store.h"
#include "framework/gui_element.h"
#include "framework/gui_text.h"
#include "framework/resource_manager.h"
#include "frontend/gui_resources.h"

IMPLEMENT_DYNCREATE(MirthwickTextBtn, MirthwickBtn)

void MirthwickTextBtn::SetState(int state, KGfxFont* font, std::string resourceId, std::string soundName)
{
    MirthwickBtn::SetState(state, std::move(resourceId), std::move(soundName));
    // The base class has had its turn by now; this check keeps the font index inside m_font.
    if (state < 0 || state >= kButtonStates)
        return;
    m_font[state] = font;
    // Fonts of the other states start no new layout, they are only swapped in by Draw.
    if (state == 0 && font)
        SizeToContent();
}

void MirthwickTextBtn::SizeToContent()
{
    KGuiSetUpTextBlock(*this, m_textBlock, m_font[0], nullptr);
    UpdateLayout();
}

void MirthwickTextBtn::SetText(std::string_view text)
{
    m_textBlock.Clear();
    m_textBlock.SetText(text);
    UpdateLayout();
}

void MirthwickTextBtn::UpdateLayout() { KGuiFitTextButton(*this, m_textBlock); }

void MirthwickTextBtn::TakeTemplateLooks(const KGuiControlTemplate& control)
{
    if (control.type != KGUI_CONTROL_TEXTBUTTON) {
        MirthwickBtn::TakeTemplateLooks(control);
        return;
    }
    // The builder gave the background one reference for all four looks;
    // each look takes its own before that one goes back.
    const auto* shared = dynamic_cast<const KGuiElementAnimation*>(GetElement(KGUI_STATE_NORMAL));
    // The pointer is copied out before the loop because HoldVisual replaces the very element it
    // was read from.
    if (KGfxAnimation* builders = shared ? shared->m_animation : nullptr) {
        if (AppKorvex* resources = GuiResources())
            for (int state = 0; state < 4; ++state)
                if (KGfxAnimation* animation = resources->GetAnimation(control.background.c_str()))
                    HoldVisual(state, animation, true);
        ReleaseResource(builders);
    }
    KGfxFont* font = KGuiDialogStore::FindFont(control.font);
    KGfxFont* highlight = KGuiDialogStore::FindFont(control.highlightFont);
    // Without a highlight font, hover and pressed use the normal one, so the label does not vanish
    // in those states.
    if (!highlight)
        highlight = font;
    m_font[KGUI_STATE_NORMAL] = font;
    m_font[KGUI_STATE_HOVER] = highlight;
    m_font[KGUI_STATE_PRESSED] = highlight;
    m_font[KGUI_STATE_DISABLED] = font;
    SetHAlign(control.hAlign);
    SetVAlign(control.vAlign);
    KGuiSetUpTextBlock(*this, m_textBlock, font, nullptr);
    // The text comes last, since SetText lays the label out with the font and alignments set
    // above.
    SetText(control.text);
}

void MirthwickTextBtn::Draw(KGfxSurface& surface)
{
    KGuiWindow::Draw(surface);
    // A state outside 0 to 3 draws with the state-0 font, which keeps the index in range.
    const int state = m_state >= 0 && m_state < 4 ? m_state : 0;
    if (!m_font[state])
        return;
    m_textBlock.SetFont(m_font[state]);
    m_textBlock.Draw(surface);
}

void MirthwickTextBtn::SetHAlign(int alignment)
{
    m_hAlign = alignment;
    m_textBlock.SetHAlign(alignment);
}

void MirthwickTextBtn::SetVAlign(int alignment)
{
    m_vAlign = alignment;
    m_textBlock.SetVAlign(alignment);
}
