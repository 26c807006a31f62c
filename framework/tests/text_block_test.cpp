/*
 * Checks how a text block splits text into lines, sizes itself and draws. Setup gives the
 * rectangle and fonts, SetText makes the lines, and Draw paints them from the first visible line
 * on; alignment, highlight and first line are set after Setup. Drawing is checked by reading
 * screen rows back as strings, where a dot is an empty pixel and a letter stands for a glyph's
 * colour.
 */
#include "framework/bitmap_font.h"
#include "framework/tests/gui_fixture.h"
#include "framework/text_block.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::GuiTest;
using Lines = std::vector<std::string>;

// In the test font "aaa" is 17 pixels wide, "aaa " 22, "aaa bbb" 43, and a
// line is 10 high (9 and a line spacing of 1).
class TextBlock : public GuiTest {
protected:
    TextBlock()
    {
        EXPECT_TRUE(font.Load("font:Afont"));
        EXPECT_TRUE(lit.Load("lit:Alit"));
    }
    KGfxBitmapFont font, lit;
};

TEST_F(TextBlock, SplitsTheTextIntoWordWrappedLines)
{
    struct Case {
        std::string text;
        i32 right;
        bool wrap;
        Lines lines;
    };
    // Breaks differ by kind. Two bars leave an empty line between them, two newlines do not, and a
    // newline right after a bar adds nothing. A bar at the very end starts no new line. In the
    // first case "aaa bbb" is 43 wide, more than 30, so it wraps and the space at the break is
    // dropped.
    const Case cases[] = {
        {"aaa bbb|ccc", 30, true, {"aaa", "bbb", "ccc"}},
        {"aaaaaaaaaa bb", 10, true, {"aaaaaaaaaa", "bb"}},  // a word wider than the block keeps a line of its own
        {"aaa bbb ccc", 10, false, {"aaa bbb ccc"}},
        {"aaa bbb ccc", 0, true, {"aaa bbb ccc"}},          // no right edge: no wrapping
        {"a\r\nb", 0, true, {"a", "b"}},
        {"a\n\nb", 0, true, {"a", "b"}},
        {"a|\nb", 0, true, {"a", "b"}},
        {"a||b", 0, true, {"a", "", "b"}},
        {"a b|", 0, true, {"a b"}},
        {"a b ", 0, true, {"a b "}},  // the last words keep their space
        {"aaaaaaaaaa |c", 10, true, {"aaaaaaaaaa", "c"}},  // a break after a space makes no empty line
        {"", 0, true, {}},
        {std::string(3000, 'a'), 0, true, {std::string(3000, 'a')}},
    };
    for (const Case& c : cases) {
        KGuiTextBlock block;
        block.Setup(0, 0, c.right, 0, &font);
        block.SetWordWrap(c.wrap);
        EXPECT_TRUE(block.SetText(c.text));
        EXPECT_EQ(block.Lines(), c.lines) << c.text.substr(0, 20) << " in " << c.right;
    }
}

TEST_F(TextBlock, GrowsToItsTextAndAnswersLineQueries)
{
    KGuiTextBlock block;
    // With right and bottom at 0 the block takes its size from the text: 10 + 17 = 27 and 20 + 19
    // = 39. The height is 19 and not 20 because the last line has no spacing below it.
    block.Setup(10, 20, 0, 0, &font);
    block.SetText("aaa|bb");
    EXPECT_EQ(block.GetTextExtent().width, 17);
    EXPECT_EQ(block.GetTextExtent().height, 2 * 10 - 1);
    EXPECT_EQ(block.m_right, 27);
    EXPECT_EQ(block.m_bottom, 39);
    EXPECT_EQ(block.m_visibleLines, 2);
    EXPECT_EQ(block.GetFont(1), &font);
    EXPECT_EQ(block.GetFont(0), &font);  // the highlight font defaults to the font

    std::string line;
    // GetLine returns 0 when the line exists and -1 for an index out of range.
    EXPECT_EQ(block.GetLine(1, line), 0);
    EXPECT_EQ(line, "bb");
    EXPECT_EQ(block.GetLine(2, line), -1);
    EXPECT_EQ(block.GetLine(-1, line), -1);
    EXPECT_EQ(block.GetLineLength(0), 3);
    EXPECT_EQ(block.GetLineLength(5), -1);
    // An index past the end removes nothing; the next call takes out "aaa".
    block.RemoveLine(7);
    block.RemoveLine(0);
    EXPECT_EQ(block.Lines(), Lines{"bb"});

    block.SetRect(0, 0, 100, 35);
    EXPECT_EQ(block.m_visibleLines, 3);  // (1 + 35) / 10

    // Without lines the text measures nothing, and the block stays put.
    KGuiTextBlock empty;
    empty.Setup(10, 20, 0, 0, &font);
    empty.SetText("");
    EXPECT_EQ(empty.GetTextExtent().width, 0);
    EXPECT_EQ(empty.GetTextExtent().height, 0);
    EXPECT_EQ(empty.m_right, 10);
}

TEST_F(TextBlock, ALineHeightOfNoneCountsAsOne)
{
    // The font is 9 high, so these spacings give line heights of 0 and -21. Both must count as 1,
    // since the number of visible lines comes from dividing by the line height. The draw has only
    // to return.
    for (i32 spacing : {-9, -30}) {
        font.SetLineSpacing(spacing);
        KGuiTextBlock block;
        block.Setup(0, 0, 20, 20, &font);
        EXPECT_EQ(block.LineHeight(), 1);
        block.SetText("a|b");
        block.SetRect(0, 0, 20, 20);
        KGfxSurface& s = Screen(20, 20);
        block.Draw(s);
    }
    KGuiTextBlock fontless;
    // Without a font the block still takes text and has a line height, but draws nothing.
    fontless.Setup(0, 0, 20, 20, nullptr);
    fontless.SetText("a b");
    EXPECT_EQ(fontless.LineHeight(), 1);
    fontless.Draw(Screen(20, 20));
    EXPECT_EQ(Row(2, 0, 20), std::string(20, '.'));
}

TEST_F(TextBlock, DrawsAlignedLinesAndTheHighlightedOneInItsFont)
{
    KGuiTextBlock block;
    block.Setup(0, 0, 20, 30, &font, &lit);
    block.SetText("a|aa|b");
    block.SetHAlign(2);
    block.m_highlightLine = 1;
    block.Draw(Screen(20, 30));
    // Right-aligned in 20 pixels: "a" is 5 wide and starts at 15, "aa" is 11 wide and starts at 9,
    // "b" is 6 wide and starts at 14. The middle line is the highlighted one and shows the second
    // font's colour.
    EXPECT_EQ(Row(2, 0, 20), "...............rrrrr");
    EXPECT_EQ(Row(12, 0, 20), ".........wwwww.wwwww");
    EXPECT_EQ(Row(22, 0, 20), "..............gggggg");

    // Centred both ways: (21 - 5) / 2 across, (40 - 9) / 2 down.
    block.Setup(0, 0, 21, 40, &font);
    block.SetHAlign(1);
    block.SetVAlign(1);
    block.SetText("a");
    block.Draw(Screen(21, 40));
    // The line starts at 15, as 31 / 2 rounds down. The glyph's first inked row is its row 2, so
    // 16 is still empty and 17 is not.
    EXPECT_EQ(Row(16, 0, 21), std::string(21, '.'));
    EXPECT_EQ(Row(17, 0, 21), "........rrrrr........");

    // From the first visible line on, as many lines as fit, halves up.
    struct Case {
        i32 height, first;
        const char* row2;
        const char* row12;
    };
    const Case cases[] = {
        {15, 0, "rrrrr...", "rrrrr.rr"},
        {14, 0, "rrrrr...", "........"},
        {15, 1, "rrrrr.rr", "gggggg.."},
        {30, 3, "........", "........"},
    };
    for (const Case& c : cases) {
        // Setup also returns the block to left alignment and, with no second font named, to
        // drawing each line in the first. The rows therefore start at column 0 and "aa" is no
        // longer in the highlight colour.
        block.Setup(0, 0, 20, c.height, &font);
        block.SetText("a|aa|b");
        block.m_firstLine = c.first;
        block.Draw(Screen(20, 30));
        EXPECT_EQ(Row(2, 0, 8), c.row2) << c.height << " from " << c.first;
        EXPECT_EQ(Row(12, 0, 8), c.row12) << c.height << " from " << c.first;
    }
}

}  // namespace
