/*
 * Draws a bitmap turned and scaled by filling a four-cornered polygon row by row. RotatedFrameQuad
 * places the corners and works out the texture step per screen column; fillRotated then walks two
 * edge chains down from the top corner and samples the bitmap between them. The corners must run
 * clockwise on screen from the bitmap's top left, because the left chain goes backwards through
 * them and the right chain forwards.
 */
#include "engine/rotated_sprite.h"

#include "engine/frame_image.h"
#include "engine/palette.h"
#include "engine/sine_table.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "platform/video.h"

#include <algorithm>

namespace {

// 16.16 to whole pixels, truncating toward zero and rounding down.
i64 truncPixel(i64 v) { return v / 65536; }
// The two differ below zero: -32768 gives -1 here but 0 from truncPixel.
i64 floorPixel(i64 v) { return v >> 16; }

// One edge chain of the fill: the vertex it stands on, the row where it
// steps on, and its position with the per-row steps.
struct Edge {
    int vertex;
    i64 endRow;
    i64 x, u, v;
    i64 dx = 0, du = 0, dv = 0;
};

// Steps the chain to its next vertex (`direction` -1 for the left chain,
// +1 for the right one) once the row has passed its end row.
void stepEdge(Edge& edge, const RotatedQuad& quad, i64 row, int direction)
{
    if (row <= edge.endRow)
        return;
    const RotatedQuad::Vertex& a = quad.vertex[edge.vertex];
    edge.vertex = (edge.vertex + direction) & 3;
    const RotatedQuad::Vertex& b = quad.vertex[edge.vertex];
    edge.endRow = truncPixel(b.y);
    // An edge that ends above the screen needs no position, because rows before 0 are not drawn
    // and the next step loads a fresh corner.
    if (edge.endRow < 0)
        return;
    edge.x = a.x;
    edge.u = a.u;
    edge.v = a.v;
    i64 n = edge.endRow - row;
    // A level edge leaves n at 0, which must not be divided by. The following row then steps on to
    // the next corner.
    if (n > 0) {
        edge.dx = (b.x - a.x) / n;
        edge.du = (b.u - a.u) / n;
        edge.dv = (b.v - a.v) / n;
    }
}

template <class Pixel, class Write>
void fillRotated(const RotatedQuad& quad, const u8* pixels, i32 width, i32 height, Write write)
{
    if (width <= 0 || height <= 0 || !vidPixels)
        return;
    const i64 screenW = vidGameWidth;
    const i64 screenH = vidGameHeight;
    int top = 0;
    i64 bottomY = quad.vertex[0].y;
    for (int i = 1; i < 4; ++i) {
        if (quad.vertex[i].y < quad.vertex[top].y)
            top = i;
        bottomY = std::max(bottomY, quad.vertex[i].y);
    }
    const i64 y0 = truncPixel(quad.vertex[top].y);
    if (y0 >= screenH)
        return;
    i64 y1 = truncPixel(bottomY);
    if (y1 < 0)
        return;
    y1 = std::min(y1, screenH);

    // An end row above the first row makes both chains take their first step at once.
    Edge left{top, y0 - 255, 0, 0, 0};
    Edge right{top, y0 - 255, 0, 0, 0};
    const i64 maxU = i64{width - 1};
    const i64 maxV = i64{height - 1};
    // Rows above the screen are still walked, without drawing, so that the chains arrive at row 0
    // with the right positions.
    for (i64 row = y0; row < y1; ++row) {
        stepEdge(left, quad, row, -1);
        stepEdge(right, quad, row, +1);
        if (row >= 0) {
            i64 xs = floorPixel(left.x);
            i64 xe = floorPixel(right.x);
            if (xs < screenW && xe > xs) {
                xe = std::min(xe, screenW);
                i64 u = left.u;
                i64 v = left.v;
                // Moves the texture position past the hidden columns: at xs = -3 it advances by
                // three column steps.
                if (xs < 0) {
                    u += -xs * quad.du;
                    v += -xs * quad.dv;
                    xs = 0;
                }
                if (xe > 0) {
                    Pixel* out = reinterpret_cast<Pixel*>(vidPixels + row * vidPitch);
                    for (i64 column = xs; column < xe; ++column) {
                        // Rounded steps can drift past the bitmap's edge, so each sample is held
                        // inside it.
                        i64 sc = std::clamp<i64>(u >> 16, 0, maxU);
                        i64 sr = std::clamp<i64>(v >> 16, 0, maxV);
                        u8 p = pixels[sr * width + sc];
                        if (p)
                            out[column] = write(p);
                        u += quad.du;
                        v += quad.dv;
                    }
                }
            }
        }
        left.x += left.dx;
        left.u += left.du;
        left.v += left.dv;
        right.x += right.dx;
    }
}

}  // namespace

RotatedQuad RotatedFrameQuad(i32 x, i32 y, i8 angle, u8 scale, i32 width, i32 height, i32 ox, i32 oy)
{
    const i32 a = angle * 4;
    const i64 s = Sine(a);
    const i64 c = Cosine(a);
    // A larger scale draws smaller: 64 gives k = 256 and natural size, 128 gives half size. The
    // minimum of 1 avoids dividing by zero below. The texture step grows with k while the corner
    // distances shrink with it, so the two stay inverse.
    const i64 k = i64{std::max<u8>(scale, 1)} * 4;
    RotatedQuad quad{};
    quad.du = c * k / 256;
    quad.dv = s * k / 256;
    const i64 ci = c * 256 / k;
    const i64 si = s * 256 / k;
    const i32 us[4] = {0, width - 1, width - 1, 0};
    const i32 vs[4] = {0, 0, height - 1, height - 1};
    for (int i = 0; i < 4; ++i) {
        const i64 p = i64{ox} + us[i];
        const i64 q = i64{oy} + vs[i];
        quad.vertex[i] = {x + q * si + p * ci, y + q * ci - p * si, i64{us[i]} * 65536, i64{vs[i]} * 65536};
    }
    return quad;
}

void FillRotated8(const RotatedQuad& quad, const u8* pixels, i32 width, i32 height)
{
    fillRotated<u8>(quad, pixels, width, height, [](u8 p) { return p; });
}

void FillRotated16(const RotatedQuad& quad, const u8* pixels, i32 width, i32 height)
{
    fillRotated<u16>(quad, pixels, width, height, [](u8 p) { return static_cast<u16>(PixelTable[p]); });
}

void DrawRotatedFrame(i32 x, i32 y, i8 angle, u8 scale, const AnimFrame* frame)
{
    const FrameBitmap* bitmap = frame ? FrameBitmapOf(frame->image) : nullptr;
    if (!bitmap || bitmap->pixels.empty())
        return;
    // The bitmap's own size bounds every read, whatever the frame record says.
    RotatedQuad quad =
        RotatedFrameQuad(x, y, angle, scale, bitmap->width, bitmap->height, frame->origin.x, frame->origin.y);
    if (vidBitsPerPixel == 16)
        FillRotated16(quad, bitmap->pixels.data(), bitmap->width, bitmap->height);
    else
        FillRotated8(quad, bitmap->pixels.data(), bitmap->width, bitmap->height);
}

void DrawRotatedSprite(i32 entryIndex)
{
    if (entryIndex < 0 || entryIndex >= kSpriteQueueCapacity)
        return;
    const SpriteQueueEntry& e = SpriteQueue[entryIndex];
    // For rotated entries, facing carries the angle and param the scale.
    DrawRotatedFrame(e.x, e.y, e.facing, e.param, e.frame);
}
