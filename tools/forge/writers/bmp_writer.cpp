#include "tools/forge/writers/bmp_writer.h"

namespace forge {

Bytes writeBmp32(u32 width, u32 height, const std::vector<u32>& pixels)
{
    constexpr u32 kHeaders = 14 + 40;
    const u32 image = width * height * 4;
    Bytes out;
    putU8(out, 'B');
    putU8(out, 'M');
    putU32(out, kHeaders + image);
    putU32(out, 0);
    putU32(out, kHeaders);
    putU32(out, 40);  // BITMAPINFOHEADER
    putI32(out, static_cast<i32>(width));
    putI32(out, static_cast<i32>(height));  // positive: rows stored bottom up
    putU16(out, 1);
    putU16(out, 32);
    putU32(out, 0);  // no compression; the fourth byte of each pixel is its alpha
    putU32(out, image);
    putU32(out, 2835);  // 72 dots per inch
    putU32(out, 2835);
    putU32(out, 0);
    putU32(out, 0);
    for (u32 row = height; row-- > 0;)
        for (u32 x = 0; x < width; ++x)
            putU32(out, pixels[size_t(row) * width + x]);  // B, G, R, A in little-endian order
    return out;
}

}  // namespace forge
