#include "tools/forge/writers/picture.h"

#include "host/menu_font.h"

namespace forge {

namespace {

u32 scaled(u32 colour, int percent)
{
    auto part = [&](int shift) {
        int c = static_cast<int>((colour >> shift) & 0xFF) * percent / 100;
        return static_cast<u32>(c > 255 ? 255 : c) << shift;
    };
    return 0xFF000000u | part(16) | part(8) | part(0);
}

}  // namespace

Picture panelPicture(u32 width, u32 height, u32 colour)
{
    Picture p(width, height, colour | 0xFF000000u);
    const u32 light = scaled(colour, 150), dark = scaled(colour, 50);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            if (x + 2 >= width || y + 2 >= height)
                p.at(x, y) = dark;
            else if (x < 2 || y < 2)
                p.at(x, y) = light;
        }
    return p;
}

Picture surroundPicture(u32 width, u32 height, u32 holeX, u32 holeY, u32 holeW, u32 holeH, u32 colour)
{
    Picture p = panelPicture(width, height, colour);
    const u32 dark = scaled(colour, 50);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            const bool inHole = x >= holeX && y >= holeY && x - holeX < holeW && y - holeY < holeH;
            const bool nearHole = x + 2 >= holeX && y + 2 >= holeY && x < holeX + holeW + 2 && y < holeY + holeH + 2;
            if (inHole)
                p.at(x, y) = 0;
            else if (nearHole)
                p.at(x, y) = dark;
        }
    return p;
}

Picture discPicture(u32 diameter, u32 colour)
{
    Picture p(diameter, diameter, 0);
    const double r = diameter / 2.0;
    for (u32 y = 0; y < diameter; ++y)
        for (u32 x = 0; x < diameter; ++x) {
            const double dx = x + 0.5 - r, dy = y + 0.5 - r, d2 = dx * dx + dy * dy;
            if (d2 <= r * r)
                p.at(x, y) = d2 >= (r - 1.5) * (r - 1.5) ? scaled(colour, 50) : (colour | 0xFF000000u);
        }
    return p;
}

Picture stripesPicture(u32 width, u32 rows, const std::vector<u32>& colours)
{
    Picture p(width, rows * static_cast<u32>(colours.size()));
    for (u32 y = 0; y < p.height; ++y)
        for (u32 x = 0; x < width; ++x)
            p.at(x, y) = colours[y / rows] | 0xFF000000u;
    return p;
}

namespace {

const host::MenuGlyph& glyphOf(char c)
{
    int index = static_cast<unsigned char>(c) - host::kMenuGlyphFirst;
    return host::kMenuGlyphs[index >= 0 && index < host::kMenuGlyphCount ? index : '?' - host::kMenuGlyphFirst];
}

}  // namespace

void drawPicture(Picture& onto, const Picture& picture, int x, int y)
{
    for (u32 py = 0; py < picture.height; ++py)
        for (u32 px = 0; px < picture.width; ++px) {
            long tx = x + long{px}, ty = y + long{py};
            u32 colour = picture.at(px, py);
            if ((colour >> 24) && tx >= 0 && ty >= 0 && tx < long{onto.width} && ty < long{onto.height})
                onto.at(static_cast<u32>(tx), static_cast<u32>(ty)) = colour;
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
                if (!(glyph.rows[row] & (0x8000u >> column)))
                    continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        long tx = x + long{column} * scale + dx, ty = y + long{row} * scale + dy;
                        if (tx >= 0 && ty >= 0 && tx < long{onto.width} && ty < long{onto.height})
                            onto.at(static_cast<u32>(tx), static_cast<u32>(ty)) = colour;
                    }
            }
        x += glyph.advance * scale;
    }
    return x - start;
}

}  // namespace forge
