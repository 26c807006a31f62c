// Run-length sprite images, as the sprite libraries store them. An image is
// a 16-byte header and its pixel data; frames point at the pixel data, and
// the drawers find the size word in the four bytes before it.
//
//   header  0 u32 mask offset from the pixel data (valid with flag bit 0)
//           6 u8  flags: bit 0 has a mask, bit 1 blended, bit 2 hidden
//          12 u32 size word: bits 0-14 width, bits 16-31 height
//   rows   control bytes: 0..127 skip c pixels, 128 end of row,
//          129..255 the next c - 128 bytes are pixels
//
// Every row ends with its own 128 and covers at most the width. The library
// loader checks each image once, so the drawers need no checks of their own.
#pragma once

#include "platform/types.h"

constexpr u32 kRleHeaderSize = 16;
constexpr u8 kRleHasMask = 0x01;
constexpr u8 kRleBlended = 0x02;
constexpr u8 kRleHidden = 0x04;
constexpr u8 kRleEndOfRow = 128;

// Header fields of the image whose pixel data starts at `pixels`.
u32 RleMaskOffset(const u8* pixels);
u8 RleFlags(const u8* pixels);
u16 RleWidth(const u8* pixels);
u16 RleHeight(const u8* pixels);

// Checks the rows of an image against its size word: `available` bytes
// follow `pixels` to the end of its stream. Sets `used` to the bytes the
// rows take when valid.
bool RleImageIsValid(const u8* pixels, u64 available, u64* used = nullptr);

// The pixel data of an empty 0x0 image, in which bad images are replaced.
const u8* EmptyRleImage();
