// The glyphs of an outline font file (FreeType), rendered at a pixel size,
// for the tools that make bitmap fonts and pictures of letters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// A rendered glyph: how much of each pixel its outline covers (0 to 255, row
// by row), where the pixels lie from the pen (left) and above the baseline
// (top), and the pen's advance in whole pixels (at least 1).
struct RasterGlyph {
    std::uint32_t code = 0;
    std::uint32_t width = 0, rows = 0;
    std::int32_t left = 0, top = 0;
    std::uint32_t advance = 0;
    std::vector<std::uint8_t> ink;
};

// The glyphs of those character codes that the face has, in their order,
// smoothed or rendered without smoothing (each share then 0 or 255). False
// when the face does not open at that size.
bool rasteriseGlyphs(const std::string& faceFile, std::uint32_t pixelSize, bool smooth,
                     const std::vector<std::uint32_t>& codes, std::vector<RasterGlyph>& glyphs);

}  // namespace host
