// Run-length frames expanded into plain bitmaps, for the drawers that read
// pixels by position (rotated sprites, pixel explosions).
#pragma once

#include "platform/types.h"

#include <vector>

// A frame's pixels one byte each, rows of `width`, 0 transparent.
struct FrameBitmap {
    u16 width = 0;
    u16 height = 0;
    std::vector<u8> pixels;
};

// Expands the image whose pixel data starts at `image` into `out`, which
// holds width x height bytes and is cleared first. The loader has checked
// the rows, and every write stays inside the width of its row.
void ExpandRleImage(const u8* image, u8* out);

// The bitmap of an image, expanded on first use and kept until
// ForgetFrameBitmaps; null for a null image.
const FrameBitmap* FrameBitmapOf(const u8* image);
// Drops the kept bitmaps: their images go with the level.
void ForgetFrameBitmaps();
