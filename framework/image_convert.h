// Pixel conversion between the pixel formats, shared by the plain and the
// run-length images: direct colour to direct colour by 8-bit components,
// palette indices to direct colour through a table built from the palette,
// and palette indices to another palette's nearest entries.
#pragma once

#include "framework/pixel_format.h"

class KGfxPixelConverter {
public:
    // False when the conversion cannot be made: a format without pixels, a
    // direct-colour source for an 8-bit target, an 8-bit source without a
    // palette, or an 8-bit target without one. Palette entries beyond a
    // palette's count read as black.
    bool Init(const KGfxPixelFormat& source, const KGfxPaletteEntry* sourcePalette, u32 sourcePaletteCount,
              const KGfxPixelFormat& target, const KGfxPaletteEntry* targetPalette, u32 targetPaletteCount);
    // Converts n pixels; source and target may be the same memory when the
    // depths are equal.
    void Convert(const u8* source, u8* target, u64 n) const;

    u32 SourceBytes() const { return sourceBytes_; }
    u32 TargetBytes() const { return targetBytes_; }

private:
    const KGfxPixelFormat* source_ = nullptr;
    const KGfxPixelFormat* target_ = nullptr;
    u32 sourceBytes_ = 0, targetBytes_ = 0;
    bool indexed_ = false;  // the source is 8-bit: pixels go through table_
    u32 table_[256] = {};
};

// For each of 256 source entries (black beyond count), the first target
// entry of the smallest sum of absolute component differences.
void KGfxMatchPalette(const KGfxPaletteEntry* source, u32 sourceCount, const KGfxPaletteEntry* target, u32 targetCount,
                      u8 out[256]);
