// Bitmap fonts of the GUI framework: an animation package "STEM.a" holding
// the animation "aSTEM", whose layer 0 has one frame per character code,
// and an image package "STEM.res" holding the glyph images "Ig%03d" (the
// code in decimal) that the cells name as "STEM:Ig%03d". A code without a
// glyph gets an empty cell.
//
// A glyph image is stored as its picture, placed `top` rows down in a
// frame of its advance by the line height; the game advances a space by
// the frame width and every other glyph by the stored width.
#pragma once

#include "tools/forge/writers/bytes.h"
#include "tools/forge/writers/picture.h"

#include <string>

namespace forge {

struct FontGlyph {
    u8 code = 0;
    Picture picture;
    u32 advance = 0;  // the frame width
    i32 top = 0;      // rows from the top of the line to the picture
};

struct FontPackages {
    Bytes animations;  // "STEM.a"
    Bytes images;      // "STEM.res"
};

// frames: the number of character codes the animation covers (at least
// one past the highest glyph); format: the images' pixel format id.
FontPackages writeBitmapFont(const std::string& stem, u32 lineHeight, const std::vector<FontGlyph>& glyphs,
                             u32 frames = 256, u8 format = 3);

}  // namespace forge
