// The framework's ten pixel formats, by id 0 to 9. A component of a pixel
// value p is (p >> shift) & max; its 8-bit form is that shifted left by the
// loss, and an 8-bit component c8 goes back as ((c8 >> loss) & max) << shift.
#pragma once

#include "platform/types.h"

struct KGfxPixelFormat {
    u32 bitsPerPixel;
    u32 redMax, greenMax, blueMax, alphaMax;
    u32 redShift, redLoss;
    u32 greenShift, greenLoss;
    u32 blueShift, blueLoss;
    u32 alphaShift, alphaLoss;
};

enum : u32 {
    KGFX_FORMAT_NONE = 0,
    KGFX_FORMAT_INDEXED = 1,  // 8-bit palette index
    KGFX_FORMAT_1555 = 2,     // the 16-bit display formats
    KGFX_FORMAT_565 = 3,
    KGFX_FORMAT_COUNT = 10,
};

// The entry of a format id, or null for an id outside 0 to 9.
const KGfxPixelFormat* KGfxGetPixelFormat(u32 id);

// A palette entry as stored: red, green, blue and a reserved byte.
struct KGfxPaletteEntry {
    u8 red, green, blue, reserved;
};
static_assert(sizeof(KGfxPaletteEntry) == 4 && alignof(KGfxPaletteEntry) == 1);

// The 8-bit components of a pixel value, and a value from 8-bit components.
struct KGfxColour8 {
    u8 red, green, blue;
};
KGfxColour8 KGfxSplitPixel(const KGfxPixelFormat& format, u32 pixel);
u32 KGfxMakePixel(const KGfxPixelFormat& format, KGfxColour8 colour);
