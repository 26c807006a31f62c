/*
 * Breaks a text into lines and draws them aligned with one of two fonts. SetText stores the text
 * and Reformat rebuilds the lines, the extents and the count of visible lines from it; Draw only
 * reads these results. A change of font, rectangle or word wrap therefore reaches the line breaks
 * with the next SetText. Coordinates are worked out in 64 bits, so that extreme rectangles do not
 * overflow on the way.
 */
#include "framework/text_block.h"

#include "framework/bitmap_font.h"

#include <algorithm>

namespace {

// Wrap width in pixels while the right edge is 0 and still has to grow to the text.
constexpr i32 kUnboundedWidth = 1000000;

bool isBreak(char c) { return c == '\r' || c == '\n' || c == '|'; }

// Takes off one space at most: a line that ends in two keeps the first.
void dropTrailingSpace(std::string& line)
{
    if (!line.empty() && line.back() == ' ')
        line.pop_back();
}

// Division that rounds toward minus infinity, as the scroll and line counts
// need for rectangles that are upside down.
i32 floorDiv(i64 a, i64 b) { return static_cast<i32>(a / b - ((a % b != 0) && ((a < 0) != (b < 0)))); }

}  // namespace

// Word wrap, the highlight line and the draw flags keep their values.
void KGuiTextBlock::Setup(i32 left, i32 top, i32 right, i32 bottom, KGfxFont* font, KGfxFont* highlightFont)
{
    m_left = left, m_top = top, m_right = right, m_bottom = bottom;
    m_font = font;
    m_highlightFont = highlightFont ? highlightFont : font;
    m_hAlign = m_vAlign = 0;
    m_widest = m_totalHeight = 0;
    m_scrollOffset = m_firstLine = 0;
    m_text.clear();
    ComputeLineHeight();
}

i32 KGuiTextBlock::LineSpacing() const { return m_font ? m_font->GetLineSpacing() : 0; }

void KGuiTextBlock::ComputeLineHeight()
{
    KGfxFontMetrics metrics;
    if (m_font)
        m_font->GetMetrics(metrics);
    // A negative spacing may outweigh the font: spacing -20 with height 12 sums to -8 and becomes
    // 1.
    m_lineHeight = std::max<i64>(1, i64{LineSpacing()} + metrics.lineHeight);
}

bool KGuiTextBlock::SetText(std::string_view text)
{
    m_text.assign(text);
    Reformat();
    return true;
}

// Does not wrap again: the lines keep the breaks of the last SetText. A right or bottom of 0 is
// taken as it stands here.
void KGuiTextBlock::SetRect(i32 left, i32 top, i32 right, i32 bottom)
{
    m_left = left, m_top = top, m_right = right, m_bottom = bottom;
    ComputeLineHeight();
    // The last line needs no spacing below it, hence the spacing added to the height. With spacing
    // 2 and line height 12, a height of 58 gives 60 / 12 = 5 lines, where 58 / 12 would give 4.
    m_visibleLines = floorDiv(i64{LineSpacing()} + bottom - top, m_lineHeight);
}

void KGuiTextBlock::Reformat()
{
    m_lines.clear();
    const i64 wrapWidth = m_right == 0 ? kUnboundedWidth : i64{m_right} - m_left;
    // Without a font all text measures 0, so in a rectangle of non-negative width only break
    // characters end a line.
    auto width = [this](const std::string& s) { return m_font ? m_font->GetTextWidth(s) : 0; };

    std::string line;
    int words = 0;
    size_t at = 0;
    const size_t n = m_text.size();
    while (at < n) {
        const size_t start = at;
        while (at < n && m_text[at] != ' ' && !isBreak(m_text[at]))
            ++at;
        bool endsLine = false;
        size_t end = at;
        if (at < n && m_text[at] == ' ') {
            // The space stays with the word before it. In a run of spaces each further one is a
            // word of its own.
            end = ++at;
        } else {
            endsLine = true;  // a break, or the end of the text
            // "a\n\nb" gives two lines, as the second LF belongs to the first break, while "a||b"
            // gives three with an empty one between.
            if (at < n && ++at < n && (m_text[at] == '\r' || m_text[at] == '\n'))
                ++at;
        }
        // An empty word (a break right after a space or another break) adds
        // nothing to wrap.
        if (end > start) {
            const size_t before = line.size();
            line.append(m_text, start, end - start);
            // The first word of a line stays however wide it is. The width includes the word's
            // trailing space: at 10 pixels a character and a wrap width of 50, "ab cd ef" reaches
            // "ab cd " with 60, so "ab" is stored and "cd ef", exactly 50 wide, becomes the next
            // line.
            if (m_wordWrap && ++words >= 2 && width(line) > wrapWidth) {
                std::string kept = line.substr(0, before);
                dropTrailingSpace(kept);
                m_lines.push_back(std::move(kept));
                // What remains is the word that did not fit; it opens the next line, so the count
                // restarts at 1.
                line.erase(0, before);
                words = 1;
            }
        }
        if (endsLine) {
            dropTrailingSpace(line);
            m_lines.push_back(std::move(line));
            // A moved-from string has unspecified content and must be emptied before it is used
            // again.
            line.clear();
            words = 0;
        }
    }
    // Text that ends in a space leaves its last words here, space and all.
    if (!line.empty())
        m_lines.push_back(std::move(line));

    m_firstLine = 0;
    // SetFont leaves the cached height alone, so it is brought up to date before the totals use
    // it.
    ComputeLineHeight();
    const i64 count = static_cast<i64>(m_lines.size());
    // Without lines the text measures 0 by 0, so that a control sized to
    // its text is not given a negative size.
    m_totalHeight = count ? static_cast<i32>(std::clamp<i64>(count * m_lineHeight - LineSpacing(), INT32_MIN, INT32_MAX)) : 0;
    m_widest = 0;
    // Measured with the normal font only; a highlighted line may be drawn wider.
    for (const std::string& l : m_lines)
        m_widest = std::max(m_widest, width(l));
    // The grown edge is stored, so a later SetText wraps at this width unless the edge is set back
    // to 0.
    if (m_right == 0)
        m_right = m_left + m_widest;
    if (m_bottom == 0)
        m_bottom = m_top + m_totalHeight;
    m_visibleLines = floorDiv(i64{LineSpacing()} + m_bottom - m_top, m_lineHeight);
}

// Only the list shrinks: extents, first line and highlight index stay as they were.
void KGuiTextBlock::RemoveLine(i32 index)
{
    if (index >= 0 && index < LineCount())
        m_lines.erase(m_lines.begin() + index);
}

i32 KGuiTextBlock::GetLine(i32 index, std::string& out) const
{
    if (index < 0 || index >= LineCount())
        return -1;
    out = m_lines[static_cast<size_t>(index)];
    return 0;
}

i32 KGuiTextBlock::GetLineLength(i32 index) const
{
    if (index < 0 || index >= LineCount())
        return -1;
    return static_cast<i32>(std::min<size_t>(m_lines[static_cast<size_t>(index)].size(), INT32_MAX));
}

void KGuiTextBlock::Draw(KGfxSurface& surface)
{
    if (m_lines.empty())
        return;
    const i64 height = i64{m_bottom} - m_top, width = i64{m_right} - m_left;
    // The rows that fit, rounded to the nearest whole line, halves up.
    const i64 fit = floorDiv(2 * height + m_lineHeight, 2 * i64{m_lineHeight});
    // A height of 30 with line height 12 fits 3 rows and a height of 29 fits 2, so the lowest row
    // may reach past the rectangle.
    const i64 last = std::min<i64>(LineCount(), i64{m_firstLine} + fit);
    // Uses the height of the whole text, not of the rows drawn; text taller than the rectangle
    // gives a negative start.
    i64 vertical = 0;
    if (m_vAlign == 1)
        vertical = (height - m_totalHeight) / 2;
    else if (m_vAlign == 2)
        vertical = height - m_totalHeight;
    // Only the part of the scroll below one line counts here, as whole lines are skipped through
    // m_firstLine: -17 at line height 12 starts 5 pixels higher.
    i64 y = m_scrollOffset % m_lineHeight + vertical;
    for (i64 i = std::max<i64>(0, m_firstLine); i < last; ++i, y += m_lineHeight) {
        const std::string& line = m_lines[static_cast<size_t>(i)];
        KGfxFont* font = i == m_highlightLine ? m_highlightFont : m_font;
        if (!font)
            continue;
        // Measured with the font the line is drawn in, so a highlighted line is aligned by its own
        // width.
        i64 x = 0;
        if (m_hAlign == 1)
            x = (width - font->GetTextWidth(line)) / 2;
        else if (m_hAlign == 2)
            x = width - font->GetTextWidth(line);
        // A position that does not fit 32 bits is skipped, since the cast would put the line
        // somewhere else.
        if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
            font->DrawText(surface, line, static_cast<i32>(x), static_cast<i32>(y), m_drawFlags);
    }
}
