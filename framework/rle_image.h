// The image class of resource packages: rows may be run-length coded with
// transparent runs (see image_record.h), which give the transparency, so
// flags and key of the draws are not used. An image with plain rows draws as
// a plain image.
#pragma once

#include "framework/image.h"

class KGfxRLEImage : public KGfxImage {
    DECLARE_DYNCREATE(KGfxRLEImage)
public:
    bool ConvertFormat(u32 formatId, u32 pitch, const KGfxPaletteEntry* palette, u32 paletteCount = 256) override;
    void Draw(KGfxSurface& surface, i32 x, i32 y, i32 w, i32 h, i32 sx, i32 sy, u32 flags, u32 key) override;
    void DrawWhole(KGfxSurface& surface, i32 x, i32 y, u32 flags, u32 key) override;

    bool IsRunLength() const { return !(m_header.flags & KGFX_IMAGE_PLAIN); }
};

// Draws rows of codes to dst, a row every pitch bytes: whole rows cut at
// width pixels, or the w x h part that starts at stored pixel (sx, sy).
void KGfxRleBlit(const u8* codes, u8* dst, u32 rows, u32 width, i32 pitch, u32 bytesPerPixel);
void KGfxRleBlitClipped(const u8* codes, u8* dst, i32 sx, i32 sy, i32 w, i32 h, i32 pitch, u32 bytesPerPixel);

// Format 3 to format 2 for the literal pixels of a run-length image, in place.
void KGfxRleConvert565To555(u8* codes, u32 rows);
