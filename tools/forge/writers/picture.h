// Pictures for the framework's image writer: 32-bit colours 0xAARRGGBB row
// after row, alpha 0 transparent. Some are drawn by code here, others come
// from pixel grids of the data sources.
#pragma once

#include "platform/types.h"

#include <string_view>
#include <vector>

namespace forge {

struct Picture {
    u32 width = 0, height = 0;
    std::vector<u32> pixels;  // 0xAARRGGBB

    Picture() = default;
    Picture(u32 w, u32 h, u32 fill = 0) : width(w), height(h), pixels(size_t{w} * h, fill) {}
    u32& at(u32 x, u32 y) { return pixels[size_t{y} * width + x]; }
    u32 at(u32 x, u32 y) const { return pixels[size_t{y} * width + x]; }
};

constexpr u32 opaque(u8 r, u8 g, u8 b) { return 0xFF000000u | (u32{r} << 16) | (u32{g} << 8) | b; }

// A raised button face: the colour inside a lighter top-left and a darker
// bottom-right border of two pixels.
Picture panelPicture(u32 width, u32 height, u32 colour);
// A disc of the colour with a darker rim, transparent around it.
Picture discPicture(u32 diameter, u32 colour);
// A raised face of the colour around a transparent hole of holeW x holeH at
// (holeX, holeY), the hole edged by a darker rim of two pixels.
Picture surroundPicture(u32 width, u32 height, u32 holeX, u32 holeY, u32 holeW, u32 holeH, u32 colour);
// Horizontal bands of the colours, one after the other, each rows high.
Picture stripesPicture(u32 width, u32 rows, const std::vector<u32>& colours);

// Lays the picture over another with its top-left corner at (x, y), by its
// pixels' alpha (transparent pixels leave what is there); what falls outside
// is cut off.
void drawPicture(Picture& onto, const Picture& picture, int x, int y);
// Draws text in the menu strip's font, each of its pixels `scale` pixels
// square, from (x, y) at the top of the line; returns the width drawn.
int drawText(Picture& onto, std::string_view text, int x, int y, int scale, u32 colour);
int textWidth(std::string_view text, int scale);

}  // namespace forge
