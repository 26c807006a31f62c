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
#pragma once

#include "tools/forge/writers/font_writer.h"

#include <filesystem>

namespace forge {

FontPackages readFontSource(const std::filesystem::path& source, const std::string& stem);

}  // namespace forge
