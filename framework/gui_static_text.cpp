/*
 * Keeps a text block in step with its window and draws it over the window's look. Font and text
 * changes end in UpdateLayout, which may resize the window and then places the block in screen
 * coordinates; Draw repeats this before drawing. A client size of 0 asks for growth, and
 * SizeToContent uses that by setting the window to 0 first.
 */
#include "framework/gui_static_text.h"

#include "framework/gui_desktop.h"
#include "framework/gui_text.h"

IMPLEMENT_DYNCREATE(KGuiStaticText, KGuiWindow)

KGuiStaticText::KGuiStaticText() { m_textBlock.SetWordWrap(true); }

void KGuiStaticText::SetFonts(KGfxFont* font, KGfxFont* highlightFont)
{
    KGuiSetUpTextBlock(*this, m_textBlock, font, highlightFont);
    UpdateLayout();
}

bool KGuiStaticText::SetText(std::string_view text)
{
    const bool result = m_textBlock.SetText(text);
    UpdateLayout();
    return result;
}

void KGuiStaticText::ClearText()
{
    Invalidate();
    m_textBlock.Clear();
}

void KGuiStaticText::UpdateLayout()
{
    const KGuiTextExtent extent = m_textBlock.GetTextExtent();
    if (!extent.width && !extent.height)
        return;
    RECT client;
    GetClientSize(&client);
    // Each side is filled in on its own: a client of 120 by 0 with text of 90 by 32 becomes 120 by
    // 32.
    const bool grow = !client.right || !client.bottom;
    if (!client.right)
        client.right = extent.width;
    if (!client.bottom)
        client.bottom = extent.height;
    if (grow && theKGuiDesktop) {
        theKGuiDesktop->SetWindowPos(this, nullptr, 0, 0, client.right, client.bottom, SWP_NOMOVE | SWP_NOZORDER);
        // Read again, since the client area may differ from the size asked for.
        GetClientSize(&client);
    }
    ClientToScreenRect(&client);
    m_textBlock.SetRect(client.left, client.top, client.right, client.bottom);
    Invalidate();
}

void KGuiStaticText::SizeToContent()
{
    std::string line;
    if (m_textBlock.GetLine(0, line) != 0 || line.empty())
        return;
    m_textBlock.Setup(0, 0, 0, 0, m_textBlock.GetFont(1), m_textBlock.GetFont(0));
    m_textBlock.SetText(line);
    if (theKGuiDesktop)
        theKGuiDesktop->SetWindowPos(this, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    UpdateLayout();
}

void KGuiStaticText::Draw(KGfxSurface& surface)
{
    KGuiWindow::Draw(surface);
    UpdateLayout();
    m_textBlock.Draw(surface);
}

void KGuiStaticText::SetHAlign(int alignment)
{
    // Stored as well, because SetFonts sets the block up again from the window's alignment.
    m_hAlign = alignment;
    m_textBlock.SetHAlign(alignment);
}

void KGuiStaticText::SetVAlign(int alignment)
{
    m_vAlign = alignment;
    m_textBlock.SetVAlign(alignment);
}
