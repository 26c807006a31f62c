// The run-length sprite drawers and the table through which everything
// reaches them, plus the expanders that turn an image into plain bytes.
//
// A drawer draws the image whose pixel data starts at `image` into the
// locked back buffer (vidPixels, vidPitch), clipped to vidGameWidth x
// vidGameHeight. A normal drawer puts pixel j of a row at column x + j; a
// mirrored one at x - j, so x is then the rightmost column. Skipped pixels
// keep the destination. Odd slots draw as stored, the even slot below each
// mirrored.
#pragma once

#include "platform/types.h"

using Blitter = void (*)(const u8* image, i32 x, i32 y, u32 value);

enum BlitterSlot : i32 {
    // value = remap table number: d = remap[s]
    BLIT_REMAP_MIRRORED = 0,
    BLIT_REMAP = 1,
    // value = colour index: d = value
    BLIT_SOLID_MIRRORED = 12,
    BLIT_SOLID = 13,
    // half the source over half the destination
    BLIT_BLEND_MIRRORED = 14,
    BLIT_BLEND = 15,
    // d = s
    BLIT_PLAIN_MIRRORED = 18,
    BLIT_PLAIN = 19,
    BLITTER_SLOTS = 20,
};

// Slots no draw path uses hold a drawer that draws nothing.
extern Blitter BlitterTable[BLITTER_SLOTS];

// Depth 8 installs the 8-bit drawers, any other depth the 16-bit ones.
void SetBlitters(i32 depth);

// The player-colour table of a table number. Only table 0 is built; every
// other number draws the colours unchanged.
const u8* PlayerRemapTable(u32 table);

// Expands into w bytes per row, h rows, writing every byte (0 where the
// image is transparent).
void RleUnpackSprite(const u8* image, u8* out);
// Expands into a zeroed w x h buffer, writing only the literal runs; the
// mirrored form puts pixel j of a row at column w - 1 - j.
void RleExpandSprite(const u8* image, u8* out);
void RleExpandSpriteMirrored(const u8* image, u8* out);
