// Pictures drawn by the canvas lines of the GUI's image sources: what each
// shape covers, how colours lay over each other, macros with their
// arguments, letters, and the errors a source gets.
#include "tests/support/testing.h"
#include "tools/forge/build/canvas_source.h"
#include "tools/forge/build/text_source.h"

#include <gtest/gtest.h>

#include <functional>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A pixel of 0 has no alpha and counts as untouched; opaque black is 0xFF000000, so it is still
// ink.
constexpr u32 kClear = 0;

// The picture of the source's last canvas.
forge::Picture drawSource(const std::string& source)
{
    // The name source.txt matters: some error cases expect messages that begin with it and a line
    // number.
    TempDir dir;
    writeFile(dir / "source.txt", source);
    forge::Canvas canvas;
    forge::SourceCursor cursor(forge::readSource(dir / "source.txt"));
    forge::Picture picture;
    // One Canvas serves the whole source, so macros and fonts defined earlier stay known to later
    // blocks. A line that readDefinition does not take must open a canvas, and draw reads on to
    // that block's end.
    while (cursor.next()) {
        if (canvas.readDefinition(cursor))
            continue;
        if (cursor.word(0) != "canvas")
            cursor.fail("not a canvas");
        picture = canvas.draw(cursor);
    }
    return picture;
}

// Gives the SourceError's message, or an empty string when the source was accepted. No expected
// text is found in an empty string, so an accepted source fails its case.
std::string errorOf(const std::string& source)
{
    try {
        drawSource(source);
    } catch (const forge::SourceError& error) {
        return error.what();
    }
    return "";
}

struct Probe {
    u32 x, y, argb;
};

// The ink of a picture: the box of its pixels that are not transparent.
struct Ink {
    // Starts inside out, so that the first inked pixel sets all four edges. With no ink the box
    // stays inverted and count stays 0.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

// A second colour to leave out, such as a filled ground, can be given in except; the default
// repeats kClear and changes nothing.
Ink inkOf(const forge::Picture& p, u32 except = kClear)
{
    Ink ink;
    for (u32 y = 0; y < p.height; ++y)
        for (u32 x = 0; x < p.width; ++x)
            if (p.at(x, y) != kClear && p.at(x, y) != except) {
                ink.left = std::min(ink.left, static_cast<int>(x));
                ink.right = std::max(ink.right, static_cast<int>(x));
                ink.top = std::min(ink.top, static_cast<int>(y));
                ink.bottom = std::max(ink.bottom, static_cast<int>(y));
                ++ink.count;
            }
    return ink;
}

}  // namespace

TEST(CanvasSource, ShapesCoverWhatTheySayAndNoMore)
{
    struct Case {
        const char* lines;  // the drawing lines of a 20 x 20 canvas
        std::vector<Probe> probes;
    };
    // Many probes sit on either side of an edge: a rect from 2 of width 4 covers 2 to 5, so 6 must
    // be clear. White at alpha 0x80 over black gives 0x80 in each channel and stays opaque. On
    // 0x80 grey a bevel's light side goes halfway to white, 0xC0, and its dark side to half, 0x40;
    // sunk swaps the two. A ring of radius 8 and width 2 covers distances 6 to 8 from its centre.
    // The last case draws at 2 + 6 = 8 and 5 - 1 = 4.
    const Case cases[] = {
        {"rect 2 2 4 4 #ff0000", {{2, 2, 0xFFFF0000}, {5, 5, 0xFFFF0000}, {6, 6, kClear}, {1, 2, kClear}}},
        // Clipped at every edge.
        {"rect -5 -5 8 8 #00ff00\nrect 18 18 10 10 #00ff00", {{0, 0, 0xFF00FF00}, {2, 2, 0xFF00FF00}, {3, 3, kClear}, {19, 19, 0xFF00FF00}}},
        {"fill #0000ff\nclear 5 5 2 2", {{5, 5, kClear}, {6, 6, kClear}, {4, 5, 0xFF0000FF}, {7, 6, 0xFF0000FF}}},
        {"fill #000000\nrect 0 0 10 10 #ffffff80", {{0, 0, 0xFF808080}, {10, 10, 0xFF000000}}},
        {"outline 0 0 20 20 2 #ffffff", {{0, 0, 0xFFFFFFFF}, {1, 10, 0xFFFFFFFF}, {2, 10, kClear}, {18, 18, 0xFFFFFFFF}, {17, 17, kClear}}},
        {"round 0 0 20 20 8 #ff0000", {{0, 0, kClear}, {19, 0, kClear}, {10, 10, 0xFFFF0000}, {0, 10, 0xFFFF0000}, {10, 19, 0xFFFF0000}}},
        {"circle 10 10 5 #ffffff", {{10, 10, 0xFFFFFFFF}, {10, 5, 0xFFFFFFFF}, {10, 3, kClear}, {16, 10, kClear}, {14, 14, kClear}}},
        {"ring 10 10 8 2 #ffffff", {{10, 10, kClear}, {10, 3, 0xFFFFFFFF}, {10, 6, kClear}}},
        {"gradient 0 0 20 20 #000000 #ff0000", {{0, 0, 0xFF000000}, {19, 0, 0xFF000000}, {0, 19, 0xFFFF0000}}},
        {"gradient 0 0 20 20 #000000 #ff0000 across", {{0, 19, 0xFF000000}, {19, 0, 0xFFFF0000}}},
        {"fill #808080\nbevel 0 0 20 20 2 raised", {{0, 0, 0xFFC0C0C0}, {1, 10, 0xFFC0C0C0}, {19, 0, 0xFF404040}, {19, 19, 0xFF404040}, {10, 10, 0xFF808080}}},
        {"fill #808080\nbevel 0 0 20 20 2 sunk", {{0, 10, 0xFF404040}, {18, 10, 0xFFC0C0C0}}},
        {"fill #808080\nshade 0 0 10 20 50", {{0, 0, 0xFF404040}, {10, 0, 0xFF808080}}},
        {"line 2 10 18 10 2 #00ffff", {{10, 10, 0xFF00FFFF}, {2, 10, 0xFF00FFFF}, {10, 12, kClear}, {0, 10, kClear}}},
        {"triangle 0 0 20 0 0 20 #ffff00", {{2, 2, 0xFFFFFF00}, {18, 18, kClear}, {12, 12, kClear}}},
        {"speckle 0 0 20 20 3 1 #000000 #ffffff", {{0, 0, 0xFFFFFFFF}, {19, 19, 0xFFFFFFFF}}},
        {"speckle 0 0 20 20 3 0 #000000 #ffffff", {{7, 7, 0xFF000000}}},
        // Arithmetic: * and / before + and -.
        {"rect 2+3*2 20/4-1 1 1 #ff0000", {{8, 4, 0xFFFF0000}, {8, 5, kClear}}},
    };
    for (const Case& c : cases) {
        const forge::Picture p = drawSource(std::string("canvas Ix 20 20\n") + c.lines + "\nend\n");
        ASSERT_EQ(p.width, 20u);
        for (const Probe& probe : c.probes)
            EXPECT_EQ(p.at(probe.x, probe.y), probe.argb) << c.lines << " at " << probe.x << "," << probe.y;
    }
}

TEST(CanvasSource, MacrosTakeTheirArgumentsAndPassQuotedOnesOn)
{
    // The first dot gets x = 3 + 1 = 4 and y = 4 * 2 = 8 in red. The second gets 3 + 10 as its
    // first argument, so x = 14 on the same row, and takes its green from pair's own third
    // argument.
    const forge::Picture p = drawSource(R"(define dot
  rect $1+1 $2*2 2 2 $3
end
define pair
  use dot $1 $2 #ff0000
  use dot $1+10 $2 "$3"
end
canvas Ix 20 20
  use pair 3 4 #00ff00
end
)");
    EXPECT_EQ(p.at(4, 8), 0xFFFF0000u);
    EXPECT_EQ(p.at(5, 9), 0xFFFF0000u);
    EXPECT_EQ(p.at(14, 8), 0xFF00FF00u);
    // Two separate dots of 2 x 2 pixels make 8, so nothing else was drawn.
    EXPECT_EQ(inkOf(p).count, 8);
}

TEST(CanvasSource, LettersStandWhereTheyAreAligned)
{
    // Both fonts share face, size and colour; only the word sharp sets s apart.
    const std::string fonts = "font f DejaVuSans-Bold.ttf 16 #ffffff\nfont s DejaVuSans-Bold.ttf 16 #ffffff sharp\n";
    const forge::Picture centred = drawSource(fonts + "canvas Ix 100 40\n  text f 50 4 centre HOLA\nend\n");
    const Ink c = inkOf(centred);
    ASSERT_GT(c.count, 40);
    // Ink centred on x = 50 has edges that add up to about 100. A tolerance of 4 on the sum lets
    // the centre be off by 2 pixels.
    EXPECT_LE(std::abs(c.left + c.right - 100), 4) << c.left << " " << c.right;
    EXPECT_GE(c.top, 4);
    EXPECT_LT(c.bottom, 4 + 20);

    const Ink left = inkOf(drawSource(fonts + "canvas Ix 100 40\n  text f 10 4 left HOLA\nend\n"));
    EXPECT_GE(left.left, 10);
    EXPECT_LE(left.left, 12);
    const Ink right = inkOf(drawSource(fonts + "canvas Ix 100 40\n  text f 90 4 right HOLA\nend\n"));
    EXPECT_LE(right.right, 90);
    EXPECT_GE(right.right, 86);
    // Alignment may move the text but must not change its width.
    EXPECT_EQ(right.right - right.left, left.right - left.left);

    // '|' starts a line one line height down; the second line's ink lies
    // wholly below the first's.
    const forge::Picture two = drawSource(fonts + "canvas Ix 100 60\n  text f 0 0 left AB|CD\nend\n");
    forge::Picture top = two, bottom = two;
    // The conditional picks the copy to erase: rows 0 to 19 are wiped from bottom, the rest from
    // top, so each copy keeps one line of text.
    for (u32 y = 0; y < two.height; ++y)
        for (u32 x = 0; x < two.width; ++x)
            (y < 20 ? bottom : top).at(x, y) = kClear;
    EXPECT_GT(inkOf(top).count, 20);
    EXPECT_GT(inkOf(bottom).count, 20);
    EXPECT_GT(inkOf(bottom).top, inkOf(top).bottom);

    // Smooth letters blend into what lies under them; sharp ones do not.
    auto shades = [](const forge::Picture& p) {
        // Counts pixels that are neither the black ground nor the white letter, which here can
        // only be blends of the two.
        int between = 0;
        for (u32 v : p.pixels)
            between += v != 0xFF000000u && v != 0xFFFFFFFFu;
        return between;
    };
    EXPECT_GT(shades(drawSource(fonts + "canvas Ix 100 40\n  fill #000000\n  text f 4 4 left Wave\nend\n")), 5);
    EXPECT_EQ(shades(drawSource(fonts + "canvas Ix 100 40\n  fill #000000\n  text s 4 4 left Wave\nend\n")), 0);
}

TEST(CanvasSource, ErrorsNameTheLine)
{
    struct Case {
        std::string source;
        const char* error;
    };
    // A block without its end is reported at the line that opened it, not at the end of the file.
    // A macro that uses itself stops with an error at a depth limit. Both an unfinished sum and a
    // division by zero make the word no number, and a canvas side of 0 lies just below the
    // permitted range.
    const Case cases[] = {
        {"canvas Ix 4 4\n  paint 0 0\nend\n", "source.txt:2: unknown drawing line paint"},
        {"canvas Ix 4 4\n  fill #12345\nend\n", "is not a colour"},
        {"canvas Ix 4 4\n  rect 0 0 2+ 2 #ffffff\nend\n", "'2+' is not a number"},
        {"canvas Ix 4 4\n  rect 0 0 2/0 2 #ffffff\nend\n", "'2/0' is not a number"},
        {"canvas Ix 4 4\n  rect 0 0 2 #ffffff\nend\n", "expected: rect X Y W H COLOUR"},
        {"canvas Ix 4 4\n  fill #ffffff\n", "source.txt:1: the canvas Ix needs its end"},
        {"canvas Ix 0 4\nend\n", "0 is outside 1..1024"},
        {"canvas Ix 4 4\n  use nothing\nend\n", "no macro nothing"},
        {"define m\n  rect $2 0 1 1 #ffffff\nend\ncanvas Ix 4 4\n  use m 1\nend\n", "the macro m needs argument 2"},
        {"define m\n  use m\nend\ncanvas Ix 4 4\n  use m\nend\n", "macros nest too deeply"},
        {"define m\n  fill #ffffff\n", "the macro m needs its end"},
        {"define m\nend\ndefine m\nend\n", "a second macro m"},
        {"font f NoSuchFace.ttf 12 #ffffff\n", "source.txt:1: no installed font NoSuchFace.ttf"},
        {"font f DejaVuSans.ttf 12 #ffffff glow\n", "font NAME FACE SIZE COLOUR"},
        {"canvas Ix 4 4\n  text f 0 0 left A\nend\n", "no font f"},
        {"font f DejaVuSans.ttf 12 #ffffff\ncanvas Ix 4 4\n  text f 0 0 middle A\nend\n", "aligned left, centre or right"},
    };
    // The search is for a part of the message, so a case need not repeat the file name and line.
    for (const Case& c : cases)
        EXPECT_NE(errorOf(c.source).find(c.error), std::string::npos) << c.source << "\n gave: " << errorOf(c.source);
}
