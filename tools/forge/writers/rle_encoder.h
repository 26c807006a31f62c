// Encodes 8-bit sprites as run-length images (engine/rle_image.h) with their
// collision masks.
#pragma once

#include "tools/forge/writers/bytes.h"

namespace forge {

struct SpriteImage {
    u16 width = 0;
    u16 height = 0;
    Bytes pixels;  // width x height palette indices, row after row
    Bytes opaque;  // per pixel non-zero when drawn; empty: every pixel that is not 0
    u8 flags = 0;  // blended and hidden bits; the mask bit is set by withMask
    bool withMask = true;

    bool isOpaque(size_t i) const { return opaque.empty() ? pixels[i] != 0 : opaque[i] != 0; }
};

// A sprite of one colour: `colour` everywhere, transparent outside the
// centred ellipse when `round`.
SpriteImage solidSprite(u16 width, u16 height, u8 colour, bool round = false);

// The rows: skips of at most 127, literal runs of at most 127, each row ended
// by 128; trailing transparent pixels are left out.
Bytes encodeRleRows(const SpriteImage& image);
// width x height bits, bit i of the sprite = bit i % 32 of u32 i / 32.
Bytes spriteMask(const SpriteImage& image);
// The 16-byte header, the rows and the mask after them.
Bytes rleImage(const SpriteImage& image);

}  // namespace forge
