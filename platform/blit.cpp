// Blits between memory surfaces: a plain copy, a copy that leaves out the
// source's colour key, and a copy blended over the destination. Every blit
// is clipped to both surfaces.
#include "platform/video.h"

#include "platform/memory.h"
#include "platform/video_internal.h"

#include <algorithm>
#include <cstring>

// Provides the copy routines and the table through which they are chosen by method number. Each
// routine has clipBlit turn the request into start addresses, pitches and a size, then works
// through the area in rows. The Hw routines first check for a locked surface and record an error
// instead of drawing, while vidBlitSoft does not look at locks. The table is shared state: its
// slots are null until vidInitBlitters or vidInstallSoftBlitters fills them, and the second leaves
// only the plain copy.
VidBlitFn vidBlitMethods[4];
bool (*vidWindowPresent)() = nullptr;

namespace {

// The weight of the destination in a method 3 blit: its alpha constant 20
// of 255.
constexpr u32 kDestinationAlpha = 20;

// Both pointers already address the first pixel inside the clipped area. rowBytes is what gets
// copied in a row, while the pitches are the steps from one row to the next.
struct BlitArea {
    u8* target;
    const u8* source;
    u32 targetPitch, sourcePitch;
    u32 rowBytes, rows;
    u32 bytesPerPixel;
};

bool hasPixels(const VidSurface* surface)
{
    // A store equal to &vidWindowTag is a marker rather than pixel memory, so it is refused before
    // any address is computed from it.
    return surface && surface->kind != 0 && surface->store && surface->store != &vidWindowTag;
}

// The area of a blit after clipping. A destination rectangle gives the
// size; without one the source rectangle does; without either, the
// destination's width and the source's height. Each origin comes from its
// own rectangle.
bool clipBlit(const VidBlit& blit, BlitArea& area)
{
    VidSurface* dst = blit.destination;
    VidSurface* src = blit.source;
    if (!hasPixels(dst) || !hasPixels(src) || dst->bpp != src->bpp || dst->bpp < 8)
        return false;
    // The arithmetic is 64-bit so that negating or subtracting extreme rectangle coordinates
    // cannot overflow.
    i64 dx = 0, dy = 0, sx = 0, sy = 0, w, h;
    if (blit.destinationRect) {
        dx = blit.destinationRect->left;
        dy = blit.destinationRect->top;
        // There is no scaling: when both rectangles are given, the size of the source rectangle is
        // ignored and only its origin counts.
        w = blit.destinationRect->width();
        h = blit.destinationRect->height();
    } else if (blit.sourceRect) {
        w = blit.sourceRect->width();
        h = blit.sourceRect->height();
    } else {
        w = dst->width;
        h = src->height;
    }
    if (blit.sourceRect) {
        sx = blit.sourceRect->left;
        sy = blit.sourceRect->top;
    }
    // Cut what lies left of or above either surface, then what lies beyond.
    i64 cutX = std::max<i64>({0, -dx, -sx});
    i64 cutY = std::max<i64>({0, -dy, -sy});
    // Both origins move by the same cut, which keeps each source pixel paired with its target
    // pixel. With dx = -10, sx = 0 and w = 50 the cut is 10, giving dx = 0, sx = 10 and w = 40.
    dx += cutX, sx += cutX, w -= cutX;
    dy += cutY, sy += cutY, h -= cutY;
    w = std::min<i64>({w, i64(dst->width) - dx, i64(src->width) - sx});
    h = std::min<i64>({h, i64(dst->height) - dy, i64(src->height) - sy});
    // A blit that lies wholly outside counts as success. Only rows is set in that case; the other
    // fields hold nothing usable.
    if (w <= 0 || h <= 0) {
        area.rows = 0;
        return true;
    }
    u32 bpp = dst->bpp / 8u;
    area.bytesPerPixel = bpp;
    area.targetPitch = dst->storePitch;
    area.sourcePitch = src->storePitch;
    area.target = dst->store + static_cast<size_t>(dy) * dst->storePitch + static_cast<size_t>(dx) * bpp;
    area.source = src->store + static_cast<size_t>(sy) * src->storePitch + static_cast<size_t>(sx) * bpp;
    area.rowBytes = static_cast<u32>(w) * bpp;
    area.rows = static_cast<u32>(h);
    return true;
}

// The hardware refuses a blit from or into a surface that is locked.
bool eitherLocked(const VidBlit& blit)
{
    // A non-null pixels pointer marks a surface as locked. Both surfaces are dereferenced here, so
    // callers test them for null first.
    return blit.destination->pixels || blit.source->pixels;
}

u32 readPixel(const u8* p, u32 bytes)
{
    u32 value = 0;
    // Copying bytes works for 1 to 4 byte pixels at any alignment, and the bytes not read stay
    // zero, so the value can be compared with a masked key.
    std::memcpy(&value, p, bytes);
    return value;
}

void writePixel(u8* p, u32 value, u32 bytes)
{
    std::memcpy(p, &value, bytes);
}

u32 blendChannel(u32 src, u32 dst, u32 mask)
{
    // The channel is blended in place, without shifting it down. A mask in the top byte times 235
    // would overflow 32 bits, hence u64. With mask 0xFF, source 255 and destination 0 the result
    // is 255 * 235 / 255 = 235. The final mask drops fractions that fall into the bits of a lower
    // channel.
    u64 s = src & mask, d = dst & mask;
    return static_cast<u32>((s * (255 - kDestinationAlpha) + d * kDestinationAlpha) / 255) & mask;
}

}  // namespace

bool vidBlitSoft(VidBlit* blit)
{
    BlitArea area;
    if (!blit || !clipBlit(*blit, area))
        return false;
    // This test must come before any other field of the area is read.
    if (area.rows == 0)
        return true;
    // When a row fills the whole pitch of both surfaces there are no gaps between rows, so the
    // area is one continuous block and a single copy does it.
    if (area.rowBytes == area.targetPitch && area.rowBytes == area.sourcePitch) {
        memBlockCopy(area.target, area.source, static_cast<size_t>(area.rowBytes) * area.rows);
        return true;
    }
    for (u32 y = 0; y < area.rows; ++y)
        std::memmove(area.target + static_cast<size_t>(y) * area.targetPitch,
                     area.source + static_cast<size_t>(y) * area.sourcePitch, area.rowBytes);
    return true;
}

bool vidBlitHw(VidBlit* blit)
{
    if (!blit || !blit->destination || !blit->source)
        return false;
    if (eitherLocked(*blit))
        return vidRecordError(VIDERR_SURFACE_BUSY);
    return vidBlitSoft(blit);
}

bool vidBlitHwKeyed(VidBlit* blit)
{
    if (!blit || !blit->destination || !blit->source)
        return false;
    if (eitherLocked(*blit))
        return vidRecordError(VIDERR_SURFACE_BUSY);
    if (!blit->source->hasColorKey)
        return vidRecordError(VIDERR_NO_COLOR_KEY);
    BlitArea area;
    if (!clipBlit(*blit, area))
        return false;
    u32 bytes = area.bytesPerPixel;
    // The key is cut to the pixel's size, or stray high bits would keep it from ever matching;
    // 2-byte pixels use 0xFFFF. Four bytes are a separate case because shifting a 32-bit value by
    // 32 is undefined.
    u32 key = blit->source->colorKey & (bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1);
    for (u32 y = 0; y < area.rows; ++y) {
        const u8* s = area.source + static_cast<size_t>(y) * area.sourcePitch;
        u8* d = area.target + static_cast<size_t>(y) * area.targetPitch;
        for (u32 x = 0; x < area.rowBytes; x += bytes) {
            u32 value = readPixel(s + x, bytes);
            if (value != key)
                writePixel(d + x, value, bytes);
        }
    }
    return true;
}

bool vidBlitHwAlpha(VidBlit* blit)
{
    if (!blit || !blit->destination || !blit->source)
        return false;
    if (eitherLocked(*blit))
        return vidRecordError(VIDERR_SURFACE_BUSY);
    BlitArea area;
    if (!clipBlit(*blit, area))
        return false;
    // Palette indices do not blend: 8-bit surfaces are copied.
    if (area.bytesPerPixel == 1)
        return vidBlitSoft(blit);
    const VidSurface* dst = blit->destination;
    // The destination's own masks count only if matchMasks is set; otherwise those of the current
    // mode replace them. Bits outside the three masks are written as zero.
    u32 masks[3] = {dst->redMask, dst->greenMask, dst->blueMask};
    if (!dst->matchMasks) {
        masks[0] = vidCurrentMode.redMask;
        masks[1] = vidCurrentMode.greenMask;
        masks[2] = vidCurrentMode.blueMask;
    }
    u32 bytes = area.bytesPerPixel;
    for (u32 y = 0; y < area.rows; ++y) {
        const u8* s = area.source + static_cast<size_t>(y) * area.sourcePitch;
        u8* d = area.target + static_cast<size_t>(y) * area.targetPitch;
        for (u32 x = 0; x < area.rowBytes; x += bytes) {
            u32 source = readPixel(s + x, bytes), target = readPixel(d + x, bytes);
            writePixel(d + x,
                       blendChannel(source, target, masks[0]) | blendChannel(source, target, masks[1]) |
                           blendChannel(source, target, masks[2]),
                       bytes);
        }
    }
    return true;
}

void vidInitBlitters()
{
    vidBlitMethods[0] = nullptr;
    vidBlitMethods[1] = vidBlitHw;
    vidBlitMethods[2] = vidBlitHwKeyed;
    vidBlitMethods[3] = vidBlitHwAlpha;
}

void vidInstallSoftBlitters()
{
    // Slots 2 and 3 become null, so keyed and blended blits are not available through the table
    // after this call.
    vidBlitMethods[0] = nullptr;
    vidBlitMethods[1] = vidBlitSoft;
    vidBlitMethods[2] = nullptr;
    vidBlitMethods[3] = nullptr;
}
