/*
 * Converts runs of pixels in two steps: Init checks the pair of formats and prepares a table for
 * 8-bit sources, then Convert runs without further checks. Direct-colour pixels are split into
 * components and rebuilt one by one, while palette indices need just a table lookup. Convert
 * relies on Init having returned true.
 */
#include "framework/image_convert.h"

#include <cstdlib>
#include <cstring>

namespace {

KGfxPaletteEntry entryOrBlack(const KGfxPaletteEntry* palette, u32 count, u32 i)
{
    return palette && i < count ? palette[i] : KGfxPaletteEntry{0, 0, 0, 0};
}

// Assembles the bytes lowest first, which handles 3-byte pixels and unaligned addresses alike.
u32 loadPixel(const u8* p, u32 bytes)
{
    u32 v = 0;
    for (u32 i = 0; i < bytes; ++i)
        v |= u32{p[i]} << (8 * i);
    return v;
}

void storePixel(u8* p, u32 bytes, u32 v)
{
    for (u32 i = 0; i < bytes; ++i)
        p[i] = static_cast<u8>(v >> (8 * i));
}

}  // namespace

void KGfxMatchPalette(const KGfxPaletteEntry* source, u32 sourceCount, const KGfxPaletteEntry* target, u32 targetCount,
                      u8 out[256])
{
    for (u32 i = 0; i < 256; ++i) {
        const KGfxPaletteEntry s = entryOrBlack(source, sourceCount, i);
        // Larger than the greatest possible distance, 3 * 255 = 765, so the first target entry is
        // always accepted.
        int best = 32767;
        u32 bestIndex = 0;
        for (u32 k = 0; k < targetCount && k < 256; ++k) {
            const int d = std::abs(int{s.red} - target[k].red) + std::abs(int{s.green} - target[k].green) +
                          std::abs(int{s.blue} - target[k].blue);
            // The strict comparison keeps the lower index on a tie: grey 10 is 30 away from both
            // grey 0 and grey 20, and the earlier entry wins.
            if (d < best) {
                best = d;
                bestIndex = k;
            }
        }
        out[i] = static_cast<u8>(bestIndex);
    }
}

bool KGfxPixelConverter::Init(const KGfxPixelFormat& source, const KGfxPaletteEntry* sourcePalette, u32 sourcePaletteCount,
                              const KGfxPixelFormat& target, const KGfxPaletteEntry* targetPalette, u32 targetPaletteCount)
{
    // The formats are kept by pointer and must outlive the converter.
    source_ = &source;
    target_ = &target;
    sourceBytes_ = source.bitsPerPixel / 8;
    targetBytes_ = target.bitsPerPixel / 8;
    if (sourceBytes_ == 0 || targetBytes_ == 0 || sourceBytes_ > 4 || targetBytes_ > 4)
        return false;
    indexed_ = sourceBytes_ == 1;
    if (targetBytes_ == 1) {
        if (!indexed_ || !targetPalette || targetPaletteCount == 0 || !sourcePalette || sourcePaletteCount == 0)
            return false;
        u8 remap[256];
        KGfxMatchPalette(sourcePalette, sourcePaletteCount, targetPalette, targetPaletteCount, remap);
        // Here the table holds target indices; for direct-colour targets below it holds finished
        // pixels, so Convert treats both alike.
        for (u32 i = 0; i < 256; ++i)
            table_[i] = remap[i];
        return true;
    }
    if (indexed_) {
        if (!sourcePalette || sourcePaletteCount == 0)
            return false;
        for (u32 i = 0; i < 256; ++i) {
            const KGfxPaletteEntry e = entryOrBlack(sourcePalette, sourcePaletteCount, i);
            table_[i] = KGfxMakePixel(target, {e.red, e.green, e.blue});
        }
    }
    return true;
}

void KGfxPixelConverter::Convert(const u8* source, u8* target, u64 n) const
{
    if (indexed_) {
        for (u64 i = 0; i < n; ++i)
            storePixel(target + i * targetBytes_, targetBytes_, table_[source[i]]);
        return;
    }
    // Each pixel is read before its own place is written, which permits conversion in place at
    // equal depth. From 2 to 4 bytes, writing pixel 0 would already destroy source pixel 1.
    for (u64 i = 0; i < n; ++i) {
        const u32 p = loadPixel(source + i * sourceBytes_, sourceBytes_);
        storePixel(target + i * targetBytes_, targetBytes_, KGfxMakePixel(*target_, KGfxSplitPixel(*source_, p)));
    }
}
