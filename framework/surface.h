// Raster targets. A surface knows its pixel format, size, row pitch and
// pixel memory, and keeps a view rectangle, an origin and a clip rectangle:
// drawing point (view.left, view.top) lands on surface pixel (origin x,
// origin y), and everything drawn is first cut to the clip rectangle, held
// in drawing coordinates inside the view. Its table of pixel operations is
// chosen by bit depth, so that no pixel loop decides the depth.
//
// The table's operations take surface pixel coordinates (or addresses) and
// do not clip; callers clip once. Pixels are addressable only between Lock
// and the matching Unlock (locks nest); the operations that take the
// surface do nothing on a surface that is not locked.
#pragma once

#include "framework/pixel_format.h"
#include "platform/types.h"

#include <memory>

class KGfxImage;
class KGfxSurface;

// Right and bottom are exclusive.
struct KGfxRect {
    i32 left = 0, top = 0, right = 0, bottom = 0;
    i32 Width() const { return right - left; }
    i32 Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    friend bool operator==(const KGfxRect&, const KGfxRect&) = default;
};
// The common part of two rectangles; the empty (0, 0, 0, 0) when they do
// not meet.
KGfxRect KGfxIntersect(const KGfxRect& a, const KGfxRect& b);

enum : u32 { KGFX_ROP_COPY = 0, KGFX_ROP_XOR = 1, KGFX_ROP_OR = 2, KGFX_ROP_AND = 3 };

struct KGfxSurfaceOps {
    void (*SetColor)(KGfxSurface* surface, u32 colour);
    void (*SetBackColor)(KGfxSurface* surface, u32 colour);
    u32 (*GetPixel)(KGfxSurface* surface, i32 x, i32 y);
    void (*PutPixel)(KGfxSurface* surface, i32 x, i32 y);
    void (*FillRect)(KGfxSurface* surface, i32 x0, i32 y0, i32 x1, i32 y1);
    void (*Blit)(u8* dst, i32 dstPitch, const u8* src, i32 srcPitch, i32 w, i32 h);
    void (*BlitKeyed)(u8* dst, i32 dstPitch, const u8* src, i32 srcPitch, i32 w, i32 h, u32 key);
    void (*FillSpan)(u8* dst, i32 n, u32 colour);
    void (*FillColumn)(u8* dst, i32 pitch, i32 n, u32 colour);
    void (*CopySpan)(u8* dst, const u8* src, i32 n);
    void (*StretchBlit)(u8* dst, i32 dstW, i32 dstH, i32 dstPitch, const u8* src, i32 srcW, i32 srcH, i32 srcPitch);
    bool (*Lock)(KGfxSurface* surface);
    bool (*Unlock)(KGfxSurface* surface);
};

// The tables of the four depths; null for any other depth.
const KGfxSurfaceOps* KGfxSurfaceOpsFor(u32 bitsPerPixel);

class KGfxSurface {
public:
    KGfxSurface() = default;
    virtual ~KGfxSurface() = default;
    KGfxSurface(const KGfxSurface&) = delete;
    KGfxSurface& operator=(const KGfxSurface&) = delete;

    // View and clip the whole surface, origin (0, 0), raster op copy,
    // colour 0xFFFFFF and background 0. False without an operation table.
    virtual bool Init();
    // Copies the entries out when entries is not null; returns the count.
    virtual u32 GetPalette(KGfxPaletteEntry* entries) const;
    // Copies the entries (copy) or keeps the caller's pointer.
    virtual void SetPalette(u32 count, const KGfxPaletteEntry* entries, bool copy);

    void SetViewRect(i32 left, i32 top, i32 right, i32 bottom);
    // False, changing nothing, for a point outside the surface (x = width
    // and y = height are inside).
    bool SetOrigin(i32 x, i32 y);
    void SetClipRect(i32 left, i32 top, i32 right, i32 bottom);
    void GetClipRect(KGfxRect* rect) const { *rect = m_clip; }

    // Copies the w x h part of the image at source pixel (sx, sy) to surface
    // pixel (dx, dy), keyed with key when flags bit 0 is set. The image must
    // be in the surface's depth; the part is cut to the image and the
    // surface, and nothing is drawn on a surface that is not locked.
    void BlitImage(const KGfxImage& image, i32 dx, i32 dy, i32 w, i32 h, i32 sx, i32 sy, u32 flags, u32 key);

    static const KGfxPixelFormat* GetPixelFormat(u32 id) { return KGfxGetPixelFormat(id); }

    // The table's operations on this surface; nothing without a table.
    void SetColor(u32 colour);
    void SetBackColor(u32 colour);
    u32 GetPixel(i32 x, i32 y);
    void PutPixel(i32 x, i32 y);
    void FillRect(i32 x0, i32 y0, i32 x1, i32 y1);
    bool Lock();
    bool Unlock();

    bool IsLocked() const { return m_pixels != nullptr; }
    u32 BytesPerPixel() const { return m_format ? m_format->bitsPerPixel / 8 : 0; }
    // Surface pixel (x, y) of a locked surface.
    u8* PixelAt(i32 x, i32 y) const
    {
        return m_pixels + static_cast<i64>(y) * m_pitch + static_cast<i64>(x) * BytesPerPixel();
    }
    // The whole surface as a rectangle of surface pixels.
    KGfxRect Bounds() const { return {0, 0, static_cast<i32>(m_width), static_cast<i32>(m_height)}; }

    const KGfxPixelFormat* m_format = nullptr;
    u32 m_formatId = 0;
    u32 m_width = 0, m_height = 0, m_pitch = 0;
    u8* m_pixels = nullptr;  // pixel (0, 0) while locked, else null
    u8* m_buffer = nullptr;  // the pixel memory that Lock publishes
    u32 m_color = 0, m_backColor = 0;
    u32 m_fillPattern = 0, m_backPattern = 0;
    u32 m_rasterOp = KGFX_ROP_COPY;
    u32 m_lockCount = 0;
    KGfxRect m_clip, m_view;
    i32 m_originX = 0, m_originY = 0;
    KGfxSurfaceOps m_ops{};
    bool m_hasOps = false;

    u32 m_paletteCount = 0;
    const KGfxPaletteEntry* m_palette = nullptr;

private:
    std::unique_ptr<KGfxPaletteEntry[]> m_ownedPalette;
};
