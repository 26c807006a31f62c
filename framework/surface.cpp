/*
 * Keeps the state of a raster target and passes the pixel work to its table of operations. The
 * size and the table have to be set before Init, which resets the rectangles and colours. The
 * origin and the view size decide how much of the surface can be drawn on, and the clip is cut to
 * that view when it is set. Locking goes through the table too, and image copies need its result.
 */
#include "framework/surface.h"

#include "framework/image.h"

#include <algorithm>
#include <cstring>

namespace {

// Sums are made in 64 bits and saturated, since an origin plus an extent can pass the range of
// i32.
i32 clampToI32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

KGfxRect KGfxIntersect(const KGfxRect& a, const KGfxRect& b)
{
    KGfxRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return r.IsEmpty() ? KGfxRect{} : r;
}

bool KGfxSurface::Init()
{
    m_view = Bounds();
    m_originX = m_originY = 0;
    m_clip = m_view;
    m_rasterOp = KGFX_ROP_COPY;
    if (!m_hasOps)
        return false;
    m_ops.SetColor(this, 0xFFFFFF);
    m_ops.SetBackColor(this, 0);
    return true;
}

u32 KGfxSurface::GetPalette(KGfxPaletteEntry* entries) const
{
    // The caller's array has to hold m_paletteCount entries; a call with null gives the count
    // first.
    if (entries && m_palette)
        std::memcpy(entries, m_palette, m_paletteCount * sizeof(KGfxPaletteEntry));
    return m_paletteCount;
}

void KGfxSurface::SetPalette(u32 count, const KGfxPaletteEntry* entries, bool copy)
{
    m_ownedPalette.reset();
    m_palette = nullptr;
    m_paletteCount = entries ? count : 0;
    if (!entries)
        return;
    if (copy) {
        m_ownedPalette = std::make_unique<KGfxPaletteEntry[]>(count);
        std::memcpy(m_ownedPalette.get(), entries, count * sizeof(KGfxPaletteEntry));
        m_palette = m_ownedPalette.get();
    } else {
        // Just the pointer is kept, so the caller's array has to outlive its use here.
        m_palette = entries;
    }
}

void KGfxSurface::SetViewRect(i32 left, i32 top, i32 right, i32 bottom)
{
    // The size is cut, while left and top stay as given: with the origin at x = 600 on a surface
    // 640 wide, a view from 0 to 100 becomes 0 to 40.
    const KGfxRect placed{m_originX, m_originY, clampToI32(i64{m_originX} + right - left), clampToI32(i64{m_originY} + bottom - top)};
    const KGfxRect inside = KGfxIntersect(placed, Bounds());
    m_view = {left, top, clampToI32(i64{left} + inside.Width()), clampToI32(i64{top} + inside.Height())};
}

bool KGfxSurface::SetOrigin(i32 x, i32 y)
{
    if (x < 0 || y < 0 || static_cast<u32>(x) > m_width || static_cast<u32>(y) > m_height)
        return false;
    // The new size starts from the present view, so it can shrink but not grow: a view cut from
    // 100 to 40 at x = 600 stays 40 wide when the origin returns to 0.
    const KGfxRect placed{x, y, clampToI32(i64{x} + m_view.Width()), clampToI32(i64{y} + m_view.Height())};
    const KGfxRect inside = KGfxIntersect(placed, Bounds());
    m_view.right = clampToI32(i64{m_view.left} + inside.Width());
    m_view.bottom = clampToI32(i64{m_view.top} + inside.Height());
    m_originX = x;
    m_originY = y;
    return true;
}

void KGfxSurface::SetClipRect(i32 left, i32 top, i32 right, i32 bottom)
{
    m_clip = KGfxIntersect({left, top, right, bottom}, m_view);
}

void KGfxSurface::BlitImage(const KGfxImage& image, i32 dx, i32 dy, i32 w, i32 h, i32 sx, i32 sy, u32 flags, u32 key)
{
    if (!m_pixels || !m_hasOps || !image.m_pixels || !(image.m_header.flags & KGFX_IMAGE_PLAIN) ||
        image.m_bytesPerPixel != BytesPerPixel())
        return;
    // Cut the part to the image's rows and the surface; callers have
    // clipped already, so this changes nothing for them.
    i64 x0 = std::max<i64>({0, sx, i64{sx} - dx});
    // The third term skips what falls above the surface: with sy = 0 and dy = -3, y0 is 3 and the
    // copy starts on surface row -3 + 3 = 0.
    i64 y0 = std::max<i64>({0, sy, i64{sy} - dy});
    i64 x1 = std::min<i64>({i64{sx} + w, image.m_header.width, i64{sx} + (i64{m_width} - dx)});
    i64 y1 = std::min<i64>({i64{sy} + h, image.m_header.height, i64{sy} + (i64{m_height} - dy)});
    if (x1 <= x0 || y1 <= y0)
        return;
    const u8* src = image.m_pixels + y0 * image.m_header.pitch + x0 * image.m_bytesPerPixel;
    u8* dst = PixelAt(static_cast<i32>(dx + (x0 - sx)), static_cast<i32>(dy + (y0 - sy)));
    const i32 cw = static_cast<i32>(x1 - x0), ch = static_cast<i32>(y1 - y0);
    const i32 srcPitch = static_cast<i32>(image.m_header.pitch), dstPitch = static_cast<i32>(m_pitch);
    if (flags & 1)
        m_ops.BlitKeyed(dst, dstPitch, src, srcPitch, cw, ch, key);
    else
        m_ops.Blit(dst, dstPitch, src, srcPitch, cw, ch);
}

void KGfxSurface::SetColor(u32 colour)
{
    if (m_hasOps)
        m_ops.SetColor(this, colour);
}

void KGfxSurface::SetBackColor(u32 colour)
{
    if (m_hasOps)
        m_ops.SetBackColor(this, colour);
}

u32 KGfxSurface::GetPixel(i32 x, i32 y) { return m_hasOps ? m_ops.GetPixel(this, x, y) : 0; }

void KGfxSurface::PutPixel(i32 x, i32 y)
{
    if (m_hasOps)
        m_ops.PutPixel(this, x, y);
}

void KGfxSurface::FillRect(i32 x0, i32 y0, i32 x1, i32 y1)
{
    if (m_hasOps)
        m_ops.FillRect(this, x0, y0, x1, y1);
}

bool KGfxSurface::Lock() { return m_hasOps && m_ops.Lock(this); }

bool KGfxSurface::Unlock() { return m_hasOps && m_ops.Unlock(this); }
