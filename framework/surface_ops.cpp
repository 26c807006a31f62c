// The per-depth operation tables of the surfaces. Pixels are read and
// written with memcpy, since rows of images parsed in place may lie at any
// address; the compiler turns these into plain loads and stores.
#include "framework/surface.h"

#include <cstring>
#include <vector>

namespace {

template <int Bytes>
u32 load(const u8* p)
{
    if constexpr (Bytes == 1) {
        return *p;
    } else if constexpr (Bytes == 2) {
        u16 v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (Bytes == 3) {
        return p[0] | (u32{p[1]} << 8) | (u32{p[2]} << 16);
    } else {
        u32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

// 24-bit pixels keep colour bits 0-7 in their first byte, 8-15 in the second
// and 16-23 in the third, in every operation: the little-endian order of the
// other depths, and the one in which images convert to 24 bits.
template <int Bytes>
void store(u8* p, u32 v)
{
    if constexpr (Bytes == 1) {
        *p = static_cast<u8>(v);
    } else if constexpr (Bytes == 2) {
        const u16 w = static_cast<u16>(v);
        std::memcpy(p, &w, 2);
    } else if constexpr (Bytes == 3) {
        p[0] = static_cast<u8>(v);
        p[1] = static_cast<u8>(v >> 8);
        p[2] = static_cast<u8>(v >> 16);
    } else {
        std::memcpy(p, &v, 4);
    }
}

template <int Bytes>
constexpr u32 pixelMask()
{
    return Bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * Bytes)) - 1;
}

template <int Bytes>
u32 patternOf(u32 c)
{
    if constexpr (Bytes == 1)
        return (c << 24) | (c << 16) | (c << 8) | c;
    else if constexpr (Bytes == 2)
        return (c << 16) | c;
    else
        return c;
}

template <int Bytes>
void setColor(KGfxSurface* s, u32 c)
{
    s->m_color = c;
    s->m_fillPattern = patternOf<Bytes>(c);
}

template <int Bytes>
void setBackColor(KGfxSurface* s, u32 c)
{
    s->m_backColor = c;
    s->m_backPattern = patternOf<Bytes>(c);
}

bool inside(const KGfxSurface* s, i32 x, i32 y)
{
    return s->m_pixels && x >= 0 && y >= 0 && static_cast<u32>(x) < s->m_width && static_cast<u32>(y) < s->m_height;
}

template <int Bytes>
u32 getPixel(KGfxSurface* s, i32 x, i32 y)
{
    return inside(s, x, y) ? load<Bytes>(s->PixelAt(x, y)) : 0;
}

template <int Bytes>
void putPixel(KGfxSurface* s, i32 x, i32 y)
{
    if (!inside(s, x, y))
        return;
    u8* p = s->PixelAt(x, y);
    const u32 old = load<Bytes>(p), c = s->m_color & pixelMask<Bytes>();
    switch (s->m_rasterOp) {
    case KGFX_ROP_COPY:
        store<Bytes>(p, c);
        break;
    case KGFX_ROP_XOR:
        store<Bytes>(p, old ^ c);
        break;
    case KGFX_ROP_OR:
        store<Bytes>(p, old | c);
        break;
    case KGFX_ROP_AND:
        store<Bytes>(p, old & c);
        break;
    default:
        break;
    }
}

template <int Bytes>
void fillSpan(u8* dst, i32 n, u32 colour)
{
    if constexpr (Bytes == 1) {
        if (n > 0)
            std::memset(dst, static_cast<int>(colour & 0xFF), static_cast<size_t>(n));
    } else {
        for (i32 i = 0; i < n; ++i)
            store<Bytes>(dst + i * Bytes, colour);
    }
}

template <int Bytes>
void fillRect(KGfxSurface* s, i32 x0, i32 y0, i32 x1, i32 y1)
{
    if (!s->m_pixels)
        return;
    // Cut to the surface: a request beyond it is a caller's fault, never a
    // write outside the buffer.
    if (x0 < 0)
        x0 = 0;
    if (y0 < 0)
        y0 = 0;
    if (x1 > static_cast<i32>(s->m_width))
        x1 = static_cast<i32>(s->m_width);
    if (y1 > static_cast<i32>(s->m_height))
        y1 = static_cast<i32>(s->m_height);
    if (x0 >= x1 || y0 >= y1)
        return;
    const u32 colour = s->m_fillPattern & pixelMask<Bytes>();
    const i32 n = x1 - x0;
    u8* row = s->PixelAt(x0, y0);
    for (i32 y = y0; y < y1; ++y, row += s->m_pitch)
        fillSpan<Bytes>(row, n, colour);
}

template <int Bytes>
void copySpan(u8* dst, const u8* src, i32 n)
{
    if (n > 0)
        std::memmove(dst, src, static_cast<size_t>(n) * Bytes);
}

template <int Bytes>
void blit(u8* dst, i32 dstPitch, const u8* src, i32 srcPitch, i32 w, i32 h)
{
    if (w <= 0)
        return;
    for (i32 y = 0; y < h; ++y, dst += dstPitch, src += srcPitch)
        std::memmove(dst, src, static_cast<size_t>(w) * Bytes);
}

// Every destination pixel is read and written again, the old value where
// the source holds the key: a loop without branches, which vectorises.
template <int Bytes>
void blitKeyed(u8* dst, i32 dstPitch, const u8* src, i32 srcPitch, i32 w, i32 h, u32 key)
{
    key &= pixelMask<Bytes>();
    for (i32 y = 0; y < h; ++y, dst += dstPitch, src += srcPitch)
        for (i32 x = 0; x < w; ++x) {
            const u32 v = load<Bytes>(src + x * Bytes), old = load<Bytes>(dst + x * Bytes);
            store<Bytes>(dst + x * Bytes, v == key ? old : v);
        }
}

template <int Bytes>
void fillColumn(u8* dst, i32 pitch, i32 n, u32 colour)
{
    for (i32 i = 0; i < n; ++i, dst += pitch)
        store<Bytes>(dst, colour);
}

// Nearest-pixel scaling in 16.16 steps of (source size x 65535) / destination
// size, which keeps the last sample inside the source.
template <int Bytes>
void stretchBlit(u8* dst, i32 dstW, i32 dstH, i32 dstPitch, const u8* src, i32 srcW, i32 srcH, i32 srcPitch)
{
    if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0)
        return;
    const i64 stepX = i64{srcW} * 65535 / dstW, stepY = i64{srcH} * 65535 / dstH;
    // Every row samples the same columns.
    std::vector<u32> columns(static_cast<size_t>(dstW));
    i64 columnAccumulator = 0;
    for (i32 x = 0; x < dstW; ++x, columnAccumulator += stepX)
        columns[static_cast<size_t>(x)] = static_cast<u32>((columnAccumulator >> 16) * Bytes);
    const u8* srcRow = src;
    i64 rowAccumulator = 0;
    for (i32 y = 0; y < dstH; ++y) {
        u8* out = dst + static_cast<i64>(y) * dstPitch;
        for (i32 x = 0; x < dstW; ++x)
            store<Bytes>(out + x * Bytes, load<Bytes>(srcRow + columns[static_cast<size_t>(x)]));
        rowAccumulator += stepY;
        srcRow = src + (rowAccumulator >> 16) * srcPitch;
    }
}

bool lockSurface(KGfxSurface* s)
{
    ++s->m_lockCount;
    s->m_pixels = s->m_buffer;
    return true;
}

bool unlockSurface(KGfxSurface* s)
{
    if (s->m_lockCount == 0)
        return false;
    if (--s->m_lockCount == 0)
        s->m_pixels = nullptr;
    return true;
}

template <int Bytes>
constexpr KGfxSurfaceOps opsOf()
{
    return {setColor<Bytes>,    setBackColor<Bytes>, getPixel<Bytes>,   putPixel<Bytes>, fillRect<Bytes>,
            blit<Bytes>,        blitKeyed<Bytes>,    fillSpan<Bytes>,   fillColumn<Bytes>, copySpan<Bytes>,
            stretchBlit<Bytes>, lockSurface,         unlockSurface};
}

constexpr KGfxSurfaceOps kOps8 = opsOf<1>(), kOps16 = opsOf<2>(), kOps24 = opsOf<3>(), kOps32 = opsOf<4>();

}  // namespace

const KGfxSurfaceOps* KGfxSurfaceOpsFor(u32 bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 8:
        return &kOps8;
    case 16:
        return &kOps16;
    case 24:
        return &kOps24;
    case 32:
        return &kOps32;
    default:
        return nullptr;
    }
}
