/*
 * Turns drawing lines of a text source into pictures. readDefinition stores fonts and macros by
 * name in the canvas, and draw passes each line up to "end" to run, which picks a painter call by
 * the line's first word. Using a macro sends its lines, with the arguments filled in, through run
 * again. Names are looked up when a line runs, so a definition must have been read before the
 * drawing that uses it, and it stays for later canvases. Errors go to fail with the line at fault,
 * and the code relies on fail not returning.
 */
#include "tools/forge/build/canvas_source.h"

#include "tools/forge/writers/painter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace forge {

// A defined font, cheap until text is first drawn with it. glyphOf holds zeros, which would pass
// for glyph 0, until letters() has run, so call that before reading it.
struct Canvas::Font {
    GlyphStyle style;
    std::string place;  // where it was defined, for errors
    std::optional<RasterFont> raster;
    std::array<int, 256> glyphOf{};  // index into raster->glyphs, -1 none

    // Rasterised on first use, so unused fonts cost nothing.
    const RasterFont& letters()
    {
        if (!raster) {
            raster = rasteriseFont(style, place);
            glyphOf.fill(-1);
            for (size_t i = 0; i < raster->glyphs.size(); ++i)
                glyphOf[raster->glyphs[i].code] = static_cast<int>(i);
        }
        return *raster;
    }
};

namespace {

// Stops a macro that uses itself. Lines of the canvas run at depth 0, so eight uses inside one
// another work and a ninth fails.
constexpr int kMaxMacroDepth = 8;

// Index 0 is the keyword, so the first argument is word 1. The reference lasts only as long as the
// line.
const std::string& word(const SourceLine& line, size_t i)
{
    if (i >= line.words.size())
        fail(line, "expected " + std::to_string(i + 1) + " words");
    return line.words[i];
}

// Both bounds count the keyword: "rect X Y W H COLOUR" is 6 words.
void expectWords(const SourceLine& line, size_t least, size_t most, const char* form)
{
    if (line.words.size() < least || line.words.size() > most)
        fail(line, std::string("expected: ") + form);
}

// Reads "TERM (+|- TERM)*", a term being "NUMBER (*|/ NUMBER)*".
struct Arithmetic {
    // Points into the caller's string, which must outlive the reader, and ends at the first
    // character not read.
    const char* at;
    // Once false it stays false and ends the loops in term and sum.
    bool ok = true;

    double factor()
    {
        // strtod takes a leading sign, so "2*-3" works, and stops before an operator. When it
        // reads nothing, end stays at the start, which marks the failure.
        char* end = nullptr;
        const double v = std::strtod(at, &end);
        ok = ok && end != at;
        at = end;
        return v;
    }
    double term()
    {
        double v = factor();
        while (ok && (*at == '*' || *at == '/')) {
            const char op = *at++;
            const double w = factor();
            // Works from left to right, so "8/4*2" is 4. Dividing by zero counts as a malformed
            // number instead of giving infinity.
            v = op == '*' ? v * w : w != 0 ? v / w : (ok = false, 0.0);
        }
        return v;
    }
    // "40+8*2-3/2" becomes 40 + 16 - 1.5 = 54.5, as each term is finished before it is added.
    double sum()
    {
        double v = term();
        while (ok && (*at == '+' || *at == '-')) {
            const char op = *at++;
            const double w = term();
            v = op == '+' ? v + w : v - w;
        }
        return v;
    }
};

// A number, or arithmetic on numbers such as "40+8*2-3/2" (no blanks).
double number(const SourceLine& line, size_t i)
{
    const std::string& w = word(line, i);
    Arithmetic reader{w.c_str()};
    const double v = reader.sum();
    // Characters left over, as in "12px", are an error too.
    if (!reader.ok || *reader.at)
        fail(line, "'" + w + "' is not a number");
    // strtod also accepts "inf" and "nan", which the first test turns away. The bounds, themselves
    // allowed, keep the conversion in whole within an i32.
    if (!std::isfinite(v) || v < -65536 || v > 65536)
        fail(line, "'" + w + "' is not a number in reach");
    return v;
}

// Rounds after the arithmetic, halves away from zero: "3/2" gives 2 and "-3/2" gives -2.
i32 whole(const SourceLine& line, size_t i) { return static_cast<i32>(std::lround(number(line, i))); }

u32 colour(const SourceLine& line, size_t i)
{
    const std::string& w = word(line, i);
    if (w[0] != '#' || (w.size() != 7 && w.size() != 9) || w.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        fail(line, "'" + w + "' is not a colour #RRGGBB or #RRGGBBAA");
    const u32 v = static_cast<u32>(std::strtoul(w.c_str() + 1, nullptr, 16));
    // The result is 0xAARRGGBB. Six digits get full alpha; with eight, the alpha moves from the
    // low end to the top, so #11223380 becomes 0x80112233.
    return w.size() == 7 ? 0xFF000000u | v : (v >> 8) | (v << 24);
}

// The line's text after its first `words` words.
std::string restOf(const SourceLine& line, size_t words)
{
    // Walks over the original text instead of joining words, so that runs of blanks inside the
    // rest survive.
    size_t at = 0;
    for (size_t i = 0; i < words; ++i) {
        at = line.text.find_first_not_of(" \t", at);
        at = line.text.find_first_of(" \t", at);
        if (at == std::string::npos)
            return "";
    }
    at = line.text.find_first_not_of(" \t", at);
    return at == std::string::npos ? "" : line.text.substr(at);
}

// The arguments of a "use" line: words, or texts in double quotes.
std::vector<std::string> macroArguments(const SourceLine& line)
{
    std::vector<std::string> args;
    const std::string rest = restOf(line, 2);
    for (size_t at = 0; at < rest.size();) {
        if (rest[at] == ' ' || rest[at] == '\t') {
            ++at;
        } else if (rest[at] == '"') {
            const size_t close = rest.find('"', at + 1);
            if (close == std::string::npos)
                fail(line, "a quoted argument needs its closing quote");
            // The quotes are dropped and blanks between them kept; "" gives an empty argument.
            // There is no escape for a quote inside.
            args.push_back(rest.substr(at + 1, close - at - 1));
            at = close + 1;
        } else {
            const size_t end = std::min(rest.find_first_of(" \t", at), rest.size());
            args.push_back(rest.substr(at, end - at));
            at = end;
        }
    }
    // A body can only name $1 to $9, a single digit.
    if (args.size() > 9)
        fail(line, "a macro takes at most 9 arguments");
    return args;
}

// Latin-1 codes of UTF-8 text; characters beyond Latin-1 become '?'.
std::vector<u8> latin1(const std::string& text)
{
    std::vector<u8> codes;
    for (size_t i = 0; i < text.size(); ++i) {
        const u8 c = static_cast<u8>(text[i]);
        if (c < 0x80) {
            codes.push_back(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Joins five bits of the first byte with six of the second: C3 A9 gives 0xC0 | 0x29 =
            // 0xE9.
            const u32 code = ((c & 0x1Fu) << 6) | (static_cast<u8>(text[++i]) & 0x3Fu);
            // Two-byte codes reach past Latin-1 as well, from C4 80, which is 256.
            codes.push_back(code < 256 ? static_cast<u8>(code) : '?');
        } else if ((c & 0xC0) != 0x80) {
            // The first byte of a longer sequence gives the one '?'; its following bytes match no
            // branch and are skipped.
            codes.push_back('?');
        }
    }
    return codes;
}

}  // namespace

Canvas::Canvas() = default;
// Defined here because destroying the owned fonts needs the full Font type, which only this file
// has.
Canvas::~Canvas() = default;

// Returns false for any other keyword, without having moved the cursor, so the caller can try the
// line as something else.
bool Canvas::readDefinition(SourceCursor& cursor)
{
    const SourceLine& line = cursor.line();
    const std::string& what = word(line, 0);
    if (what == "font") {
        // font NAME FACE SIZE COLOUR [shadow DX DY COLOUR] [sharp]
        auto font = std::make_unique<Font>();
        font->place = line.place;
        font->style.face = findFace(word(line, 2));
        if (font->style.face.empty())
            fail(line, "no installed font " + word(line, 2));
        font->style.size = static_cast<u32>(cursor.integer(3, 4, 200));
        font->style.colour = colour(line, 4);
        font->style.smooth = true;
        // The optional parts may come in either order; "shadow" uses up three more words, which i
        // skips.
        for (size_t i = 5; i < line.words.size(); ++i) {
            if (line.words[i] == "sharp") {
                font->style.smooth = false;
            } else if (line.words[i] == "shadow" && i + 3 < line.words.size()) {
                font->style.shadowX = static_cast<i32>(cursor.integer(i + 1, 0, 8));
                font->style.shadowY = static_cast<i32>(cursor.integer(i + 2, 0, 8));
                font->style.shadow = colour(line, i + 3);
                i += 3;
            } else {
                fail(line, "font NAME FACE SIZE COLOUR [shadow DX DY COLOUR] [sharp]");
            }
        }
        // emplace does not replace an existing entry, so a repeated name is caught here.
        if (!fonts_.emplace(word(line, 1), std::move(font)).second)
            fail(line, "a second font " + word(line, 1));
        return true;
    }
    if (what == "define") {
        expectWords(line, 2, 2, "define MACRO");
        const std::string name = line.words[1];
        std::vector<SourceLine> body;
        // The lines are stored unread with their $ marks, so mistakes in them show up only when
        // the macro is used. The first "end" closes the body.
        while (true) {
            if (!cursor.next())
                fail(line, "the macro " + name + " needs its end");
            if (cursor.word(0) == "end")
                break;
            body.push_back(cursor.line());
        }
        if (!macros_.emplace(name, std::move(body)).second)
            fail(line, "a second macro " + name);
        return true;
    }
    return false;
}

Picture Canvas::draw(SourceCursor& cursor)
{
    // A copy, so that a missing "end" is still reported at the canvas line after the cursor has
    // moved on.
    const SourceLine start = cursor.line();
    expectWords(start, 4, 4, "canvas NAME W H");
    Picture picture(static_cast<u32>(cursor.integer(2, 1, 1024)), static_cast<u32>(cursor.integer(3, 1, 1024)));
    while (true) {
        if (!cursor.next())
            fail(start, "the canvas " + start.words[1] + " needs its end");
        if (cursor.word(0) == "end")
            break;
        run(picture, cursor.line(), 0);
    }
    // Done once, after the last drawing line, so that it works on the finished picture.
    settleAlpha(picture);
    return picture;
}

// The word count is checked before arguments are read, so a short line is answered with its
// expected form. depth matters only to "use".
void Canvas::run(Picture& p, const SourceLine& line, int depth)
{
    const std::string& what = word(line, 0);
    if (what == "fill") {
        expectWords(line, 2, 2, "fill COLOUR");
        fillRect(p, 0, 0, static_cast<i32>(p.width), static_cast<i32>(p.height), colour(line, 1));
    } else if (what == "rect") {
        expectWords(line, 6, 6, "rect X Y W H COLOUR");
        fillRect(p, whole(line, 1), whole(line, 2), whole(line, 3), whole(line, 4), colour(line, 5));
    } else if (what == "clear") {
        expectWords(line, 5, 5, "clear X Y W H");
        clearRect(p, whole(line, 1), whole(line, 2), whole(line, 3), whole(line, 4));
    } else if (what == "outline") {
        expectWords(line, 7, 7, "outline X Y W H THICKNESS COLOUR");
        outlineRect(p, whole(line, 1), whole(line, 2), whole(line, 3), whole(line, 4), whole(line, 5), colour(line, 6));
    } else if (what == "round") {
        expectWords(line, 7, 7, "round X Y W H RADIUS COLOUR");
        roundRect(p, whole(line, 1), whole(line, 2), whole(line, 3), whole(line, 4), number(line, 5), colour(line, 6));
    } else if (what == "gradient") {
        expectWords(line, 7, 8, "gradient X Y W H FROM TO [across]");
        if (line.words.size() == 8 && line.words[7] != "across")
            fail(line, "a gradient runs down, or across");
        gradientRect(p, whole(line, 1), whole(line, 2), whole(line, 3), whole(line, 4), colour(line, 5), colour(line, 6),
                     line.words.size() == 8);
    } else if (what == "shade") {
        expectWords(line, 6, 6, "shade X Y W H PERCENT");
        // A percentage out of range is pulled to 0 or 400, not refused.
        shadeRect(p, whole(line, 1), whole(line, 2), whole(line, 3), whole(line, 4), std::clamp(whole(line, 5), 0, 400));
    } else if (what == "bevel") {
        expectWords(line, 7, 7, "bevel X Y W H DEPTH raised|sunk");
        if (line.words[6] != "raised" && line.words[6] != "sunk")
            fail(line, "a bevel is raised or sunk");
        bevelRect(p, whole(line, 1), whole(line, 2), whole(line, 3), whole(line, 4), whole(line, 5), line.words[6] == "sunk");
    } else if (what == "speckle") {
        expectWords(line, 9, 9, "speckle X Y W H SEED SHARE A B");
        // The source line has the share before the two colours, the painter call after them, hence
        // word 6 last.
        speckleRect(p, whole(line, 1), whole(line, 2), whole(line, 3), whole(line, 4), static_cast<u32>(whole(line, 5)),
                    colour(line, 7), colour(line, 8), std::clamp(number(line, 6), 0.0, 1.0));
    } else if (what == "circle") {
        expectWords(line, 5, 5, "circle CX CY RADIUS COLOUR");
        disc(p, number(line, 1), number(line, 2), number(line, 3), colour(line, 4));
    } else if (what == "ring") {
        expectWords(line, 6, 6, "ring CX CY RADIUS THICKNESS COLOUR");
        ring(p, number(line, 1), number(line, 2), number(line, 3), number(line, 4), colour(line, 5));
    } else if (what == "line") {
        expectWords(line, 7, 7, "line X0 Y0 X1 Y1 THICKNESS COLOUR");
        // Qualified because the parameter line hides the painter function of that name.
        forge::line(p, number(line, 1), number(line, 2), number(line, 3), number(line, 4), number(line, 5), colour(line, 6));
    } else if (what == "triangle") {
        expectWords(line, 8, 8, "triangle X0 Y0 X1 Y1 X2 Y2 COLOUR");
        triangle(p, {number(line, 1), number(line, 2), number(line, 3), number(line, 4), number(line, 5), number(line, 6)},
                 colour(line, 7));
    } else if (what == "text") {
        drawText(p, line);
    } else if (what == "use") {
        const auto macro = macros_.find(word(line, 1));
        if (macro == macros_.end())
            fail(line, "no macro " + line.words[1]);
        if (depth >= kMaxMacroDepth)
            fail(line, "macros nest too deeply");
        const std::vector<std::string> args = macroArguments(line);
        // Arguments are pasted as text before the line is split into words. "$1+4" with 10 becomes
        // "10+4", but "2*$1" with "3+1" becomes "2*3+1", which is 7.
        for (const SourceLine& body : macro->second) {
            std::string text;
            for (size_t i = 0; i < body.text.size(); ++i) {
                // One digit only: "$12" is argument 1 followed by a 2, and "$0" or a lone $ stays
                // as it is.
                if (body.text[i] == '$' && i + 1 < body.text.size() && body.text[i + 1] >= '1' && body.text[i + 1] <= '9') {
                    const size_t n = static_cast<size_t>(body.text[++i] - '1');
                    // Only an argument that the body names must be given; extra ones are ignored.
                    if (n >= args.size())
                        fail(line, "the macro " + line.words[1] + " needs argument " + std::to_string(n + 1));
                    text += args[n];
                } else {
                    text += body.text[i];
                }
            }
            // The place names both the macro's line and the line that used it, and grows with each
            // nested use.
            run(p, sourceLine(body.place + " (from " + line.place + ")", text), depth + 1);
        }
    } else {
        fail(line, "unknown drawing line " + what);
    }
}

// Splits the text at each '|' and draws the parts below one another, each aligned to x by itself.
void Canvas::drawText(Picture& p, const SourceLine& line)
{
    const auto named = fonts_.find(word(line, 1));
    if (named == fonts_.end())
        fail(line, "no font " + line.words[1]);
    const std::string& align = word(line, 4);
    if (align != "left" && align != "centre" && align != "right")
        fail(line, "text is aligned left, centre or right");
    Font& font = *named->second;
    // Fills glyphOf on first use, so it has to come before the lookups below.
    const RasterFont& letters = font.letters();
    const i32 x = whole(line, 2);
    i32 y = whole(line, 3);
    const std::string text = restOf(line, 5);
    // "AB|C" gives the parts 0 to 2 and 3 to 4, then from is 5 and the loop ends. With <=, an
    // empty text or one ending in '|' still gets a last, empty part.
    for (size_t from = 0; from <= text.size();) {
        const size_t bar = std::min(text.find('|', from), text.size());
        const std::vector<u8> codes = latin1(text.substr(from, bar - from));
        // Measured first, since centre and right need the width before the first glyph. Characters
        // without a glyph are left out here as in the drawing loop, so both agree.
        i32 width = 0;
        for (u8 c : codes)
            if (font.glyphOf[c] >= 0)
                width += static_cast<i32>(letters.glyphs[static_cast<size_t>(font.glyphOf[c])].advance);
        // With x 100 and width 31, centre starts at 85 and right at 69.
        i32 pen = align == "left" ? x : align == "centre" ? x - width / 2 : x - width;
        for (u8 c : codes) {
            if (font.glyphOf[c] < 0)
                continue;
            const FontGlyph& glyph = letters.glyphs[static_cast<size_t>(font.glyphOf[c])];
            // A blank only moves the pen.
            if (c != ' ')
                drawPicture(p, glyph.picture, pen, y + glyph.top);
            pen += static_cast<i32>(glyph.advance);
        }
        y += static_cast<i32>(letters.lineHeight);
        from = bar + 1;
    }
}

}  // namespace forge
