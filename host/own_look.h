// The look of the program's own windows (the spy window, the message box),
// drawn into 32-bit images: a grey face, filled rectangles and push buttons.
#pragma once

#include "host/text.h"

#include <cstdint>
#include <string_view>

namespace host {

constexpr std::uint32_t kFaceColour = 0xC0C0C0;

// Fills the part of the rectangle that lies in the image.
void fillRect(const Image32& image, int x, int y, int w, int h, std::uint32_t colour);
// A raised button with its text centred; a default button has a black
// frame around it.
void drawPushButton(const Image32& image, int x, int y, int w, int h, std::string_view text, int textPixels,
                    bool isDefault = false);

}  // namespace host
