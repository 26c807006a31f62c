/*
 * Draws by plain overlapping fills: each later rectangle covers all but a thin edge of the one
 * before.
 */
#include "host/own_look.h"

#include <algorithm>

namespace host {

void fillRect(const Image32& image, int x, int y, int w, int h, std::uint32_t colour)
{
    // The inner max keeps the end from falling before the start: x = -5 with w = 3 gives 0 to 0,
    // an empty fill.
    for (int row = std::max(y, 0); row < std::min(y + h, image.height); ++row)
        std::fill(image.pixels + row * image.pitch + std::max(x, 0),
                  image.pixels + row * image.pitch + std::max(std::min(x + w, image.width), std::max(x, 0)), colour);
}

void drawPushButton(const Image32& image, int x, int y, int w, int h, std::string_view text, int textPixels,
                    bool isDefault)
{
    if (isDefault) {
        fillRect(image, x, y, w, h, 0x000000);
        ++x, ++y, w -= 2, h -= 2;
    }
    // The order matters: black stays at right and bottom, white at left and top, dark grey inside
    // the black.
    fillRect(image, x, y, w, h, 0x000000);
    fillRect(image, x, y, w - 1, h - 1, 0xFFFFFF);
    fillRect(image, x + 1, y + 1, w - 2, h - 2, 0x808080);
    fillRect(image, x + 1, y + 1, w - 3, h - 3, kFaceColour);
    int textX = x + (w - textWidth(text, textPixels)) / 2;
    drawText(image, textX, y + (h + textAscent(textPixels)) / 2 - 1, text, textPixels, 0x000000, false, x + w - 2);
}

}  // namespace host
