// Static text: word-wrapped lines of a text block drawn over the window's
// look. Created with a width or height of 0, it takes the size of its text.
#pragma once

#include "framework/gui_window.h"
#include "framework/text_block.h"

class KGfxFont;

class KGuiStaticText : public KGuiWindow {
    DECLARE_DYNCREATE(KGuiStaticText)
public:
    KGuiStaticText();

    void SetFonts(KGfxFont* font, KGfxFont* highlightFont);
    bool SetText(std::string_view text);
    // Forgets the lines and repaints.
    void ClearText();
    // Takes out one laid-out line; the caller repaints.
    void RemoveLine(i32 index) { m_textBlock.RemoveLine(index); }
    void SetWordWrap(bool on) { m_textBlock.SetWordWrap(on); }
    KGuiTextBlock& TextBlock() { return m_textBlock; }

    // Shrinks to the first line on one line; the other lines are dropped.
    void SizeToContent() override;
    void Draw(KGfxSurface& surface) override;
    void SetHAlign(int alignment) override;
    void SetVAlign(int alignment) override;

private:
    // A client width or height of 0 grows the window to the text; the text
    // block takes the client area, so the text follows a moved window.
    void UpdateLayout();

    KGuiTextBlock m_textBlock;
};
