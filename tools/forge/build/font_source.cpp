/*
 * Turns a short text description of a font into a glyph animation package and its image package.
 * The settings are read into a GlyphStyle, the face is looked up among the installed fonts, and
 * the rasteriser's coverage bytes are painted into one picture per glyph, which the bitmap font
 * writer then packs. Errors travel as exceptions up to the command at the end, which prints them
 * and turns them into an exit code. Rasterising is separate from reading the settings, so other
 * code can pass in a style of its own.
 */
#include "tools/forge/build/font_source.h"

#include "host/glyph_raster.h"
#include "tools/forge/build/text_source.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/painter.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace forge {

namespace {

u32 colourAt(const SourceCursor& cursor, size_t at)
{
    return opaque(static_cast<u8>(cursor.integer(at, 0, 255)), static_cast<u8>(cursor.integer(at + 1, 0, 255)),
                  static_cast<u8>(cursor.integer(at + 2, 0, 255)));
}

// Lines may come in any order, and a repeated one replaces the earlier value. No keyword sets
// smooth, so fonts from a source file stay unsmoothed.
GlyphStyle readSettings(const std::filesystem::path& source)
{
    GlyphStyle s;
    SourceCursor cursor(readSource(source));
    while (cursor.next()) {
        const std::string& what = cursor.word(0);
        if (what == "face") {
            s.face = findFace(cursor.word(1));
            if (s.face.empty())
                cursor.fail("no installed font " + cursor.word(1));
        } else if (what == "size") {
            s.size = static_cast<u32>(cursor.integer(1, 4, 96));
        } else if (what == "colour") {
            s.colour = colourAt(cursor, 1);
        } else if (what == "shadow") {
            // Shadows fall only right and down; rasteriseFont relies on this when it casts the
            // offsets to unsigned.
            s.shadowX = static_cast<i32>(cursor.integer(1, 0, 4));
            s.shadowY = static_cast<i32>(cursor.integer(2, 0, 4));
            s.shadow = colourAt(cursor, 3);
        } else {
            cursor.fail("unknown line " + what);
        }
    }
    if (s.face.empty() || s.size == 0)
        throw SourceError(source.string() + ": a font needs its face and size");
    return s;
}

}  // namespace

// Matches the whole file name, extension and case included, and the first hit wins. An absolute
// path is not checked here; a bad one shows when rasteriseFont opens it. The error code makes a
// missing folder end its loop instead of throwing.
std::filesystem::path findFace(const std::string& name)
{
    if (std::filesystem::path(name).is_absolute())
        return name;
    for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
            if (it->path().filename() == name)
                return it->path();
    }
    return {};
}

RasterFont rasteriseFont(const GlyphStyle& s, const std::string& source)
{
    std::vector<u32> codes;
    for (u32 code = 32; code < 256; ++code)
        if (code < 127 || code >= 160)
            codes.push_back(code);
    std::vector<host::RasterGlyph> rendered;
    if (!host::rasteriseGlyphs(s.face.string(), s.size, s.smooth, codes, rendered))
        throw SourceError(source + ": cannot open " + s.face.string());
    i32 ascent = 0, descent = 0;
    for (host::RasterGlyph& r : rendered) {
        // Coverage becomes all or nothing: 127 turns to 0, 128 to 255.
        if (!s.smooth)
            for (u8& share : r.ink)
                share = share >= 128 ? 255 : 0;
        if (r.rows > 0 && r.code != ' ') {
            ascent = std::max(ascent, r.top);
            descent = std::max(descent, static_cast<i32>(r.rows) - r.top);
        }
    }
    // With an ascent of 12, a descent of 3 and a shadow 1 down, the line is 16 high; a glyph whose
    // top is 9 starts at row 3.
    RasterFont font;
    font.lineHeight = static_cast<u32>(ascent + descent + s.shadowY);

    for (const host::RasterGlyph& r : rendered) {
        FontGlyph glyph;
        glyph.code = static_cast<u8>(r.code);
        if (r.code == ' ' || r.rows == 0) {
            glyph.picture = Picture(1, 1);
            glyph.advance = r.advance;
            font.glyphs.push_back(std::move(glyph));
            continue;
        }
        // The picture spans the advance and whatever ink lies past it; ink
        // left of the pen moves right onto it.
        const i32 left = std::max(0, r.left);
        // An advance of 7 with ink 7 wide starting at 1 and a shadow 1 across gives 9, which also
        // becomes the advance, so the next letter clears the shadow.
        const u32 width = std::max<u32>(r.advance, static_cast<u32>(left) + r.width + static_cast<u32>(s.shadowX));
        glyph.picture = Picture(width, r.rows + static_cast<u32>(s.shadowY));
        auto paint = [&](i32 dx, i32 dy, u32 colour) {
            for (u32 y = 0; y < r.rows; ++y)
                for (u32 x = 0; x < r.width; ++x)
                    if (const u8 share = r.ink[size_t{y} * r.width + x]) {
                        u32& pixel = glyph.picture.at(static_cast<u32>(left + dx) + x, y + static_cast<u32>(dy));
                        pixel = over(pixel, colour, share / 255.0);
                    }
        };
        // The shadow goes first so that the letter covers it.
        if (s.shadow)
            paint(s.shadowX, s.shadowY, s.shadow);
        paint(0, 0, s.colour);
        glyph.advance = width;
        glyph.top = ascent - r.top;
        font.glyphs.push_back(std::move(glyph));
    }
    return font;
}

FontPackages readFontSource(const std::filesystem::path& source, const std::string& stem)
{
    const RasterFont font = rasteriseFont(readSettings(source), source.string());
    return writeBitmapFont(stem, font.lineHeight, font.glyphs);
}

namespace {

int font(const std::vector<std::string>& a)
{
    if (a.size() != 3) {
        std::fprintf(stderr, "usage: forge font SOURCE OUT.a OUT.res\n");
        return 2;
    }
    // Both packages are complete before the first is saved, so a faulty source leaves existing
    // outputs alone.
    try {
        const FontPackages packages = readFontSource(a[0], std::filesystem::path(a[1]).stem().string());
        saveFile(a[1], packages.animations);
        saveFile(a[2], packages.images);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "forge: %s\n", error.what());
        return 1;
    }
}

const RegisterBuilder fontBuilder({"font", "SOURCE OUT.a OUT.res   a bitmap font rasterised from an installed font", font});

}  // namespace

}  // namespace forge
