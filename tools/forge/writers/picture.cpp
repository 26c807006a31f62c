/*
 * Composes ready-made pictures from the painter's shapes, and lays pictures and bitmap text onto
 * others. Rims are built on a separate transparent picture, shaded there and then laid over the
 * face, so the shading does not reach the face itself. Text takes its glyph shapes and advances
 * from the host's menu font.
 */
#include "tools/forge/writers/picture.h"

#include "host/menu_font.h"
#include "tools/forge/writers/painter.h"

#include <algorithm>

namespace forge {

Picture panelPicture(u32 width, u32 height, u32 colour)
{
    Picture p(width, height);
    fillRect(p, 0, 0, static_cast<i32>(width), static_cast<i32>(height), colour | 0xFF000000u);
    bevelRect(p, 0, 0, static_cast<i32>(width), static_cast<i32>(height), 2, false);
    return p;
}

Picture surroundPicture(u32 width, u32 height, u32 holeX, u32 holeY, u32 holeW, u32 holeH, u32 colour)
{
    Picture p = panelPicture(width, height, colour);
    const i32 x = static_cast<i32>(holeX), y = static_cast<i32>(holeY), w = static_cast<i32>(holeW), h = static_cast<i32>(holeH);
    Picture rim(width, height);
    // Covers the hole and two pixels around it. The hole is cleared last, which leaves only that
    // edge; cleared earlier, it would be filled again by the rim.
    fillRect(rim, x - 2, y - 2, w + 4, h + 4, colour | 0xFF000000u);
    shadeRect(rim, 0, 0, static_cast<i32>(width), static_cast<i32>(height), 50);
    drawPicture(p, rim, 0, 0);
    clearRect(p, x, y, w, h);
    return p;
}

Picture discPicture(u32 diameter, u32 colour)
{
    Picture p(diameter, diameter);
    const double r = diameter / 2.0;
    disc(p, r, r, r, colour | 0xFF000000u);
    Picture rim(diameter, diameter);
    ring(rim, r, r, r, 1.5, colour | 0xFF000000u);
    shadeRect(rim, 0, 0, static_cast<i32>(diameter), static_cast<i32>(diameter), 50);
    drawPicture(p, rim, 0, 0);
    // Comes after both layers are blended, so partly covered edge pixels are decided once, by
    // their final alpha.
    settleAlpha(p);
    return p;
}

Picture stripesPicture(u32 width, u32 rows, const std::vector<u32>& colours)
{
    Picture p(width, rows * static_cast<u32>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i)
        fillRect(p, 0, static_cast<i32>(i * rows), static_cast<i32>(width), static_cast<i32>(rows), colours[i] | 0xFF000000u);
    return p;
}

namespace {

const host::MenuGlyph& glyphOf(char c)
{
    // The unsigned cast keeps bytes from 0x80 up from becoming negative. Characters outside the
    // table are shown as '?'.
    int index = static_cast<unsigned char>(c) - host::kMenuGlyphFirst;
    return host::kMenuGlyphs[index >= 0 && index < host::kMenuGlyphCount ? index : '?' - host::kMenuGlyphFirst];
}

}  // namespace

void drawPicture(Picture& onto, const Picture& picture, int x, int y)
{
    // The i64 bounds keep x + width from overflowing. Starting at max(x, 0) also keeps tx - x at 0
    // or more, as the source index needs.
    const i64 x0 = std::max<i64>(x, 0), y0 = std::max<i64>(y, 0);
    const i64 x1 = std::min<i64>(i64{x} + picture.width, onto.width), y1 = std::min<i64>(i64{y} + picture.height, onto.height);
    for (i64 ty = y0; ty < y1; ++ty)
        for (i64 tx = x0; tx < x1; ++tx) {
            u32& pixel = onto.at(static_cast<u32>(tx), static_cast<u32>(ty));
            pixel = over(pixel, picture.at(static_cast<u32>(tx - x), static_cast<u32>(ty - y)));
        }
}

int textWidth(std::string_view text, int scale)
{
    int width = 0;
    for (char c : text)
        width += glyphOf(c).advance * scale;
    return width;
}

int drawText(Picture& onto, std::string_view text, int x, int y, int scale, u32 colour)
{
    int start = x;
    for (char c : text) {
        const host::MenuGlyph& glyph = glyphOf(c);
        for (int row = 0; row < host::kMenuGlyphRows; ++row)
            for (int column = 0; column < 16; ++column) {
                // The top bit of the 16-bit row is the leftmost column.
                if (!(glyph.rows[row] & (0x8000u >> column)))
                    continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        // Clipped pixel by pixel, and the colour replaces what is there, alpha
                        // included, without blending.
                        long tx = x + long{column} * scale + dx, ty = y + long{row} * scale + dy;
                        if (tx >= 0 && ty >= 0 && tx < long{onto.width} && ty < long{onto.height})
                            onto.at(static_cast<u32>(tx), static_cast<u32>(ty)) = colour;
                    }
            }
        // Advances for clipped glyphs too, so the returned width equals textWidth for the same
        // text and scale.
        x += glyph.advance * scale;
    }
    return x - start;
}

}  // namespace forge
