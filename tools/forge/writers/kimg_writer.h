// "KIMG" image records of the GUI framework, written field by field:
//
//   0 "KIMG"  4 u32 version 0x200  8 u32 length (45 + data size)
//   12 the 45-byte header: u32 flags (1 plain rows, 2 run-length rows),
//      u32 width, u32 height, u8 format id, u32 pitch, u32 palette count,
//      i32 offset x, i32 offset y, u32 frame width, u32 frame height,
//      u32 reserved, u32 data size
//   57 pixel data, then palette count x 4 bytes (red, green, blue, 0)
//
// Run-length rows: 0x00-0x7F a literal run of that many pixels, 0x81-0xFF
// a transparent run of (code - 0x80), 0x80 the end of a row. Version 0x100
// records (read by the game, never written by it) are written for tests.
#pragma once

#include "tools/forge/writers/bytes.h"
#include "tools/forge/writers/picture.h"

#include <array>

namespace forge {

struct KimgImage {
    u32 flags = 1;
    u32 width = 0, height = 0;
    u8 format = 3;
    u32 pitch = 0;
    i32 offsetX = 0, offsetY = 0;
    u32 frameWidth = 0, frameHeight = 0;
    u32 reserved = 0;
    Bytes data;
    std::vector<std::array<u8, 4>> palette;
};

// The bits per pixel of a format id 1 to 9; throws for another.
u32 kimgBitsPerPixel(u8 format);
// A pixel value of the format from 8-bit components.
u32 kimgPixel(u8 format, u8 r, u8 g, u8 b);

// The picture in a format, plain (rows padded to 32 bits) or run-length
// coded with its transparent pixels as transparent runs. At 8 bits the
// palette holds the picture's colours in order of first appearance (at most
// 256; transparent pixels of a plain image take entry 0). The frame is the
// picture's size unless set afterwards.
KimgImage plainKimg(const Picture& picture, u8 format);
KimgImage rleKimg(const Picture& picture, u8 format);

Bytes writeKimg(const KimgImage& image);
// Version 0x100: bits per pixel 15, 16 or 24 for formats 2, 3 and 5; rows
// ended by 0x00, transparent runs 0x80 up; no palette.
Bytes writeKimgV1(const KimgImage& image);

}  // namespace forge
