#pragma once
// Lighting 8x8 blocks of the locked back buffer (vidPixels, vidPitch) from
// the light levels at their four corners: a pixel at a time, or, in the wide
// form of the loops (engine/wide_loops.h), eight pixels a step through table
// gathers, with runs of blocks of one level a row at a time where there is
// AVX-512.

#include "platform/types.h"

// A block's level at its top-left pixel and its steps, in 256ths of a
// level: across a row, down the rows, and what the step across gains from
// one row to the next.
struct LightBlock {
    i32 start, dx, dy, ddx;
};
LightBlock LightBlockSteps(i32 c00, i32 c01, i32 c10, i32 c11);

// The lighting of one depth and pixel format. Rows are at most 8.
struct BlockLighter {
    // A run of whole blocks, `width` pixels, whose corners all hold `level`;
    // none in the plain form, which lights such blocks one by one.
    void (*flatRun)(u8* at, i32 width, i32 rows, i32 level);
    // A block of all 8 columns.
    void (*wholeBlock)(u8* at, i32 rows, const LightBlock& b);
    // A block cut by the view's right edge to its first `columns`.
    void (*partBlock)(u8* at, i32 columns, i32 rows, const LightBlock& b);
};
// At 8 bits, or at 16 bits in the pixel format 0x565 or 0x555, in the form
// of the loops in use.
const BlockLighter& BlockLighterFor(u32 bitsPerPixel, u32 formatCode);
