// Antialiased text from the system's DejaVu Sans (FreeType), drawn into
// 32-bit 0x00RRGGBB images, for the captions, the spy window and the splash.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// A 32-bit image: pitch counts pixels.
struct Image32 {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// False when no font could be loaded (text is then not drawn).
bool textAvailable();
// The height of a line (ascent plus descent) and the ascent at the size.
int textLineHeight(int pixelSize);
int textAscent(int pixelSize);
int textWidth(std::string_view text, int pixelSize, bool bold = false);
// Blends the text in colour over the image, baseline at y, clipped to the
// image and to clipRight; returns the x after the text.
int drawText(const Image32& image, int x, int baselineY, std::string_view text, int pixelSize, std::uint32_t colour,
             bool bold = false, int clipRight = -1);

}  // namespace host
