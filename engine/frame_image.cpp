/*
 * Turns run-length frames into plain bitmaps and caches them by image address. FrameBitmapOf
 * expands on a miss; ForgetFrameBitmaps must run before an address is reused for another image, or
 * the old pixels would be returned.
 */
#include "engine/frame_image.h"

#include "engine/rle_image.h"

#include <cstring>
#include <memory>
#include <unordered_map>

namespace {

std::unordered_map<const u8*, std::unique_ptr<FrameBitmap>> bitmaps;

}  // namespace

void ExpandRleImage(const u8* image, u8* out)
{
    const u32 width = RleWidth(image);
    const u32 height = RleHeight(image);
    std::memset(out, 0, size_t{width} * height);
    const u8* in = image;
    for (u32 row = 0; row < height; ++row) {
        u8* line = out + size_t{row} * width;
        u32 x = 0;
        for (u8 control = *in++; control != kRleEndOfRow; control = *in++) {
            if (control < kRleEndOfRow) {
                x += control;
                continue;
            }
            // A control of kRleEndOfRow + 3 copies the next three bytes; smaller controls skip
            // pixels, which stay 0.
            u32 count = control - kRleEndOfRow;
            std::memcpy(line + x, in, count);
            in += count;
            x += count;
        }
    }
}

const FrameBitmap* FrameBitmapOf(const u8* image)
{
    if (!image)
        return nullptr;
    auto& slot = bitmaps[image];
    if (!slot) {
        // Each bitmap has its own allocation, so returned pointers survive growth of the map.
        slot = std::make_unique<FrameBitmap>();
        slot->width = RleWidth(image);
        slot->height = RleHeight(image);
        slot->pixels.resize(size_t{slot->width} * slot->height);
        ExpandRleImage(image, slot->pixels.data());
    }
    return slot.get();
}

void ForgetFrameBitmaps() { bitmaps.clear(); }
