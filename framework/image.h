// The framework's bitmaps: pixels in one of the pixel formats, an optional
// palette, and a place inside a larger logical frame (offset and frame
// size), stored as "KIMG" records. Images are converted once to the
// display format after loading and then copied without per-pixel work.
//
// An image read from a record points into the record's memory, which must
// outlive it (and may be rewritten in place by ReadRecord and
// ConvertFormat); m_backing may hold that memory alive.
#pragma once

#include "framework/pixel_format.h"
#include "framework/runtime_class.h"

#include <memory>

class CFile;
class KGfxSurface;

enum : u32 {
    KGFX_IMAGE_PLAIN = 1,  // rows stored plain
    KGFX_IMAGE_RLE = 2,    // rows run-length coded
};

// ReadRecord's results.
enum : int {
    KGFX_IMAGE_OK = 0,
    KGFX_IMAGE_NOT_KIMG = -2,
    KGFX_IMAGE_BAD_VERSION = -3,
    // The record's sizes, pitch, palette or rows do not fit inside it, or it
    // names no pixel format with pixels.
    KGFX_IMAGE_DAMAGED = -4,
};

constexpr u32 KIMG_VERSION_1 = 0x100, KIMG_VERSION_2 = 0x200;
constexpr u32 KIMG_HEADER_SIZE = 45;             // the stored header of version 0x200
constexpr u32 KIMG_DATA_OFFSET = 12 + KIMG_HEADER_SIZE;
constexpr u32 KIMG_V1_DATA_OFFSET = 52;

struct KGfxImageHeader {
    u32 flags = 0;
    u32 width = 0, height = 0;
    u8 format = 0;
    u32 pitch = 0;  // bytes of a plain row
    u32 paletteCount = 0;
    i32 offsetX = 0, offsetY = 0;
    u32 frameWidth = 0, frameHeight = 0;
    u32 reserved = 0;
    u32 dataSize = 0;  // bytes of pixel data
};

// A draw request cut to a surface's clip rectangle, in surface pixels.
struct KGfxClippedDraw {
    i32 x = 0, y = 0, w = 0, h = 0, sx = 0, sy = 0;
    bool partial = false;
};

class KGfxImage : public CObject {
    DECLARE_DYNCREATE(KGfxImage)
public:
    KGfxImage() = default;
    ~KGfxImage() override;
    KGfxImage(const KGfxImage&) = delete;
    KGfxImage& operator=(const KGfxImage&) = delete;

    // Becomes a plain copy of the surface's pixels (the surface is locked
    // for the copy and unlocked again).
    virtual bool CopyFromSurface(KGfxSurface& surface);
    // Takes the header and the pointers; a plain image gets a pitch, a data
    // size and, without pixels, a buffer of its own where they are 0.
    virtual bool Create(const KGfxImageHeader& header, u8* pixels, bool ownsPixels, KGfxPaletteEntry* palette,
                        bool ownsPalette);
    // Converts to the format (pitch 0: the aligned row size); an 8-bit
    // target needs a target palette of paletteCount entries.
    virtual bool ConvertFormat(u32 formatId, u32 pitch, const KGfxPaletteEntry* palette, u32 paletteCount = 256);
    // The w x h part at stored pixel (sx, sy) (-1: the whole width or
    // height), at drawing position (x, y), clipped; flags bit 0 asks for the
    // keyed copy with key.
    virtual void Draw(KGfxSurface& surface, i32 x, i32 y, i32 w, i32 h, i32 sx, i32 sy, u32 flags, u32 key);
    // The whole image at drawing position (x, y), ignoring the clip
    // rectangle (but never drawing outside the surface).
    virtual void DrawWhole(KGfxSurface& surface, i32 x, i32 y, u32 flags, u32 key);

    // Parses a record in writable memory and refers to it in place. Every
    // size is checked against length before the image changes; see the
    // KGFX_IMAGE_ results.
    int ReadRecord(u8* record, u64 length, bool headerOnly, bool withPalette);
    bool WriteRecord(CFile& file) const;
    void SetPalette(u32 count, const KGfxPaletteEntry* entries, bool copy);

    // Cuts a request to the surface's clip rectangle; false when nothing is
    // visible.
    bool ClipToSurface(const KGfxSurface& surface, i32 x, i32 y, i32 w, i32 h, i32 sx, i32 sy, KGfxClippedDraw& out) const;

    KGfxImageHeader m_header;
    u32 m_bytesPerPixel = 0;
    u8* m_pixels = nullptr;
    bool m_ownsPixels = false;
    const KGfxPaletteEntry* m_palette = nullptr;
    bool m_ownsPalette = false;
    const KGfxPixelFormat* m_format = nullptr;
    // Keeps the memory the image was read from alive while the image lives.
    std::shared_ptr<const void> m_backing;

protected:
    void FreePixels();
    void FreePalette();
    // Takes a new pixel buffer (owned) or keeps converting in place.
    void AdoptPixels(u8* pixels, bool owned);
};

// The 32-bit aligned row size of a plain image or surface, whose count of
// words the stored forms keep in 16 bits; false when it does not fit.
bool KGfxAlignedPitch(u32 width, u32 bitsPerPixel, u32& pitch);
