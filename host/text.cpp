/*
 * Renders text glyph by glyph with FreeType, from two faces that are loaded on first use and then
 * kept. Each public function takes fontMutex, and those that measure or draw get a face set to the
 * wanted size, then read its metrics or walk the text with layOut. textWidth and drawText share
 * that walk, so a measured width matches the drawn advance.
 */
#include "host/text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>
#include <string>

namespace host {

namespace {

constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu/";

struct Fonts {
    FT_Library library = nullptr;
    FT_Face regular = nullptr;
    FT_Face bold = nullptr;

    Fonts()
    {
        if (FT_Init_FreeType(&library) != 0) {
            library = nullptr;
            return;
        }
        if (FT_New_Face(library, (std::string(kFontFolder) + "DejaVuSans.ttf").c_str(), 0, &regular) != 0)
            regular = nullptr;
        if (FT_New_Face(library, (std::string(kFontFolder) + "DejaVuSans-Bold.ttf").c_str(), 0, &bold) != 0)
            bold = regular;
    }
    ~Fonts()
    {
        // Bold may be the regular face itself when its own file did not load, and must then be
        // released only once. Both faces go before the library that owns them.
        if (bold && bold != regular)
            FT_Done_Face(bold);
        if (regular)
            FT_Done_Face(regular);
        if (library)
            FT_Done_FreeType(library);
    }
};

// FreeType faces are not safe to share between threads; one lock serves all.
std::mutex fontMutex;

Fonts& fonts()
{
    static Fonts instance;
    return instance;
}

// Call with fontMutex held, and keep it while the face is in use: the size set here stays on the
// shared face until the next call.
FT_Face face(bool bold, int pixelSize)
{
    FT_Face f = bold ? fonts().bold : fonts().regular;
    if (f)
        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(pixelSize));
    return f;
}

// Mixes each channel by alpha out of 255, adding 127 to round: 200 over 100 at alpha 128 gives
// 38427 / 255 = 150. The top byte comes out 0.
std::uint32_t blend(std::uint32_t under, std::uint32_t colour, unsigned alpha)
{
    std::uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned a = (under >> shift) & 0xFF, b = (colour >> shift) & 0xFF;
        result |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return result;
}

// Walks the glyphs of text; draw gets each rendered glyph and its pen x.
template <typename Draw>
int layOut(FT_Face f, std::string_view text, int x, Draw draw)
{
    // Text is taken byte by byte, so each byte of a multi-byte UTF-8 character becomes its own
    // '?'.
    for (unsigned char c : text) {
        if (FT_Load_Char(f, c < 0x80 ? c : '?', FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
            continue;
        // The next load overwrites the glyph slot, so draw must finish with it during this call.
        draw(f->glyph, x);
        x += static_cast<int>(f->glyph->advance.x >> 6);
    }
    return x;
}

}  // namespace

bool textAvailable()
{
    std::lock_guard lock(fontMutex);
    return fonts().regular != nullptr;
}

int textLineHeight(int pixelSize)
{
    std::lock_guard lock(fontMutex);
    FT_Face f = face(false, pixelSize);
    // Metrics are in 1/64 pixel and the descender is negative below the baseline, so subtracting
    // it adds its depth.
    return f ? static_cast<int>((f->size->metrics.ascender - f->size->metrics.descender) >> 6) : pixelSize;
}

int textAscent(int pixelSize)
{
    std::lock_guard lock(fontMutex);
    FT_Face f = face(false, pixelSize);
    return f ? static_cast<int>(f->size->metrics.ascender >> 6) : pixelSize;
}

int textWidth(std::string_view text, int pixelSize, bool bold)
{
    std::lock_guard lock(fontMutex);
    FT_Face f = face(bold, pixelSize);
    return f ? layOut(f, text, 0, [](FT_GlyphSlot, int) {}) : 0;
}

int drawText(const Image32& image, int x, int baselineY, std::string_view text, int pixelSize, std::uint32_t colour,
             bool bold, int clipRight)
{
    std::lock_guard lock(fontMutex);
    FT_Face f = face(bold, pixelSize);
    if (!f)
        return x;
    int right = clipRight < 0 ? image.width : std::min(clipRight, image.width);
    // The returned x also counts glyphs that were clipped away.
    return layOut(f, text, x, [&](FT_GlyphSlot glyph, int penX) {
        const FT_Bitmap& bitmap = glyph->bitmap;
        int left = penX + glyph->bitmap_left;
        int top = baselineY - glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int y = top + static_cast<int>(row);
            if (y < 0 || y >= image.height)
                continue;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int px = left + static_cast<int>(column);
                unsigned alpha = bitmap.buffer[row * bitmap.pitch + column];
                if (px < 0 || px >= right || alpha == 0)
                    continue;
                std::uint32_t& pixel = image.pixels[y * image.pitch + px];
                pixel = blend(pixel, colour, alpha);
            }
        }
    });
}

}  // namespace host
