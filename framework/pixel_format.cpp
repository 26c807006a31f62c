/*
 * Describes pixel layouts in a table indexed by format id and converts single pixels to and from
 * 8-bit components. Both directions use the same shift, maximum and loss, so one pair of helpers
 * serves all formats.
 */
#include "framework/pixel_format.h"

namespace {

// Values follow the field order of KGfxPixelFormat. For 5-6-5, red has maximum 31, shift 11 and
// loss 3. Rows with zero maxima split into black and build the value 0.
constexpr KGfxPixelFormat kFormats[KGFX_FORMAT_COUNT] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {16, 31, 31, 31, 1, 10, 3, 5, 3, 0, 3, 15, 7},
    {16, 31, 63, 31, 0, 11, 3, 5, 2, 0, 3, 0, 0},
    {24, 255, 255, 255, 0, 16, 0, 8, 0, 0, 0, 0, 0},
    {24, 255, 255, 255, 0, 0, 0, 8, 0, 16, 0, 0, 0},
    {32, 255, 255, 255, 255, 16, 0, 8, 0, 0, 0, 24, 0},
    {32, 255, 255, 255, 255, 0, 0, 8, 0, 16, 0, 24, 0},
    {32, 255, 255, 255, 255, 24, 0, 16, 0, 8, 0, 0, 0},
    {32, 255, 255, 255, 255, 8, 0, 16, 0, 24, 0, 0, 0},
};

// The lost low bits come back as zeros, so a full 5-bit component gives 31 << 3 = 248, not 255.
u8 component8(u32 pixel, u32 shift, u32 max, u32 loss) { return static_cast<u8>(((pixel >> shift) & max) << loss); }

u32 componentBack(u8 c8, u32 shift, u32 max, u32 loss) { return ((static_cast<u32>(c8) >> loss) & max) << shift; }

}  // namespace

const KGfxPixelFormat* KGfxGetPixelFormat(u32 id) { return id < KGFX_FORMAT_COUNT ? &kFormats[id] : nullptr; }

KGfxColour8 KGfxSplitPixel(const KGfxPixelFormat& f, u32 pixel)
{
    return {component8(pixel, f.redShift, f.redMax, f.redLoss), component8(pixel, f.greenShift, f.greenMax, f.greenLoss),
            component8(pixel, f.blueShift, f.blueMax, f.blueLoss)};
}

u32 KGfxMakePixel(const KGfxPixelFormat& f, KGfxColour8 c)
{
    // Alpha bits are left at zero. In 5-6-5, red 255 becomes 31 << 11 = 0xF800.
    return componentBack(c.red, f.redShift, f.redMax, f.redLoss) | componentBack(c.green, f.greenShift, f.greenMax, f.greenLoss) |
           componentBack(c.blue, f.blueShift, f.blueMax, f.blueLoss);
}
