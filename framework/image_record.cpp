/*
 * Reads and checks "KIMG" records of two versions and writes the header of the newer one. The
 * parser brings both layouts into one header structure, checks that pixels and palette fit the
 * given length, and returns pointers into the record instead of copies. Version 0x100 run-length
 * rows use other codes, so they are first checked with their own end code and can then be
 * rewritten in place for readers of the newer form.
 */
#include "framework/image_record.h"

#include "engine/file_object.h"
#include "engine/little_endian.h"

#include <cstring>

namespace {

// The fields are packed: the single format byte at 12 leaves all later ones unaligned, hence the
// byte offsets. The last field ends at 45, KIMG_HEADER_SIZE, and KGfxWriteImageHeader must keep
// the same order.
KGfxImageHeader readHeader(const u8* p)
{
    KGfxImageHeader h;
    h.flags = loadU32(p + 0);
    h.width = loadU32(p + 4);
    h.height = loadU32(p + 8);
    h.format = p[12];
    h.pitch = loadU32(p + 13);
    h.paletteCount = loadU32(p + 17);
    h.offsetX = loadI32(p + 21);
    h.offsetY = loadI32(p + 25);
    h.frameWidth = loadU32(p + 29);
    h.frameHeight = loadU32(p + 33);
    h.reserved = loadU32(p + 37);
    h.dataSize = loadU32(p + 41);
    return h;
}

// Version 0x100 keeps bits per pixel where 0x200 keeps a format id.
bool readHeaderV1(const u8* record, KGfxImageHeader& h)
{
    h.width = loadU16(record + 12);
    h.height = loadU16(record + 14);
    const u8 bits = record[16];
    // Any other depth gives 0, which the next test rejects.
    h.format = static_cast<u8>(bits == 15 ? u32{KGFX_FORMAT_1555} : bits == 16 ? u32{KGFX_FORMAT_565} : bits == 24 ? 5u : 0u);
    if (!h.format)
        return false;
    h.flags = loadU32(record + 20);
    h.offsetX = loadU16(record + 36);
    h.offsetY = loadU16(record + 38);
    h.frameWidth = loadU16(record + 40);
    h.frameHeight = loadU16(record + 42);
    h.reserved = loadU32(record + 44);
    h.dataSize = loadU32(record + 48);
    h.paletteCount = 0;
    // The pitch is computed from the width here, and 15-bit pixels count as 16 because they occupy
    // two bytes.
    return KGfxAlignedPitch(h.width, bits == 15 ? 16 : bits, h.pitch);
}

}  // namespace

// Walks the codes without decoding them. A code below 0x80 is followed by that many pixels, so 3
// at 2 bytes per pixel skips 6 bytes; other codes stand alone. Each code uses up at least one
// byte, so even a huge claimed height stops at size.
bool KGfxCheckRleRows(const u8* data, u64 size, u32 height, u32 bytesPerPixel, u8 endCode, u64* used)
{
    u64 at = 0;
    for (u32 row = 0; row < height; ++row) {
        for (;;) {
            if (at >= size)
                return false;
            const u8 c = data[at++];
            if (c == endCode)
                break;
            if (c < 0x80) {
                const u64 bytes = u64{c} * bytesPerPixel;
                // Compared with what is left rather than added to at first, so the step cannot
                // pass the end.
                if (bytes > size - at)
                    return false;
                at += bytes;
            }
        }
    }
    if (used)
        *used = at;
    return true;
}

// Has no length to stop at: the rows must have passed KGfxCheckRleRows with KGFX_RLE_V1_END. Codes
// are replaced one for one, so the data keeps its size, and pixel bytes are skipped so that none
// is mistaken for a code.
void KGfxRewriteV1Rows(u8* data, u32 height, u32 bytesPerPixel)
{
    u8* p = data;
    for (u32 row = 0; row < height; ++row)
        for (;;) {
            const u8 c = *p;
            if (c == KGFX_RLE_V1_END) {
                *p++ = KGFX_RLE_END;
                break;
            }
            if (c < 0x80) {
                p += 1 + u64{c} * bytesPerPixel;
            } else {
                // 0x00 is a run of no pixels, so a reader steps over it.
                if (c == 0x80)
                    *p = 0x00;
                ++p;
            }
        }
}

int KGfxParseImageRecord(u8* record, u64 length, bool headerOnly, bool withPalette, KGfxImageRecord& out)
{
    if (!record || length < 4 || std::memcmp(record, "KIMG", 4) != 0)
        return KGFX_IMAGE_NOT_KIMG;
    if (length < 8)
        return KGFX_IMAGE_DAMAGED;
    const u32 version = loadU32(record + 4);
    if (version != KIMG_VERSION_1 && version != KIMG_VERSION_2)
        return KGFX_IMAGE_BAD_VERSION;

    // Filled locally and copied to out on success, so a failed parse leaves out unchanged.
    KGfxImageRecord r;
    r.version = version;
    u64 dataOffset;
    if (version == KIMG_VERSION_2) {
        if (length < KIMG_DATA_OFFSET)
            return KGFX_IMAGE_DAMAGED;
        r.header = readHeader(record + 12);
        dataOffset = KIMG_DATA_OFFSET;
    } else {
        if (length < KIMG_V1_DATA_OFFSET || !readHeaderV1(record, r.header))
            return KGFX_IMAGE_DAMAGED;
        dataOffset = KIMG_V1_DATA_OFFSET;
    }
    const KGfxImageHeader& h = r.header;
    const KGfxPixelFormat* format = KGfxGetPixelFormat(h.format);
    if (!format)
        return KGFX_IMAGE_DAMAGED;
    // The pixel data need not be present for this, so its size is not checked and the pointers are
    // not set.
    if (headerOnly) {
        out = r;
        return KGFX_IMAGE_OK;
    }
    const u32 bytes = format->bitsPerPixel / 8;
    // The subtraction cannot wrap, since length was checked against the data offset above.
    if (bytes == 0 || h.dataSize > length - dataOffset)
        return KGFX_IMAGE_DAMAGED;
    u8* data = record + dataOffset;
    if (h.flags & KGFX_IMAGE_PLAIN) {
        // Rows of no bytes would let a claimed height walk without end.
        if (u64{h.pitch} < u64{h.width} * bytes || u64{h.dataSize} < u64{h.height} * h.pitch ||
            (h.height && !h.pitch))
            return KGFX_IMAGE_DAMAGED;
    } else if (h.flags & KGFX_IMAGE_RLE) {
        const u8 end = version == KIMG_VERSION_2 ? KGFX_RLE_END : KGFX_RLE_V1_END;
        if (!KGfxCheckRleRows(data, h.dataSize, h.height, bytes, end))
            return KGFX_IMAGE_DAMAGED;
    } else {
        return KGFX_IMAGE_DAMAGED;
    }
    r.pixels = data;
    r.size = dataOffset + h.dataSize;
    // A requested palette that does not fit is an error. When it was not requested, a fitting one
    // is merely counted in the size: 57 + 100 data bytes + 256 * 4 gives 1181.
    if (withPalette && h.paletteCount) {
        const u64 paletteBytes = u64{h.paletteCount} * 4;
        if (paletteBytes > length - r.size)
            return KGFX_IMAGE_DAMAGED;
        r.palette = reinterpret_cast<const KGfxPaletteEntry*>(record + r.size);
        r.size += paletteBytes;
    } else if (h.paletteCount && version == KIMG_VERSION_2 && u64{h.paletteCount} * 4 <= length - r.size) {
        r.size += u64{h.paletteCount} * 4;
    }
    out = r;
    return KGFX_IMAGE_OK;
}

// Writes 11 fields of four bytes and one single byte, 45 in all, in the order readHeader expects.
void KGfxWriteImageHeader(File& file, const KGfxImageHeader& h)
{
    writeU32(file, h.flags);
    writeU32(file, h.width);
    writeU32(file, h.height);
    writeU8(file, h.format);
    writeU32(file, h.pitch);
    writeU32(file, h.paletteCount);
    writeI32(file, h.offsetX);
    writeI32(file, h.offsetY);
    writeU32(file, h.frameWidth);
    writeU32(file, h.frameHeight);
    writeU32(file, h.reserved);
    writeU32(file, h.dataSize);
}
