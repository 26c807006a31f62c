/*
 * Makes sprites of one colour and encodes sprites as run-length rows, with a 16-byte header and an
 * optional opacity mask. In a row, a byte of 1 to 127 skips that many pixels, 129 to 255 is
 * followed by that number less 128 of pixel bytes, and 128 ends the row.
 */
#include "tools/forge/writers/rle_encoder.h"

namespace forge {

SpriteImage solidSprite(u16 width, u16 height, u8 colour, bool round)
{
    SpriteImage image{width, height, Bytes(size_t(width) * height, colour), {}, 0, true};
    if (round) {
        image.opaque.assign(image.pixels.size(), 0);
        double rx = width / 2.0, ry = height / 2.0;
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x) {
                // Tests pixel centres against the ellipse: in a 4 x 4 sprite a corner has dx = dy
                // = -0.75, and 1.125 > 1 leaves it transparent.
                double dx = (x + 0.5 - rx) / rx, dy = (y + 0.5 - ry) / ry;
                image.opaque[size_t(y) * width + x] = dx * dx + dy * dy <= 1.0;
            }
    }
    return image;
}

Bytes encodeRleRows(const SpriteImage& image)
{
    Bytes out;
    for (u32 y = 0; y < image.height; ++y) {
        const size_t row = size_t(y) * image.width;
        u32 x = 0;
        while (x < image.width) {
            u32 end = x;
            bool drawn = image.isOpaque(row + x);
            // Runs stop at 127 to stay clear of code 128: 200 opaque pixels become 255 with 127
            // bytes, then 201 with 73.
            while (end < image.width && image.isOpaque(row + end) == drawn && end - x < 127)
                ++end;
            if (!drawn) {
                // A transparent rest of the row needs no skip, as the end code covers it.
                bool trailing = true;
                for (u32 k = end; k < image.width; ++k)
                    trailing = trailing && !image.isOpaque(row + k);
                if (trailing)
                    break;
                putU8(out, static_cast<u8>(end - x));
            } else {
                putU8(out, static_cast<u8>(128 + end - x));
                out.insert(out.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(row + x),
                           image.pixels.begin() + static_cast<std::ptrdiff_t>(row + end));
            }
            x = end;
        }
        putU8(out, 128);
    }
    return out;
}

Bytes spriteMask(const SpriteImage& image)
{
    const size_t bits = size_t(image.width) * image.height;
    // Rounded up to whole 32-bit words: 33 pixels take 8 bytes.
    Bytes out((bits + 31) / 32 * 4, 0);
    // Bits run on across rows without padding; pixel 37 is bit 5 of byte 4.
    for (size_t i = 0; i < bits; ++i)
        if (image.isOpaque(i))
            out[i / 32 * 4 + (i % 32) / 8] |= static_cast<u8>(1u << (i % 8));
    return out;
}

Bytes rleImage(const SpriteImage& image)
{
    Bytes rows = encodeRleRows(image);
    Bytes out;
    putU32(out, image.withMask ? static_cast<u32>(rows.size()) : 0);
    putU16(out, 0);
    // Bit 0 is set from withMask, whatever image.flags holds there.
    putU8(out, static_cast<u8>((image.flags & ~1u) | (image.withMask ? 1u : 0u)));
    out.insert(out.end(), 5, 0);
    putU32(out, u32(image.width & 0x7FFF) | (u32(image.height) << 16));
    putBytes(out, rows);
    if (image.withMask)
        putBytes(out, spriteMask(image));
    return out;
}

}  // namespace forge
