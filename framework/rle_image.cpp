/*
 * Draws and converts images stored as rows of run-length codes. Images of other kinds go to the
 * base class. Drawing works out the visible part, then takes the fast whole-image blit or the
 * clipped one; both walk the codes from the first row and copy literal pixels unconverted, so
 * image and surface must have the same pixel size. The loops stop only at end codes, so the rows
 * must have been checked before they get here.
 */
#include "framework/rle_image.h"

#include "engine/little_endian.h"
#include "framework/image_convert.h"
#include "framework/image_record.h"
#include "framework/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

// Lets the resource manager create these images through their runtime class.
IMPLEMENT_DYNCREATE(KGfxRLEImage, KGfxImage)

void KGfxRleBlit(const u8* codes, u8* dst, u32 rows, u32 width, i32 pitch, u32 bytesPerPixel)
{
    for (u32 row = 0; row < rows; ++row, dst += pitch) {
        // A row may cover more pixels than the image is wide: what lies
        // beyond the width is not drawn.
        u8* out = dst;
        // Counts the pixels still free in the row. With 4 left, a literal run of 6 draws 4 but
        // steps over all 6 in the codes, which keeps the reader at the next code.
        size_t left = width;
        for (u8 c; (c = *codes++) != KGFX_RLE_END;) {
            const size_t n = c < 0x80 ? c : c - 0x80u, drawn = std::min(n, left);
            if (c < 0x80) {
                std::memcpy(out, codes, drawn * bytesPerPixel);
                codes += n * bytesPerPixel;
            }
            // A transparent run only moves the output on: 0x83 leaves three pixels as they were.
            out += drawn * bytesPerPixel;
            left -= drawn;
        }
    }
}

namespace {

const u8* skipRow(const u8* codes, u32 bytesPerPixel)
{
    // Literal runs must be stepped over whole, since a pixel byte may equal the end code.
    for (u8 c; (c = *codes++) != KGFX_RLE_END;)
        if (c < 0x80)
            codes += size_t{c} * bytesPerPixel;
    return codes;
}

}  // namespace

void KGfxRleBlitClipped(const u8* codes, u8* dst, i32 sx, i32 sy, i32 w, i32 h, i32 pitch, u32 bytesPerPixel)
{
    // Rows differ in length and have no index, so the first visible row is reached by walking all
    // those above it.
    for (i32 i = 0; i < sy; ++i)
        codes = skipRow(codes, bytesPerPixel);
    const i64 bpp = bytesPerPixel;
    for (i32 row = 0; row < h; ++row, dst += pitch) {
        // Columns are counted from the row's first stored pixel; the part
        // covers [sx, sx + w).
        i64 x = 0;
        const i64 end = i64{sx} + w;
        for (u8 c; (c = *codes++) != KGFX_RLE_END;) {
            const i64 n = c < 0x80 ? c : c - 0x80;
            // Cuts the run to the visible columns. With sx 2 and w 3, a literal run of 4 at column
            // 1 gives from 2 and to 5: three pixels are copied, starting at the run's second. A
            // run wholly outside gives to <= from and copies nothing.
            const i64 from = x < sx ? sx : x, to = x + n > end ? end : x + n;
            if (c < 0x80) {
                if (to > from)
                    std::memcpy(dst + (from - sx) * bpp, codes + (from - x) * bpp, static_cast<size_t>((to - from) * bpp));
                // The full run is skipped even where it was cut, and the walk goes on past the
                // right edge to the end code, because the next row starts behind it.
                codes += n * bpp;
            }
            x += n;
        }
    }
}

void KGfxRleConvert565To555(u8* codes, u32 rows)
{
    for (u32 row = 0; row < rows; ++row)
        for (u8 c; (c = *codes++) != KGFX_RLE_END;) {
            if (c >= 0x80)
                continue;
            for (u32 i = 0; i < c; ++i, codes += 2) {
                const u16 p = loadU16(codes);
                // Blue stays in place, while red and green move down one bit and green loses its
                // lowest. Pure green 0x07E0 becomes 0x03E0, and the top bit ends up clear.
                storeU16(codes, static_cast<u16>((p & 0x1F) | ((p >> 1) & 0x7FE0)));
            }
        }
}

bool KGfxRLEImage::ConvertFormat(u32 formatId, u32 pitch, const KGfxPaletteEntry* palette, u32 paletteCount)
{
    if (!IsRunLength())
        return KGfxImage::ConvertFormat(formatId, pitch, palette, paletteCount);
    const KGfxPixelFormat* target = KGfxGetPixelFormat(formatId);
    if (!target || !m_format || !m_pixels)
        return false;
    if (formatId == m_header.format)
        return true;
    if (target->bitsPerPixel == 8 && !palette)
        return false;
    // This pair needs only bit shifts, so it skips the general converter and works in place.
    if (m_header.format == KGFX_FORMAT_565 && formatId == KGFX_FORMAT_1555) {
        KGfxRleConvert565To555(m_pixels, m_header.height);
    } else {
        KGfxPixelConverter converter;
        if (!converter.Init(*m_format, m_palette, m_header.paletteCount, *target, palette, paletteCount))
            return false;
        const u32 from = converter.SourceBytes(), to = converter.TargetBytes();
        // Same depth: in place. Otherwise count code bytes and literal
        // pixels for the new buffer first.
        u8* out = m_pixels;
        u64 size = m_header.dataSize;
        if (from != to) {
            // Codes take one byte at either depth; only literal pixels change size. A row of three
            // literal pixels and its end code takes 2 + 3 x 2 = 8 bytes at 16 bits and 2 + 3 x 4 =
            // 14 at 32.
            u64 codesCount = 0, literals = 0;
            const u8* p = m_pixels;
            for (u32 row = 0; row < m_header.height; ++row)
                for (u8 c;;) {
                    c = *p++;
                    ++codesCount;
                    if (c == KGFX_RLE_END)
                        break;
                    if (c < 0x80)
                        literals += c, p += size_t{c} * from;
                }
            size = literals * to + codesCount;
            // The header stores the size in 32 bits. Failing here or at the allocation leaves the
            // image as it was, since no field has changed yet.
            if (size > UINT32_MAX)
                return false;
            out = new (std::nothrow) u8[size ? size : 1];
            if (!out)
                return false;
        }
        const u8* in = m_pixels;
        u8* write = out;
        for (u32 row = 0; row < m_header.height; ++row)
            for (u8 c;;) {
                c = *in++;
                *write++ = c;
                if (c == KGFX_RLE_END)
                    break;
                // Every code is copied unchanged and only literal pixels are converted, so the
                // runs and transparency stay the same.
                if (c < 0x80) {
                    converter.Convert(in, write, c);
                    in += size_t{c} * from;
                    write += size_t{c} * to;
                }
            }
        // The new buffer replaces the old one only now, as the loop above reads the old pixels to
        // the end.
        if (out != m_pixels) {
            AdoptPixels(out, true);
            m_header.dataSize = static_cast<u32>(size);
        }
    }
    m_header.format = static_cast<u8>(formatId);
    m_format = target;
    m_bytesPerPixel = target->bitsPerPixel / 8;
    // The converter was given this palette as its source, so it is freed only after the
    // conversion.
    if (target->bitsPerPixel > 8)
        FreePalette(), m_header.paletteCount = 0;
    return true;
}

void KGfxRLEImage::Draw(KGfxSurface& surface, i32 x, i32 y, i32 w, i32 h, i32 sx, i32 sy, u32 flags, u32 key)
{
    if (!IsRunLength()) {
        KGfxImage::Draw(surface, x, y, w, h, sx, sy, flags, key);
        return;
    }
    KGfxClippedDraw d;
    // Flags and key play no part for run-length images, whose transparency lies in the codes.
    if (!m_pixels || !surface.m_pixels || m_bytesPerPixel == 0 || m_bytesPerPixel != surface.BytesPerPixel() ||
        !ClipToSurface(surface, x, y, w, h, sx, sy, d))
        return;
    // The clip rectangle lies inside the view, but the view's origin may
    // not keep it inside the surface: cut to the surface as well.
    const KGfxRect bounds = surface.Bounds();
    // Width and source column must change before d.x, from which both are computed. At x -3 with a
    // left bound of 0, a width of 10 becomes 7 and the source column moves on by 3.
    if (d.x < bounds.left)
        d.w -= bounds.left - d.x, d.sx += bounds.left - d.x, d.x = bounds.left, d.partial = true;
    if (d.y < bounds.top)
        d.h -= bounds.top - d.y, d.sy += bounds.top - d.y, d.y = bounds.top, d.partial = true;
    if (d.x + d.w > bounds.right)
        d.w = bounds.right - d.x, d.partial = true;
    if (d.y + d.h > bounds.bottom)
        d.h = bounds.bottom - d.y, d.partial = true;
    if (d.w < 1 || d.h < 1)
        return;
    u8* dst = surface.PixelAt(d.x, d.y);
    // The fast blit ignores the clipped rectangle and draws the full header size, so every cut
    // above has to set partial.
    if (d.partial)
        KGfxRleBlitClipped(m_pixels, dst, d.sx, d.sy, d.w, d.h, static_cast<i32>(surface.m_pitch), m_bytesPerPixel);
    else
        KGfxRleBlit(m_pixels, dst, m_header.height, m_header.width, static_cast<i32>(surface.m_pitch), m_bytesPerPixel);
}

void KGfxRLEImage::DrawWhole(KGfxSurface& surface, i32 x, i32 y, u32 flags, u32 key)
{
    if (!IsRunLength()) {
        KGfxImage::DrawWhole(surface, x, y, flags, key);
        return;
    }
    if (!m_pixels || !surface.m_pixels || m_bytesPerPixel != surface.BytesPerPixel())
        return;
    // Moves the position by the image's own offset and from view to surface coordinates, in 64
    // bits so that extreme positions cannot overflow.
    const i64 dx = i64{x} + m_header.offsetX - surface.m_view.left + surface.m_originX;
    const i64 dy = i64{y} + m_header.offsetY - surface.m_view.top + surface.m_originY;
    // Unclipped when the image lies inside the surface; otherwise only the
    // part inside it is drawn.
    if (dx >= 0 && dy >= 0 && dx + m_header.width <= surface.m_width && dy + m_header.height <= surface.m_height) {
        KGfxRleBlit(m_pixels, surface.PixelAt(static_cast<i32>(dx), static_cast<i32>(dy)), m_header.height, m_header.width,
                    static_cast<i32>(surface.m_pitch), m_bytesPerPixel);
        return;
    }
    // Intersects the image with the surface. A 20-pixel-wide image at dx -5 on a surface 100 wide
    // gives x0 0 and x1 15, so 15 columns are drawn from source column 5.
    const i64 x0 = std::max<i64>(dx, 0), y0 = std::max<i64>(dy, 0);
    const i64 x1 = std::min<i64>(dx + m_header.width, surface.m_width), y1 = std::min<i64>(dy + m_header.height, surface.m_height);
    if (x1 <= x0 || y1 <= y0)
        return;
    KGfxRleBlitClipped(m_pixels, surface.PixelAt(static_cast<i32>(x0), static_cast<i32>(y0)), static_cast<i32>(x0 - dx),
                       static_cast<i32>(y0 - dy), static_cast<i32>(x1 - x0), static_cast<i32>(y1 - y0),
                       static_cast<i32>(surface.m_pitch), m_bytesPerPixel);
}
