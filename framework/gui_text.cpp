#include "framework/gui_text.h"

#include "framework/gui_window.h"
#include "framework/text_block.h"

void KGuiSetUpTextBlock(const KGuiWindow& window, KGuiTextBlock& block, KGfxFont* font, KGfxFont* highlightFont)
{
    RECT r;
    window.GetClientSize(&r);
    window.ClientToScreenRect(&r);
    block.Setup(r.left, r.top, r.right, r.bottom, font, highlightFont);
    block.SetHAlign(window.m_hAlign);
    block.SetVAlign(window.m_vAlign);
}
