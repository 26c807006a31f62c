// Drawing on pictures: the shapes that the GUI art of the sample data is
// made of. Colours are 0xAARRGGBB; a shape covers a pixel by the share of
// the pixel's area inside it (4 x 4 samples) and is laid over what is there
// by that share times the colour's alpha. Everything is clipped to the
// picture. Coordinates of rectangles are whole pixels; those of round shapes
// may fall between pixels (a pixel's centre is at x + 0.5).
#pragma once

#include "tools/forge/writers/picture.h"

#include <array>

namespace forge {

// `top` laid over `under` with `top`'s alpha scaled by `share` (0..1).
u32 over(u32 under, u32 top, double share = 1.0);

// The picture cut to two looks: pixels at least half covered become
// opaque, the others transparent, as the image formats store them.
void settleAlpha(Picture& picture);

void fillRect(Picture& picture, i32 x, i32 y, i32 w, i32 h, u32 colour);
// The rectangle made transparent.
void clearRect(Picture& picture, i32 x, i32 y, i32 w, i32 h);
// A border `thickness` pixels wide inside the rectangle.
void outlineRect(Picture& picture, i32 x, i32 y, i32 w, i32 h, i32 thickness, u32 colour);
// A filled rectangle whose corners are quarter circles of `radius`.
void roundRect(Picture& picture, i32 x, i32 y, i32 w, i32 h, double radius, u32 colour);
// From `from` at the top to `to` at the bottom, or left to right `across`.
void gradientRect(Picture& picture, i32 x, i32 y, i32 w, i32 h, u32 from, u32 to, bool across);
// Every pixel of the rectangle made `percent` as bright (above 100 lighter).
void shadeRect(Picture& picture, i32 x, i32 y, i32 w, i32 h, int percent);
// A raised edge: the outer `depth` pixels lit on the top and left and
// darkened on the bottom and right, the bottom and right winning at the
// corners; `sunk` swaps the two.
void bevelRect(Picture& picture, i32 x, i32 y, i32 w, i32 h, i32 depth, bool sunk, int lightPercent = 150,
               int darkPercent = 50);
// Pixels of the rectangle in `a` or `b` by a fixed pseudo-random draw from
// `seed`, each `b` with chance `share`.
void speckleRect(Picture& picture, i32 x, i32 y, i32 w, i32 h, u32 seed, u32 a, u32 b, double share = 0.5);

void disc(Picture& picture, double cx, double cy, double radius, u32 colour);
// A circle's band from `radius` inwards `thickness` wide.
void ring(Picture& picture, double cx, double cy, double radius, double thickness, u32 colour);
// A stroke with round ends, `thickness` wide.
void line(Picture& picture, double x0, double y0, double x1, double y1, double thickness, u32 colour);
void triangle(Picture& picture, std::array<double, 6> corners, u32 colour);

}  // namespace forge
