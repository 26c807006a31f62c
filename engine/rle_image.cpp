/*
 * Reads image header fields at negative offsets from the pixel data and walks the control bytes of
 * each row to check them against the stored size.
 */
#include "engine/rle_image.h"

#include "engine/little_endian.h"

namespace {

// Header of a 0x0 image without a mask; its pixel data is empty.
alignas(8) const u8 emptyImage[kRleHeaderSize + 8] = {};

}  // namespace

u32 RleMaskOffset(const u8* pixels) { return loadU32(pixels - kRleHeaderSize); }
u8 RleFlags(const u8* pixels) { return pixels[6 - static_cast<int>(kRleHeaderSize)]; }
u16 RleWidth(const u8* pixels) { return loadU16(pixels - 4) & 0x7FFF; }
u16 RleHeight(const u8* pixels) { return loadU16(pixels - 2); }

bool RleImageIsValid(const u8* pixels, u64 available, u64* used)
{
    const u32 width = RleWidth(pixels);
    const u32 height = RleHeight(pixels);
    u64 at = 0;
    for (u32 row = 0; row < height; ++row) {
        u32 x = 0;
        for (;;) {
            if (at >= available)
                return false;
            u8 c = pixels[at++];
            // A row may end before reaching the width; only overrunning it is an error.
            if (c == kRleEndOfRow)
                break;
            if (c < kRleEndOfRow) {
                x += c;
            } else {
                u32 run = c - kRleEndOfRow;
                // Since at never exceeds available, the subtraction cannot wrap, and the run is
                // checked before it is skipped.
                if (run > available - at)
                    return false;
                at += run;
                x += run;
            }
            // Skips and runs both count: 3, then 130 with its two pixels, brings x to 5.
            if (x > width)
                return false;
        }
    }
    if (used)
        *used = at;
    return true;
}

const u8* EmptyRleImage() { return emptyImage + kRleHeaderSize; }
