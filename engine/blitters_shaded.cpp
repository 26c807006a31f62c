// The shaded sprites: a frame drawn as a soft shade of itself. Shades are
// made once per image, size and mirroring and kept in a cache of eight.
#include "engine/blitters.h"
#include "engine/palette.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "platform/memory.h"
#include "platform/video.h"

#include <algorithm>
#include <cstring>

// An entry owns its shade buffer, and a null shade marks it empty. Images are matched by address,
// not by contents, so the entries must be dropped before an address is reused for another image.
ShadedSprite ShadedSpriteCache[kShadedSpriteCacheSize];

namespace {

// Room past the image that every shade buffer carries.
constexpr u32 kShadeSlack = 128;

// The cached shade of the key, made (in the oldest entry) when missing.
const u8* findShade(const u8* image, bool mirrored, u16 w, u16 h)
{
    ShadedSprite* hit = nullptr;
    for (ShadedSprite& e : ShadedSpriteCache) {
        if (e.shade && e.image == image && e.mirrored == mirrored && e.height == h && e.width == w) {
            e.age = 0;
            hit = &e;
            break;
        }
        // A hit ends the loop, so only the entries before it grow older; a miss ages them all.
        ++e.age;
    }
    if (hit)
        return hit->shade;

    const u32 size = u32{w} * h + kShadeSlack;
    u8* work = static_cast<u8*>(memPoolReserve(0, size));
    // The expanders leave gaps unwritten, so they must read as 0 before the blur.
    std::memset(work, 0, size);
    if (mirrored)
        RleExpandSpriteMirrored(image, work);
    else
        RleExpandSprite(image, work);

    // Emptied entries carry the age 65536 and so normally go first; among equal ages the earliest
    // entry is taken.
    ShadedSprite* victim = ShadedSpriteCache;
    for (ShadedSprite& e : ShadedSpriteCache)
        if (e.age > victim->age)
            victim = &e;
    if (victim->shade)
        memFree(victim->shade);
    *victim = {image, static_cast<u8>(mirrored), h, w, 0, static_cast<u8*>(memMalloc(size))};
    BlurImage8(work, w, h, victim->shade);
    return victim->shade;
}

// Clips to the screen, then combines each non-zero shade byte with the pixel below it; 0 is
// transparent. With x = -5 and w = 20 the columns start at 5; with x = 630 on a 640 screen they
// end before 10.
template <class Pixel, class Op>
void drawShade(const u8* shade, i32 x, i32 y, i32 w, i32 h, Op op)
{
    const i32 left = std::max(0, -x), right = std::min<i32>(w, static_cast<i32>(vidGameWidth) - x);
    const i32 top = std::max(0, -y), bottom = std::min<i32>(h, static_cast<i32>(vidGameHeight) - y);
    for (i32 r = top; r < bottom; ++r) {
        const u8* s = shade + static_cast<i64>(r) * w;
        Pixel* d = reinterpret_cast<Pixel*>(vidPixels + static_cast<i64>(y + r) * vidPitch);
        for (i32 c = left; c < right; ++c)
            if (s[c])
                d[x + c] = op(s[c], d[x + c]);
    }
}

}  // namespace

void DrawShadedSprite(i32 x, i32 y, const AnimFrame* frame, i32 mirrored)
{
    if (!frame || !frame->image)
        return;
    const i32 w = frame->width, h = frame->height;
    // A mirrored sprite is placed by its right edge: x = 100 and a width of 20 give a left edge of
    // 81.
    if (mirrored)
        x -= w - 1;
    if (x + w < 0 || x >= static_cast<i32>(vidGameWidth) || y + h < 0 || y >= static_cast<i32>(vidGameHeight))
        return;
    if (w == 0 || h == 0)
        return;
    const u8* shade = findShade(frame->image, mirrored != 0, frame->width, frame->height);
    if (vidBitsPerPixel == 8) {
        drawShade<u8>(shade, x, y, w, h, [](u8 v, u8 d) { return BlendTable[ShadeIndexTable[v]][d]; });
    } else {
        // The sum is formed in 32 bits, so a carry out of the 16-bit pixel survives until the
        // shift halves it.
        const u32 mask = AverageMask;
        drawShade<u16>(shade, x, y, w, h,
                       [mask](u8 v, u16 d) { return static_cast<u16>((ShadeTable16[v] + (d & mask)) >> 1); });
    }
}

// Each output byte is a quarter of the summed luminance of the pixels three away on four sides;
// the pixel itself does not count. Neighbours outside the image add nothing, so the shade fades
// towards the edges. Pixels on both sides are read, so out must not be source.
void BlurImage8(const u8* source, i32 w, i32 h, u8* out)
{
    for (i32 y = 0; y < h; ++y) {
        for (i32 x = 0; x < w; ++x) {
            const u8* p = source + static_cast<i64>(y) * w + x;
            u32 sum = 0;
            if (y > 3)
                sum += LuminanceTable[p[-3 * w]];
            if (x > 3)
                sum += LuminanceTable[p[-3]];
            if (x < w - 3)
                sum += LuminanceTable[p[3]];
            if (y < h - 3)
                sum += LuminanceTable[p[3 * w]];
            out[static_cast<i64>(y) * w + x] = static_cast<u8>(sum >> 2);
        }
    }
}

void FreeShadedSprites()
{
    for (ShadedSprite& e : ShadedSpriteCache) {
        if (e.shade)
            memFree(e.shade);
        // The null shade prevents a second free, and the high age offers the entry for reuse
        // first.
        e = {nullptr, 0, 0, 0, 65536, nullptr};
    }
}
