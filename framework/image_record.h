// The "KIMG" record: parsing with every size checked against the record,
// the stored header, and the run-length rows of both versions.
//
// Run-length rows of version 0x200: 0x00-0x7F a literal run of that many
// pixels, 0x81-0xFF a transparent run of (code - 0x80) pixels, 0x80 the end
// of a row. Version 0x100 ends rows with 0x00, has literal runs 0x01-0x7F
// and transparent runs 0x80-0xFF.
#pragma once

#include "framework/image.h"

class File;

constexpr u8 KGFX_RLE_END = 0x80;
constexpr u8 KGFX_RLE_V1_END = 0x00;

struct KGfxImageRecord {
    u32 version = 0;
    KGfxImageHeader header;
    u8* pixels = nullptr;                       // null with headerOnly
    const KGfxPaletteEntry* palette = nullptr;  // null without withPalette or entries
    u64 size = 0;                               // bytes of the record, palette included
};

// Checks and parses the record in place (KGFX_IMAGE_ results). A plain image
// needs pitch >= width x bytes per pixel and data >= height x pitch; a
// run-length image needs height rows inside its data (a row may cover more
// pixels than the width: drawing cuts it there); the data and the palette
// must lie inside length.
int KGfxParseImageRecord(u8* record, u64 length, bool headerOnly, bool withPalette, KGfxImageRecord& out);

// True when `height` rows with the given end code lie inside size bytes;
// *used gets the bytes they take.
bool KGfxCheckRleRows(const u8* data, u64 size, u32 height, u32 bytesPerPixel, u8 endCode, u64* used = nullptr);

// Turns checked version 0x100 rows into version 0x200 codes in place: end
// codes become 0x80, and transparent runs of no pixels (0x80) literal runs of
// none (0x00).
void KGfxRewriteV1Rows(u8* data, u32 height, u32 bytesPerPixel);

void KGfxWriteImageHeader(File& file, const KGfxImageHeader& header);
