/*
 * Sets up a drawing surface over borrowed or owned memory. Attach empties the surface, checks
 * format and pitch, allocates when no buffer was given, stores the fields and ends in Init, which
 * copies the drawing table for the format's depth before the base runs.
 */
#include "framework/memory_surface.h"

#include "framework/image.h"

#include <new>

bool KGfxMemorySurface::Init()
{
    const KGfxSurfaceOps* ops = m_format ? KGfxSurfaceOpsFor(m_format->bitsPerPixel) : nullptr;
    m_hasOps = ops != nullptr;
    m_ops = ops ? *ops : KGfxSurfaceOps{};
    return KGfxSurface::Init();
}

bool KGfxMemorySurface::Attach(u32 width, u32 height, u32 formatId, u32 pitch, u8* buffer)
{
    m_ownedBuffer.reset();
    m_buffer = m_pixels = nullptr;
    m_lockCount = 0;
    m_width = m_height = m_pitch = 0;
    m_format = nullptr;
    m_hasOps = false;

    const KGfxPixelFormat* format = KGfxGetPixelFormat(formatId);
    if (!format || !KGfxSurfaceOpsFor(format->bitsPerPixel))
        return false;
    // 64-bit arithmetic keeps a huge width from wrapping and passing the pitch test below; 100
    // pixels of 16 bits need 200 bytes.
    const u64 rowBytes = u64{width} * (format->bitsPerPixel / 8);
    // A row too long for the aligned pitch is refused rather than wrapped
    // to a short buffer.
    u32 fullPitch = pitch;
    if (!fullPitch && !KGfxAlignedPitch(width, format->bitsPerPixel, fullPitch))
        return false;
    if (fullPitch < rowBytes)
        return false;
    if (!buffer) {
        const u64 size = u64{fullPitch} * height;
        if (size > SIZE_MAX / 2)
            return false;
        // The trailing () zeroes the pixels, and a surface without rows still gets one byte, so
        // OwnsBuffer holds for it too.
        m_ownedBuffer.reset(new (std::nothrow) u8[size ? size : 1]());
        if (!m_ownedBuffer)
            return false;
        buffer = m_ownedBuffer.get();
    }
    m_width = width;
    m_height = height;
    m_pitch = fullPitch;
    m_format = format;
    m_formatId = formatId;
    m_buffer = buffer;
    return Init();
}
