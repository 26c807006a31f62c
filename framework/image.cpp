/*
 * Holds a bitmap as a header, a pixel pointer and a palette pointer, each pointer with its own
 * flag saying whether the image must delete the memory. Pixels arrive from a parsed record, from a
 * caller or from a locked surface, and may then be converted to another format. Functions that can
 * fail do their checks and allocations before they release the old memory, so a failed call leaves
 * the image as it was. Drawing works out a position in surface pixels and hands the copying to the
 * surface.
 */
#include "framework/image.h"

#include "engine/little_endian.h"
#include "framework/file.h"
#include "framework/image_convert.h"
#include "framework/image_record.h"
#include "framework/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

IMPLEMENT_DYNCREATE(KGfxImage, CObject)

bool KGfxAlignedPitch(u32 width, u32 bitsPerPixel, u32& pitch)
{
    // Rounds up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) >> 5 is 4
    // words, so the pitch is 16 bytes. The product is taken in 64 bits so that a large width
    // cannot wrap, and pitch stays untouched on failure.
    const u64 words = (u64{width} * bitsPerPixel + 31) >> 5;
    if (words >= 65536)
        return false;
    pitch = static_cast<u32>(words * 4);
    return true;
}

KGfxImage::~KGfxImage()
{
    FreePixels();
    FreePalette();
}

void KGfxImage::FreePixels()
{
    if (m_ownsPixels)
        delete[] m_pixels;
    // Clearing both pointer and flag makes a second call harmless and lets a borrowed pointer be
    // stored next without being deleted later.
    m_pixels = nullptr;
    m_ownsPixels = false;
}

void KGfxImage::FreePalette()
{
    if (m_ownsPalette)
        delete[] m_palette;
    m_palette = nullptr;
    m_ownsPalette = false;
}

void KGfxImage::AdoptPixels(u8* pixels, bool owned)
{
    // Being handed the current buffer means the pixels were changed in place; freeing first would
    // delete the very memory to be kept. The ownership flag then stays as it is too.
    if (pixels == m_pixels)
        return;
    FreePixels();
    m_pixels = pixels;
    m_ownsPixels = owned;
}

void KGfxImage::SetPalette(u32 count, const KGfxPaletteEntry* entries, bool copy)
{
    FreePalette();
    // Without entries the count is forced to 0, so the header does not claim a palette that
    // WriteRecord would miss.
    if (!entries)
        count = 0;
    if (copy && count) {
        auto* own = new KGfxPaletteEntry[count];
        std::memcpy(own, entries, count * sizeof(KGfxPaletteEntry));
        m_palette = own;
        m_ownsPalette = true;
    } else {
        // Borrowed entries stay the caller's and must outlive their use here, since m_ownsPalette
        // remains false.
        m_palette = count ? entries : nullptr;
    }
    m_header.paletteCount = count;
}

int KGfxImage::ReadRecord(u8* record, u64 length, bool headerOnly, bool withPalette)
{
    KGfxImageRecord parsed;
    const int result = KGfxParseImageRecord(record, length, headerOnly, withPalette, parsed);
    if (result != KGFX_IMAGE_OK)
        return result;
    // Reached after a successful parse, so a damaged record does not cost the image its present
    // contents. The pointers set below lead into the record, and the ownership flags cleared here
    // keep them from being deleted.
    FreePixels();
    FreePalette();
    m_header = parsed.header;
    m_format = KGfxGetPixelFormat(m_header.format);
    m_bytesPerPixel = m_format->bitsPerPixel / 8;
    if (headerOnly)
        return KGFX_IMAGE_OK;
    m_pixels = parsed.pixels;
    if (parsed.palette)
        m_palette = parsed.palette;
    else
        m_header.paletteCount = 0;
    // The parser treats a record with both flags as plain, so the same precedence applies here.
    // The rewrite has no bounds of its own and relies on the parser having walked these rows
    // already.
    if (parsed.version == KIMG_VERSION_1 && (m_header.flags & KGFX_IMAGE_RLE) && !(m_header.flags & KGFX_IMAGE_PLAIN))
        KGfxRewriteV1Rows(m_pixels, m_header.height, m_bytesPerPixel);
    return KGFX_IMAGE_OK;
}

bool KGfxImage::WriteRecord(CFile& file) const
{
    // Refuses before the first byte is written. An image read with headerOnly fails here when its
    // header still names pixel data it does not hold.
    if ((m_header.dataSize && !m_pixels) || (m_header.paletteCount && !m_palette))
        return false;
    writeU32(file, loadU32("KIMG"));
    writeU32(file, KIMG_VERSION_2);
    // Counts the bytes from offset 12 to the end of the pixels: 100 bytes of data give 145. The
    // palette that may follow is not included.
    writeU32(file, KIMG_HEADER_SIZE + m_header.dataSize);
    KGfxWriteImageHeader(file, m_header);
    file.Write(m_pixels, m_header.dataSize);
    if (m_header.paletteCount)
        file.Write(m_palette, m_header.paletteCount * 4);
    return true;
}

// On failure the caller keeps ownership of pixels and palette, because nothing is taken over until
// every check has passed.
bool KGfxImage::Create(const KGfxImageHeader& header, u8* pixels, bool ownsPixels, KGfxPaletteEntry* palette,
                       bool ownsPalette)
{
    const KGfxPixelFormat* format = KGfxGetPixelFormat(header.format);
    if (!format)
        return false;
    KGfxImageHeader h = header;
    // Only plain rows have a size that follows from the dimensions; for other data the caller's
    // pitch and dataSize are taken as given.
    if (h.flags & KGFX_IMAGE_PLAIN) {
        if (!h.pitch && !KGfxAlignedPitch(h.width, format->bitsPerPixel, h.pitch))
            return false;
        if (!h.dataSize) {
            const u64 size = u64{h.height} * h.pitch;
            if (size > UINT32_MAX)
                return false;
            h.dataSize = static_cast<u32>(size);
        }
    }
    if (!pixels && h.dataSize) {
        // The buffer is zeroed, so a new image does not show stale memory.
        pixels = new (std::nothrow) u8[h.dataSize]();
        if (!pixels)
            return false;
        ownsPixels = true;
    }
    FreePixels();
    FreePalette();
    if (!h.frameWidth)
        h.frameWidth = h.width;
    if (!h.frameHeight)
        h.frameHeight = h.height;
    m_header = h;
    m_format = format;
    m_bytesPerPixel = format->bitsPerPixel / 8;
    m_pixels = pixels;
    // A null pointer is not marked as owned, whatever the caller passed.
    m_ownsPixels = ownsPixels && pixels;
    m_palette = palette;
    m_ownsPalette = ownsPalette && palette;
    if (!palette)
        m_header.paletteCount = 0;
    return true;
}

bool KGfxImage::CopyFromSurface(KGfxSurface& surface)
{
    // From here on every path must reach the Unlock at the end, which is why the failures below
    // fall through instead of returning.
    if (!surface.Lock())
        return false;
    bool done = false;
    const u64 size = u64{surface.m_pitch} * surface.m_height;
    if (surface.m_pixels && surface.m_format && size <= UINT32_MAX) {
        // The surface's pitch is kept, so the rows can be copied in one block, padding included.
        // An empty surface still gets one byte, so that null can only mean a failed allocation.
        u8* copy = new (std::nothrow) u8[size ? size : 1];
        if (copy) {
            std::memcpy(copy, surface.m_pixels, size);
            KGfxImageHeader h;
            h.flags = KGFX_IMAGE_PLAIN;
            h.width = surface.m_width;
            h.height = surface.m_height;
            h.format = static_cast<u8>(surface.m_formatId);
            h.pitch = surface.m_pitch;
            h.frameWidth = surface.m_width;
            h.frameHeight = surface.m_height;
            h.dataSize = static_cast<u32>(size);
            done = Create(h, copy, true, nullptr, false);
            // Create did not take the copy over, so it is still this function's to delete.
            if (!done)
                delete[] copy;
        }
    }
    surface.Unlock();
    return done;
}

bool KGfxImage::ConvertFormat(u32 formatId, u32 pitch, const KGfxPaletteEntry* palette, u32 paletteCount)
{
    const KGfxPixelFormat* target = KGfxGetPixelFormat(formatId);
    if (!target || !m_format || !m_pixels || !(m_header.flags & KGFX_IMAGE_PLAIN))
        return false;
    if (target->bitsPerPixel == 8 && !palette)
        return false;
    if (!pitch && !KGfxAlignedPitch(m_header.width, target->bitsPerPixel, pitch))
        return false;
    if (pitch == m_header.pitch && formatId == m_header.format)
        return true;
    // A caller's own pitch may be wider than a row but not narrower, or each converted row would
    // run into the next.
    if (u64{pitch} < u64{m_header.width} * (target->bitsPerPixel / 8))
        return false;
    KGfxPixelConverter converter;
    if (!converter.Init(*m_format, m_palette, m_header.paletteCount, *target, palette, paletteCount))
        return false;

    // With equal depth and pitch each pixel keeps its place, so 565 to 1555 can be converted in
    // the existing buffer; otherwise rows move and need a new one.
    const bool newBuffer = target->bitsPerPixel != m_format->bitsPerPixel || pitch != m_header.pitch;
    const u64 size = u64{m_header.height} * pitch;
    if (newBuffer && size > UINT32_MAX)
        return false;
    u8* out = newBuffer ? new (std::nothrow) u8[size ? size : 1]() : m_pixels;
    if (!out)
        return false;
    for (u32 y = 0; y < m_header.height; ++y)
        converter.Convert(m_pixels + u64{y} * m_header.pitch, out + u64{y} * pitch, m_header.width);
    if (newBuffer) {
        // Deletes the old buffer only if the image owned it; pixels inside a record are merely let
        // go.
        AdoptPixels(out, true);
        m_header.dataSize = static_cast<u32>(size);
    }
    m_header.format = static_cast<u8>(formatId);
    m_header.pitch = pitch;
    m_format = target;
    m_bytesPerPixel = target->bitsPerPixel / 8;
    // Direct-colour pixels no longer refer to palette entries.
    if (target->bitsPerPixel > 8)
        FreePalette(), m_header.paletteCount = 0;
    return true;
}

// Works in 64 bits so that extreme positions and sizes cannot overflow. Each cut on the left or
// top moves the source and target starts together, so the remaining pixels keep their places. Take
// an image 100 wide, x 10, no offset, sx -5, w 20 and a clip from 12 to 200: cx starts at 5, the
// negative start makes it cx 10, csx 0, cw 15, and the clip then makes it cx 12, csx 2, cw 13.
bool KGfxImage::ClipToSurface(const KGfxSurface& surface, i32 x, i32 y, i32 w, i32 h, i32 sx, i32 sy, KGfxClippedDraw& out) const
{
    const i64 width = m_header.width, height = m_header.height;
    i64 cw = w == -1 ? width : w, ch = h == -1 ? height : h;
    i64 cx = i64{x} + m_header.offsetX + sx, cy = i64{y} + m_header.offsetY + sy;
    i64 csx = sx, csy = sy;
    bool cut = false;
    // A part that starts before the image's first column or row loses what
    // lies outside it.
    if (csx < 0)
        cw += csx, cx -= csx, csx = 0, cut = true;
    if (csy < 0)
        ch += csy, cy -= csy, csy = 0, cut = true;
    // This also trims the -1 default: width 100 with sx 30 leaves 70 columns.
    if (csx + cw > width)
        cw = width - csx, cut = true;
    if (csy + ch > height)
        ch = height - csy, cut = true;
    if (cw < 1 || ch < 1)
        return false;
    const KGfxRect& clip = surface.m_clip;
    if (cy < clip.top)
        ch -= clip.top - cy, csy += clip.top - cy, cy = clip.top, cut = true;
    if (cy + ch - 1 >= clip.bottom)
        ch = clip.bottom - cy, cut = true;
    if (ch < 1)
        return false;
    if (cx + cw - 1 >= clip.right)
        cw = clip.right - cx, cut = true;
    if (cx < clip.left)
        cw -= clip.left - cx, csx += clip.left - cx, cx = clip.left, cut = true;
    if (cw < 1)
        return false;
    // Also true for an uncut request that covers less than the whole image.
    out.partial = cut || cw < width || ch < height;
    // Moves from drawing coordinates to surface pixels, after clipping, because m_clip is compared
    // in drawing coordinates.
    out.x = static_cast<i32>(cx - surface.m_view.left + surface.m_originX);
    out.y = static_cast<i32>(cy - surface.m_view.top + surface.m_originY);
    out.w = static_cast<i32>(cw);
    out.h = static_cast<i32>(ch);
    out.sx = static_cast<i32>(csx);
    out.sy = static_cast<i32>(csy);
    return true;
}

void KGfxImage::Draw(KGfxSurface& surface, i32 x, i32 y, i32 w, i32 h, i32 sx, i32 sy, u32 flags, u32 key)
{
    KGfxClippedDraw d;
    if (ClipToSurface(surface, x, y, w, h, sx, sy, d))
        surface.BlitImage(*this, d.x, d.y, d.w, d.h, d.sx, d.sy, flags, key);
}

void KGfxImage::DrawWhole(KGfxSurface& surface, i32 x, i32 y, u32 flags, u32 key)
{
    const i64 dx = i64{x} + m_header.offsetX - surface.m_view.left + surface.m_originX;
    const i64 dy = i64{y} + m_header.offsetY - surface.m_view.top + surface.m_originY;
    // A position that does not fit 32 bits would wrap to a false place when narrowed, so nothing
    // is drawn.
    if (dx < INT32_MIN || dx > INT32_MAX || dy < INT32_MIN || dy > INT32_MAX)
        return;
    surface.BlitImage(*this, static_cast<i32>(dx), static_cast<i32>(dy), static_cast<i32>(std::min<u32>(m_header.width, INT32_MAX)),
                      static_cast<i32>(std::min<u32>(m_header.height, INT32_MAX)), 0, 0, flags, key);
}
