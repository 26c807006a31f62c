#include "framework/animation.h"
#include "framework/bitmap_font.h"
#include "framework/file.h"
#include "framework/tests/gui_fixture.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::GuiTest;

class BitmapFont : public GuiTest {
protected:
    BitmapFont() { EXPECT_TRUE(font.Load("font:Afont")); }
    KGfxBitmapFont font;
};

TEST_F(BitmapFont, MeasuresByGlyphAdvancesAndSkipsCodesWithoutGlyphs)
{
    struct Case {
        const char* text;
        i32 spacing, width, height;
    };
    const Case cases[] = {
        {"abc", 1, 5 + 6 + 7 + 2, 9},  // c advances by its stored width, not its frame
        {"", 1, 0, 0},
        {"a b", 1, 5 + 4 + 6 + 2, 9},  // the space by its frame width
        {"adb", 1, 5 + 6 + 1, 9},      // d has no glyph
        {"\x7f\xc8", 1, -1, 0},        // no glyph at all: minus one spacing
        {"abc", 0, 18, 9},
        {"abc", -2, 14, 9},
    };
    for (const Case& c : cases) {
        font.SetSpacing(c.spacing);
        EXPECT_EQ(font.GetTextWidth(c.text), c.width) << c.text << " spacing " << c.spacing;
        EXPECT_EQ(font.GetTextHeight(c.text), c.height) << c.text;
    }
    EXPECT_EQ(font.Metrics().lineHeight, 9);
    EXPECT_EQ(font.Metrics().nominalWidth, 9);  // the widest frame
    EXPECT_EQ(font.Name(), "font:Afont");
}

TEST_F(BitmapFont, DrawsEachGlyphAtItsAdvanceInsideTheClip)
{
    KGfxSurface& s = Screen(40, 12);
    font.DrawText(s, "ab c", 1, 1, 0);
    EXPECT_EQ(Row(3, 0, 34), ".rrrrr.gggggg......bbbbbbb........");
    EXPECT_EQ(Row(2, 0, 34), std::string(34, '.'));  // pictures start two rows down
    EXPECT_EQ(Row(6, 0, 34), ".rrrrr.gggggg......bbbbbbb........");
    EXPECT_EQ(Row(7, 0, 34), std::string(34, '.'));

    // Cut to a clip inside b; the glyphs keep their places.
    KGfxSurface& t = Screen(40, 12);
    t.SetClipRect(9, 4, 22, 6);
    font.DrawText(t, "ab c", 1, 1, 0);
    EXPECT_EQ(Row(3, 0, 34), std::string(34, '.'));
    EXPECT_EQ(Row(4, 0, 34), ".........gggg......bbb............");
    EXPECT_EQ(Row(6, 0, 34), std::string(34, '.'));

    // Beside and above the clip nothing is drawn, also with the view moved.
    KGfxSurface& u = Screen(40, 12);
    u.SetViewRect(100, 50, 140, 62);
    u.SetClipRect(100, 50, 140, 62);
    font.DrawText(u, "abc", 101, 51, 0);
    EXPECT_EQ(Row(3, 0, 12), ".rrrrr.ggggg");
    font.DrawText(u, "abc", 101, 30, 0);
    font.DrawText(u, "abc", 140, 51, 0);
    EXPECT_EQ(Row(0, 0, 40), std::string(40, '.'));
    EXPECT_EQ(Row(3, 21, 40), std::string(19, '.'));
}

TEST_F(BitmapFont, AFontWithoutItsAnimationDrawsAndMeasuresNothing)
{
    for (const char* id : {"font:Anone", "nofile:Afont", "font:Ig097"}) {  // the last is an image
        KGfxBitmapFont missing;
        EXPECT_FALSE(missing.Load(id)) << id;
        EXPECT_EQ(missing.GetAnimation(), nullptr);
        EXPECT_EQ(missing.GetTextWidth("abc"), 0);
        EXPECT_EQ(missing.GetTextHeight("abc"), 0);
        KGfxFontMetrics metrics{7, 8};
        missing.GetMetrics(metrics);
        EXPECT_EQ(metrics.lineHeight, 8);
        KGfxSurface& s = Screen(20, 12);
        missing.DrawText(s, "abc", 0, 0, 0);
        EXPECT_EQ(Row(3, 0, 20), std::string(20, '.'));
    }
    // A base font keeps its name and has no glyphs.
    KGfxFont base;
    EXPECT_TRUE(base.Load("font:Afont"));
    EXPECT_EQ(base.Name(), "font:Afont");
    EXPECT_EQ(base.GetTextWidth("abc"), 0);
}

TEST_F(BitmapFont, SavesItsGlyphsWithTheirImages)
{
    CMemFile file;
    ASSERT_TRUE(font.Save(file));
    file.SeekTo(0, CFile::Begin);
    KGfxAnimation copy;
    ASSERT_TRUE(copy.ReadRecord(file));
    EXPECT_TRUE(copy.m_embedded);
    EXPECT_EQ(copy.FrameCount(), 128);
    EXPECT_EQ(copy.ImageCount(), 4);
    EXPECT_EQ(copy.GetCell(0, 'c').image, 2);
    EXPECT_EQ(copy.GetCell(0, 'd').image, ANIM_NO_IMAGE);
}

}  // namespace
