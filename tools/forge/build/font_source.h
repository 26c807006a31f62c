// Bitmap fonts rasterised from an installed TrueType font:
//   forge font SOURCE OUT.a OUT.res
// makes the glyph animation package OUT.a and its image package OUT.res,
// named after OUT.a's stem (see writers/font_writer.h). The source says:
//   face FILE            the font file, found under /usr/share/fonts or
//                        /usr/local/share/fonts (or a path)
//   size N               the pixel size to render at
//   colour R G B         the letters' colour
//   shadow DX DY R G B   a shadow behind them, DX and DY pixels away
// Codes 32 to 126 and 160 to 255 (Latin-1) get glyphs, rendered without
// smoothing; the space gets a single transparent pixel in a frame of its
// advance. Every glyph's frame is one line high.
//
// The same rasteriser draws the letters of the GUI's pictures (gui_source.h).
#pragma once

#include "tools/forge/writers/font_writer.h"

#include <filesystem>

namespace forge {

FontPackages readFontSource(const std::filesystem::path& source, const std::string& stem);

// The look of rasterised letters. Smooth letters keep the share of each
// pixel that the outline covers as the pixel's alpha; the others are
// rendered without smoothing.
struct GlyphStyle {
    std::filesystem::path face;
    u32 size = 0;
    u32 colour = opaque(255, 255, 255);
    i32 shadowX = 0, shadowY = 0;
    u32 shadow = 0;  // 0: no shadow
    bool smooth = false;
};

// The glyphs of codes 32 to 126 and 160 to 255 that the face has, placed as
// a bitmap font places them (glyph pictures `top` rows down a line
// `lineHeight` high, advancing by `advance`).
struct RasterFont {
    u32 lineHeight = 0;
    std::vector<FontGlyph> glyphs;
};

// The installed font file of that name under /usr/share/fonts or
// /usr/local/share/fonts (an absolute path as it stands); empty when none.
std::filesystem::path findFace(const std::string& name);
// Throws SourceError, naming `source`, when the face does not open.
RasterFont rasteriseFont(const GlyphStyle& style, const std::string& source);

}  // namespace forge
