/*
 * Renders the requested characters with FreeType and copies each bitmap into one byte per pixel.
 * Library and face are opened for each call and released on return. Characters the face lacks or
 * cannot render are left out, so results must be matched by their code, not by position.
 */
#include "host/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstddef>
#include <utility>

namespace host {

namespace {

struct Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face()
    {
        // The face goes first, because closing the library would destroy it as well.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

}  // namespace

bool rasteriseGlyphs(const std::string& faceFile, std::uint32_t pixelSize, bool smooth,
                     const std::vector<std::uint32_t>& codes, std::vector<RasterGlyph>& glyphs)
{
    Face ft;
    if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, faceFile.c_str(), 0, &ft.face) != 0 ||
        FT_Set_Pixel_Sizes(ft.face, 0, pixelSize) != 0)
        return false;
    const FT_Int32 flags = smooth ? FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL
                                  : FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;
    glyphs.clear();
    for (const std::uint32_t code : codes) {
        // Index 0 is the font's missing-glyph picture, which must not pass for the character.
        if (FT_Get_Char_Index(ft.face, code) == 0 || FT_Load_Char(ft.face, code, flags) != 0)
            continue;
        const FT_GlyphSlot g = ft.face->glyph;
        RasterGlyph r;
        r.code = code;
        r.width = g->bitmap.width;
        r.rows = g->bitmap.rows;
        r.left = g->bitmap_left;
        r.top = g->bitmap_top;
        // The advance comes in 64ths of a pixel; adding 32 rounds it: 600 gives 632 >> 6 = 9.
        r.advance = static_cast<std::uint32_t>(std::max<long>(1, (g->advance.x + 32) >> 6));
        r.ink.resize(std::size_t{r.width} * r.rows);
        const bool mono = g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
        for (std::uint32_t y = 0; y < r.rows; ++y) {
            // Rows are pitch bytes apart, which may be more than the width needs.
            const unsigned char* row = g->bitmap.buffer + static_cast<std::ptrdiff_t>(y) * g->bitmap.pitch;
            // One-bit rows hold the leftmost pixel in the highest bit: x = 10 is bit 5 of byte 1.
            for (std::uint32_t x = 0; x < r.width; ++x)
                r.ink[std::size_t{y} * r.width + x] =
                    mono ? ((row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0) : row[x];
        }
        glyphs.push_back(std::move(r));
    }
    return true;
}

}  // namespace host
