/*
 * Draws shapes into a Picture by two routes. Whole-pixel rectangles are cut to the picture by
 * clipped and then looped over directly, while shapes with curved or slanted edges pass an inside
 * test to cover, which samples each pixel of their bounding box. Painted colour is blended by
 * over; shading and clearing change pixels in place. As each call blends onto what is already
 * there, the order of calls decides the result.
 */
#include "tools/forge/writers/painter.h"

#include <algorithm>
#include <cmath>

namespace forge {

namespace {

u32 channel(u32 colour, int shift) { return (colour >> shift) & 0xFF; }

// The part of the rectangle inside the picture, as [x0, x1) x [y0, y1).
struct Span {
    i32 x0, y0, x1, y1;
};

// The far edges are added in i64, so a large x + w cannot overflow. A negative size counts as 0,
// and a rectangle wholly outside gives an empty range that the callers' loops skip. For x = -3 and
// w = 10 on a picture 5 wide, the columns are [0, 5).
Span clipped(const Picture& p, i32 x, i32 y, i32 w, i32 h)
{
    const i64 x1 = std::min<i64>(i64{x} + std::max(w, 0), p.width), y1 = std::min<i64>(i64{y} + std::max(h, 0), p.height);
    return {std::max(x, 0), std::max(y, 0), static_cast<i32>(x1), static_cast<i32>(y1)};
}

// Lays the colour over every pixel of the box [x0, x1) x [y0, y1) by the
// share of its 4 x 4 samples that `inside` takes.
template <typename Inside>
void cover(Picture& p, double x0, double y0, double x1, double y1, u32 colour, Inside inside)
{
    // Rounding outwards keeps pixels that the shape only touches, so that their partial share is
    // drawn too.
    const Span s = clipped(p, static_cast<i32>(std::floor(x0)), static_cast<i32>(std::floor(y0)),
                           static_cast<i32>(std::ceil(x1) - std::floor(x0)), static_cast<i32>(std::ceil(y1) - std::floor(y0)));
    for (i32 y = s.y0; y < s.y1; ++y)
        for (i32 x = s.x0; x < s.x1; ++x) {
            // Samples lie at 1/8, 3/8, 5/8 and 7/8 of the pixel each way; 8 hits of 16 give a
            // share of 0.5.
            int hits = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                    hits += inside(x + (i + 0.5) / 4, y + (j + 0.5) / 4) ? 1 : 0;
            if (hits)
                p.at(static_cast<u32>(x), static_cast<u32>(y)) = over(p.at(static_cast<u32>(x), static_cast<u32>(y)), colour, hits / 16.0);
        }
}

u32 scaledColour(u32 colour, int percent)
{
    // Alpha is left alone and each colour channel is capped, as an overflow would spill into its
    // neighbour: 200 at 150 percent is 300, stored as 255.
    auto part = [&](int shift) { return std::min<u32>(255, channel(colour, shift) * static_cast<u32>(percent) / 100) << shift; };
    return (colour & 0xFF000000u) | part(16) | part(8) | part(0);
}

u32 mixed(u32 from, u32 to, double t)
{
    auto part = [&](int shift) {
        // Converting to double before subtracting lets a channel fall: from 200 to 100 the
        // difference is -100, not a wrapped u32.
        const double v = channel(from, shift) + (static_cast<double>(channel(to, shift)) - channel(from, shift)) * t;
        return static_cast<u32>(std::lround(v)) << shift;
    };
    return part(24) | part(16) | part(8) | part(0);
}

}  // namespace

u32 over(u32 under, u32 top, double share)
{
    // Source-over blending of colours not premultiplied by alpha, hence the division by the
    // resulting alpha below. Opaque red at share 0.5 over opaque blue has a = 0.5, b = 1 and out =
    // 1, which gives 0xFF800080.
    const double a = channel(top, 24) / 255.0 * std::clamp(share, 0.0, 1.0), b = channel(under, 24) / 255.0;
    const double out = a + b * (1 - a);
    // Both layers are fully transparent, and dividing by `out` would be a division by zero.
    if (out <= 0)
        return 0;
    auto part = [&](int shift) {
        const double v = (channel(top, shift) * a + channel(under, shift) * b * (1 - a)) / out;
        return static_cast<u32>(std::lround(std::clamp(v, 0.0, 255.0))) << shift;
    };
    return (static_cast<u32>(std::lround(out * 255)) << 24) | part(16) | part(8) | part(0);
}

void settleAlpha(Picture& picture)
{
    // An alpha of 128 becomes 255 with the colour kept; 127 clears the whole pixel, colour
    // included.
    for (u32& pixel : picture.pixels)
        pixel = (pixel >> 24) >= 128 ? pixel | 0xFF000000u : 0;
}

void fillRect(Picture& p, i32 x, i32 y, i32 w, i32 h, u32 colour)
{
    const Span s = clipped(p, x, y, w, h);
    for (i32 yy = s.y0; yy < s.y1; ++yy)
        for (i32 xx = s.x0; xx < s.x1; ++xx)
            p.at(static_cast<u32>(xx), static_cast<u32>(yy)) = over(p.at(static_cast<u32>(xx), static_cast<u32>(yy)), colour);
}

void clearRect(Picture& p, i32 x, i32 y, i32 w, i32 h)
{
    const Span s = clipped(p, x, y, w, h);
    for (i32 yy = s.y0; yy < s.y1; ++yy)
        for (i32 xx = s.x0; xx < s.x1; ++xx)
            p.at(static_cast<u32>(xx), static_cast<u32>(yy)) = 0;
}

void outlineRect(Picture& p, i32 x, i32 y, i32 w, i32 h, i32 t, u32 colour)
{
    t = std::clamp(t, 0, std::min(w, h) / 2 + 1);
    fillRect(p, x, y, w, t, colour);
    fillRect(p, x, y + h - t, w, t, colour);
    // The sides run between the top and bottom strips, so a translucent colour is not laid twice
    // on the corners. Where the strips use up the height, h - 2 * t is zero or less and nothing is
    // drawn.
    fillRect(p, x, y + t, t, h - 2 * t, colour);
    fillRect(p, x + w - t, y + t, t, h - 2 * t, colour);
}

void roundRect(Picture& p, i32 x, i32 y, i32 w, i32 h, double radius, u32 colour)
{
    // At most half the shorter side, so that `left` never passes `right` nor `top` passes
    // `bottom`.
    const double r = std::clamp(radius, 0.0, std::min(w, h) / 2.0);
    const double left = x + r, right = x + w - r, top = y + r, bottom = y + h - r;
    cover(p, x, y, x + w, y + h, colour, [&](double px, double py) {
        // dx and dy measure how far the sample lies outside the inner rectangle, and are 0
        // alongside it, so only corners are rounded. In a 20 x 10 box at (0, 0) with radius 4, (1,
        // 1) gives 9 + 9 > 16 and is out; (2, 2) gives 8 and is in.
        const double dx = px < left ? left - px : px > right ? px - right : 0;
        const double dy = py < top ? top - py : py > bottom ? py - bottom : 0;
        return px >= x && px < x + w && py >= y && py < y + h && dx * dx + dy * dy <= r * r;
    });
}

void gradientRect(Picture& p, i32 x, i32 y, i32 w, i32 h, u32 from, u32 to, bool across)
{
    const Span s = clipped(p, x, y, w, h);
    // One less than the length, so the last pixel reaches `to` exactly: 5 rows give t = 0, 0.25,
    // 0.5, 0.75, 1. A length of 1 divides by 1 and shows `from`.
    const i32 steps = std::max((across ? w : h) - 1, 1);
    for (i32 yy = s.y0; yy < s.y1; ++yy)
        for (i32 xx = s.x0; xx < s.x1; ++xx) {
            // Measured from the unclipped corner, so cutting the rectangle does not shift the
            // gradient.
            const double t = static_cast<double>(across ? xx - x : yy - y) / steps;
            u32& pixel = p.at(static_cast<u32>(xx), static_cast<u32>(yy));
            pixel = over(pixel, mixed(from, to, t));
        }
}

void shadeRect(Picture& p, i32 x, i32 y, i32 w, i32 h, int percent)
{
    const Span s = clipped(p, x, y, w, h);
    for (i32 yy = s.y0; yy < s.y1; ++yy)
        for (i32 xx = s.x0; xx < s.x1; ++xx) {
            u32& pixel = p.at(static_cast<u32>(xx), static_cast<u32>(yy));
            pixel = scaledColour(pixel, percent);
        }
}

void bevelRect(Picture& p, i32 x, i32 y, i32 w, i32 h, i32 depth, bool sunk, int lightPercent, int darkPercent)
{
    const int topLeft = sunk ? darkPercent : lightPercent, bottomRight = sunk ? lightPercent : darkPercent;
    const Span s = clipped(p, x, y, w, h);
    for (i32 yy = s.y0; yy < s.y1; ++yy)
        for (i32 xx = s.x0; xx < s.x1; ++xx) {
            u32& pixel = p.at(static_cast<u32>(xx), static_cast<u32>(yy));
            // Tested first so that bottom and right win shared corners. With x = 0, w = 10 and
            // depth 2, columns 8 and 9 match. The unclipped edges are used, so no bevel appears
            // where the picture cuts the rectangle.
            if (xx + depth >= x + w || yy + depth >= y + h)
                pixel = scaledColour(pixel, bottomRight);
            else if (xx < x + depth || yy < y + depth)
                pixel = scaledColour(pixel, topLeft);
        }
}

void speckleRect(Picture& p, i32 x, i32 y, i32 w, i32 h, u32 seed, u32 a, u32 b, double share)
{
    u32 state = seed * 2654435761u + 0x9E3779B9u;
    const Span s = clipped(p, x, y, w, h);
    for (i32 yy = s.y0; yy < s.y1; ++yy)
        for (i32 xx = s.x0; xx < s.x1; ++xx) {
            // Advances once per pixel drawn, in row order, with u32 wraparound as part of the
            // sequence. Pixels clipped away take no draw, so clipping changes the pattern.
            state = state * 1664525u + 1013904223u;
            u32& pixel = p.at(static_cast<u32>(xx), static_cast<u32>(yy));
            // The lowest bits of such a generator repeat quickly, so they are shifted out. The
            // draw is 0 to 999; a share of 0.5 picks `b` below 500.
            pixel = over(pixel, (state >> 8) % 1000 < share * 1000 ? b : a);
        }
}

void disc(Picture& p, double cx, double cy, double radius, u32 colour)
{
    cover(p, cx - radius, cy - radius, cx + radius, cy + radius, colour, [&](double px, double py) {
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius;
    });
}

void ring(Picture& p, double cx, double cy, double radius, double thickness, u32 colour)
{
    // A thickness of at least the radius leaves no hole, and the ring becomes a disc.
    const double inner = std::max(radius - thickness, 0.0);
    cover(p, cx - radius, cy - radius, cx + radius, cy + radius, colour, [&](double px, double py) {
        const double d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
        return d2 <= radius * radius && d2 >= inner * inner;
    });
}

void line(Picture& p, double x0, double y0, double x1, double y1, double thickness, u32 colour)
{
    const double r = thickness / 2, dx = x1 - x0, dy = y1 - y0, length2 = dx * dx + dy * dy;
    cover(p, std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r, colour,
          [&](double px, double py) {
              // The nearest point of the segment to the sample, as a fraction from start to end.
              // Clamping it to the ends makes the caps round, and a segment of length 0 becomes a
              // disc at its start.
              const double t = length2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / length2, 0.0, 1.0) : 0;
              const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
              return ex * ex + ey * ey <= r * r;
          });
}

void triangle(Picture& p, std::array<double, 6> c, u32 colour)
{
    auto side = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    cover(p, std::min({c[0], c[2], c[4]}), std::min({c[1], c[3], c[5]}), std::max({c[0], c[2], c[4]}),
          std::max({c[1], c[3], c[5]}), colour, [&](double px, double py) {
              const double a = side(c[0], c[1], c[2], c[3], px, py), b = side(c[2], c[3], c[4], c[5], px, py),
                           d = side(c[4], c[5], c[0], c[1], px, py);
              // Accepts either sign, so the corners may be given in either turning order, and
              // samples on an edge count as inside. For (0, 0), (4, 0), (0, 4) the point (1, 1)
              // gives 4, 8 and 4.
              return (a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0);
          });
}

}  // namespace forge
