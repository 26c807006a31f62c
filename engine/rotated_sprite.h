// Rotated and scaled sprites: draw type 3 of the sprite queue.
#pragma once

#include "platform/types.h"

struct AnimFrame;

// The frame's rectangle turned onto the screen: the source step per screen
// pixel to the right, and the corners top-left, top-right, bottom-right,
// bottom-left of the unturned image with their source coordinates (16.16).
struct RotatedQuad {
    i64 du, dv;
    struct Vertex {
        i64 x, y, u, v;
    } vertex[4];
};

// The quadrilateral of a frame of width x height with origin (ox, oy),
// drawn at 16.16 screen position (x, y), turned by angle (1/256 of a turn)
// and scaled by scale (64 natural size, 128 half, 32 double; 0 counts as 1).
RotatedQuad RotatedFrameQuad(i32 x, i32 y, i8 angle, u8 scale, i32 width, i32 height, i32 ox, i32 oy);

// Fills a quadrilateral from a bitmap of `width` x `height` palette indices
// (0 transparent) into the locked back buffer, clipped to vidGameWidth x
// vidGameHeight: palette indices at 8 bits, PixelTable colours otherwise.
void FillRotated8(const RotatedQuad& quad, const u8* pixels, i32 width, i32 height);
void FillRotated16(const RotatedQuad& quad, const u8* pixels, i32 width, i32 height);

// Draws a frame turned and scaled about the 16.16 screen position (x, y),
// at the depth of the current mode.
void DrawRotatedFrame(i32 x, i32 y, i8 angle, u8 scale, const AnimFrame* frame);

// Draws the queued type-3 entry with this index.
void DrawRotatedSprite(i32 entryIndex);

