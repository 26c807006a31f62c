// Bitmap fonts rasterised from an installed font, read back by the game's
// resource manager and font.
#include "framework/animation.h"
#include "framework/bitmap_font.h"
#include "framework/memory_surface.h"
#include "framework/resource_manager.h"
#include "framework/tests/framework_fixture.h"
#include "tests/support/testing.h"
#include "tools/forge/build/font_source.h"
#include "tools/forge/build/text_source.h"
#include "tools/forge/writers/kimg_writer.h"

#include <gtest/gtest.h>

namespace {

using testing_support::writeFile;

// Turns a font source into the packages the game loads and lets the resource manager find them:
// the search paths are emptied and names go through the fixture's resolver.
class FontSource : public framework_testing::FrameworkTest {
protected:
    FontSource()
    {
        Drive().SetSearchPaths({});
        Drive().SetFilter(framework_testing::resolveResourceName);
    }
    // The stem names the source, both packages and the font itself, so sans is loaded as
    // sans:Asans. Animations go to the .a file and images to the .res file.
    void Build(const std::string& stem, const std::string& source)
    {
        writeFile(ProgramFile(stem + ".txt"), source);
        const forge::FontPackages font = forge::readFontSource(ProgramFile(stem + ".txt"), stem);
        WriteProgramFile(stem + ".a", font.animations);
        WriteProgramFile(stem + ".res", font.images);
    }
};

TEST_F(FontSource, GlyphsOfLatinOneInTheirColoursAndOneLineHigh)
{
    Build("sans", "face DejaVuSans-Bold.ttf\nsize 14\ncolour 255 0 0\nshadow 1 1 0 0 255\n");
    // Declared before the font, so it exists when the font loads and is destroyed after it.
    AppKorvex manager;
    KGfxBitmapFont font;
    ASSERT_TRUE(font.Load("sans:Asans"));
    KGfxAnimation* glyphs = font.GetAnimation();
    ASSERT_EQ(glyphs->FrameCount(), 256);
    for (int code = 0; code < 256; ++code) {
        // The control codes 0 to 31 and 127 to 159 must have no glyph; the other Latin-1 codes
        // must have one.
        const bool shown = (code >= 32 && code < 127) || code >= 160;
        const KGfxAnimCell cell = glyphs->GetCell(0, code);
        ASSERT_EQ(cell.image != ANIM_NO_IMAGE && glyphs->GetImage(cell.image), shown) << code;
        if (shown) {
            EXPECT_EQ(glyphs->GetImage(cell.image)->m_header.frameHeight, static_cast<u32>(font.Metrics().lineHeight)) << code;
        }
    }
    const i32 line = font.Metrics().lineHeight;
    EXPECT_GE(line, 14);
    EXPECT_LE(line, 24);
    EXPECT_LT(font.GetTextWidth("i"), font.GetTextWidth("W"));
    // Neighbouring letters are one pixel apart, and that pixel belongs to neither width.
    EXPECT_EQ(font.GetTextWidth("ab"), font.GetTextWidth("a") + 1 + font.GetTextWidth("b"));
    const KGfxImage* space = glyphs->GetImage(glyphs->GetCell(0, ' ').image);
    // A space has no ink, so its image shrinks to one column while frameWidth still carries the
    // advance.
    EXPECT_EQ(space->m_header.width, 1u);
    EXPECT_GT(space->m_header.frameWidth, 2u);

    // "A" draws in its colour over its shadow, inside one line.
    KGfxMemorySurface screen;
    screen.Attach(40, 40, KGFX_FORMAT_565, 0, nullptr);
    screen.Lock();
    screen.SetColor(0);
    // Clearing to 0 lets the loop below take any other value as drawn.
    screen.FillRect(0, 0, 40, 40);
    font.DrawText(screen, "A", 5, 5, 0);
    int letter = 0, shadow = 0, outside = 0;
    for (i32 y = 0; y < 40; ++y)
        for (i32 x = 0; x < 40; ++x) {
            const u32 v = screen.GetPixel(x, y);
            // Only exact colours count, packed in format 3 to match the 565 surface; blended edge
            // pixels fall into neither sum.
            letter += v == forge::kimgPixel(3, 255, 0, 0);
            shadow += v == forge::kimgPixel(3, 0, 0, 255);
            // The line covers rows 5 to 5 + line - 1, and the shadow, one pixel lower than the
            // letter, must fit in it too.
            outside += v != 0 && (y < 5 || y >= 5 + line);
        }
    EXPECT_GT(letter, 20);
    EXPECT_GT(shadow, 5);
    EXPECT_EQ(outside, 0);
}

TEST_F(FontSource, RefusesSourcesWithoutAnInstalledFace)
{
    // In turn: an unknown face, no size, no face, an unknown setting and a size out of range.
    for (const char* source : {"face NoSuchFont.ttf\nsize 12\n", "face DejaVuSans.ttf\n", "size 12\n",
                               "face DejaVuSans.ttf\nsize 12\nweight bold\n", "face DejaVuSans.ttf\nsize 200\n"}) {
        writeFile(ProgramFile("bad.txt"), source);
        EXPECT_THROW(forge::readFontSource(ProgramFile("bad.txt"), "bad"), forge::SourceError) << source;
    }
}

}  // namespace
