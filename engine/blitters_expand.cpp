// The expanders: a run-length image into plain bytes, w bytes per row.
#include "engine/blitters.h"

#include "engine/rle_image.h"

#include <cstring>

// Writes all w bytes of each row, gaps as 0, so out need not be cleared beforehand. The codes of a
// row must not cover more than w pixels, since w - j is unsigned.
void RleUnpackSprite(const u8* image, u8* out)
{
    const u32 w = RleWidth(image);
    const u32 h = RleHeight(image);
    const u8* s = image;
    for (u32 r = 0; r < h; ++r, out += w) {
        u32 j = 0;
        for (u8 c = *s++; c != kRleEndOfRow; c = *s++) {
            if (c < kRleEndOfRow) {
                std::memset(out + j, 0, c);
                j += c;
            } else {
                u32 n = c - kRleEndOfRow;
                std::memcpy(out + j, s, n);
                s += n;
                j += n;
            }
        }
        // With w = 10, a skip of 3 and 4 literal bytes leave j at 7, so 3 bytes are cleared here.
        std::memset(out + j, 0, w - j);
    }
}

// Gaps and row ends are stepped over, not written, so the caller decides what lies there.
void RleExpandSprite(const u8* image, u8* out)
{
    const u32 w = RleWidth(image);
    const u32 h = RleHeight(image);
    const u8* s = image;
    for (u32 r = 0; r < h; ++r, out += w) {
        u32 j = 0;
        for (u8 c = *s++; c != kRleEndOfRow; c = *s++) {
            if (c < kRleEndOfRow) {
                j += c;
            } else {
                u32 n = c - kRleEndOfRow;
                std::memcpy(out + j, s, n);
                s += n;
                j += n;
            }
        }
    }
}

void RleExpandSpriteMirrored(const u8* image, u8* out)
{
    const u32 w = RleWidth(image);
    const u32 h = RleHeight(image);
    // Without a width, out + w - 1 would point before the buffer.
    if (w == 0)
        return;
    const u8* s = image;
    for (u32 r = 0; r < h; ++r, out += w) {
        u8* last = out + w - 1;  // pixel j goes to last[-j]
        u32 j = 0;
        for (u8 c = *s++; c != kRleEndOfRow; c = *s++) {
            if (c < kRleEndOfRow) {
                j += c;
            } else {
                // The source runs forward and the target backward: with w = 8, a skip of 2 and 3
                // literals fill columns 5, 4 and 3.
                for (u32 n = c - kRleEndOfRow; n > 0; --n)
                    last[-static_cast<i64>(j++)] = *s++;
            }
        }
    }
}
