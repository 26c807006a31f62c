/*
 * Links a window to a text block: one function sets the block up over the client area, the other
 * sizes a button to its text and then lays the block over it.
 */
#include "framework/gui_text.h"

#include "framework/gui_desktop.h"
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

void KGuiFitTextButton(KGuiWindow& window, KGuiTextBlock& block)
{
    const KGuiTextExtent extent = block.GetTextExtent();
    if (!extent.width && !extent.height)
        return;
    RECT client;
    window.GetClientSize(&client);
    i32 width = client.right, height = client.bottom;
    const bool grow = !width || !height;
    if (!width)
        width = extent.width;
    if (!height)
        height = extent.height;
    if (grow && theKGuiDesktop) {
        // The window needs its outer size: a text 60 wide with a border of 2 takes a window 64
        // wide.
        RECT outer{0, 0, width, height};
        window.CalcWindowRect(&outer, 0);
        theKGuiDesktop->SetWindowPos(&window, nullptr, 0, 0, outer.Width(), outer.Height(), SWP_NOMOVE | SWP_NOZORDER);
    }
    RECT screen;
    // Read after the resize, so that the block gets the new size.
    window.GetScreenRect(&screen);
    block.SetRect(screen.left, screen.top, screen.right, screen.bottom);
    window.Invalidate();
}
