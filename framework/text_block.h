// Aligned, word-wrapped text inside a rectangle, drawn with a normal and a
// highlight font: the text object of the text-button, static-text and list
// controls. SetText splits the text into lines: words end after a space or
// at a line break (CR, LF or '|'; a CR or LF right after a break belongs to
// it), and with word wrap on a line breaks before the word that would make
// it wider than the rectangle. A right or bottom of 0 grows to the text.
//
// The rectangle gives only the width and height: drawing starts at the
// surface's drawing origin, which the owning control puts at its client
// area. Lines are whole strings of any length.
#pragma once

#include "platform/types.h"

#include <string>
#include <string_view>
#include <vector>

class KGfxFont;
class KGfxSurface;

struct KGuiTextExtent {
    i32 width = 0, height = 0;
};

class KGuiTextBlock {
public:
    KGuiTextBlock() = default;
    virtual ~KGuiTextBlock() = default;

    // Takes the rectangle and fonts (the highlight font defaults to the
    // font), resets alignment, extents and scrolling and forgets the text.
    void Setup(i32 left, i32 top, i32 right, i32 bottom, KGfxFont* font, KGfxFont* highlightFont = nullptr);
    bool SetText(std::string_view text);
    void SetRect(i32 left, i32 top, i32 right, i32 bottom);
    void SetFont(KGfxFont* font) { m_font = font; }
    // 1: the font; anything else: the highlight font.
    KGfxFont* GetFont(int which) const { return which == 1 ? m_font : m_highlightFont; }
    void SetHAlign(i32 align) { m_hAlign = align; }
    void SetVAlign(i32 align) { m_vAlign = align; }
    void SetWordWrap(bool on) { m_wordWrap = on; }

    void Clear() { m_lines.clear(); }
    void RemoveLine(i32 index);
    // 0 with the line in out, or -1 when there is no such line.
    i32 GetLine(i32 index, std::string& out) const;
    i32 GetLineLength(i32 index) const;
    i32 LineCount() const { return static_cast<i32>(m_lines.size()); }
    const std::vector<std::string>& Lines() const { return m_lines; }
    const std::string& Text() const { return m_text; }
    KGuiTextExtent GetTextExtent() const { return {m_widest, m_totalHeight}; }
    i32 LineHeight() const { return m_lineHeight; }

    virtual void Draw(KGfxSurface& surface);

    i32 m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    i32 m_hAlign = 0;  // 0 left, 1 centre, 2 right
    i32 m_vAlign = 0;  // 0 top, 1 middle, 2 bottom
    i32 m_scrollOffset = 0;  // pixels; the owning control scrolls
    i32 m_firstLine = 0;     // the first line drawn
    i32 m_visibleLines = 0;
    i32 m_highlightLine = -1;  // drawn with the highlight font; -1: none
    u32 m_drawFlags = 0;       // passed to the fonts (bit 0: keyed copy)

private:
    void Reformat();
    // Line spacing + the font's line height, at least 1 so that the line
    // counts never divide by 0.
    void ComputeLineHeight();
    i32 LineSpacing() const;

    std::string m_text;
    std::vector<std::string> m_lines;
    KGfxFont* m_font = nullptr;           // not owned
    KGfxFont* m_highlightFont = nullptr;  // not owned
    i32 m_widest = 0, m_totalHeight = 0;
    i32 m_lineHeight = 1;
    bool m_wordWrap = true;
};
