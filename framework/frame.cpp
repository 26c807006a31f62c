/*
 * Paints a window's background and border, either from the pieces of an animation layer or as a
 * flat colour with a thin outline. An image frame turns each animation cell into a small record of
 * picture, size and flags, tiles the centre first, then places the corners and repeats the edges
 * between them. A fill frame borrows the surface's current colour, so it saves that colour before
 * drawing and puts it back afterwards. Positions of pieces are worked out in 64 bits, so
 * coordinates near the 32-bit limits do not wrap.
 */
#include "framework/frame.h"

#include "framework/animation.h"
#include "framework/image.h"
#include "framework/manager.h"
#include "framework/surface.h"

#include <algorithm>

IMPLEMENT_DYNCREATE(KGfxFrame, CObject)
IMPLEMENT_DYNCREATE(KGfxImageFrame, KGfxFrame)
IMPLEMENT_DYNCREATE(KGfxFillFrame, KGfxFrame)

void KGfxFrame::Draw(KGfxSurface&, i32, i32, i32, i32, i32) {}

void KGfxFrame::GetBorder(KGfxSize&) const {}

void KGfxFrame::SetBorder(const KGfxSize&) {}

void KGfxImageFrame::SetAnimation(const char* id)
{
    m_animation = theKGManager && id ? theKGManager->GetAnimation(id) : nullptr;
}

namespace {

// One piece of the frame: its image, when it has pixels, and its size.
struct Piece {
    // Set only when both dimensions are above zero, so a piece with an image has a size that can
    // serve as a tiling step.
    KGfxImage* image = nullptr;
    i64 width = 0, height = 0;
    u32 flags = 0;
};

Piece pieceOf(KGfxAnimation& animation, int layer, int frame)
{
    Piece piece;
    // An animation of 4 frames gives empty pieces for frames 4 to 8, with no image, zero size and
    // zero flags.
    if (frame >= animation.FrameCount())
        return piece;
    const KGfxAnimCell cell = animation.GetCell(layer, frame);
    // Copied before the image is looked at, so a cell without a picture still passes on its flags;
    // Draw takes the border's flags from frame 5 this way.
    piece.flags = cell.flags;
    KGfxImage* image = cell.image == ANIM_NO_IMAGE ? nullptr : animation.GetImage(cell.image);
    if (image && image->m_header.width > 0 && image->m_header.height > 0) {
        piece.image = image;
        piece.width = image->m_header.width;
        piece.height = image->m_header.height;
    }
    return piece;
}

void drawPiece(KGfxSurface& surface, const Piece& piece, i64 x, i64 y, u32 flags)
{
    // A position that does not fit 32 bits is skipped, as the cast would otherwise place the piece
    // somewhere else.
    if (piece.image && x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
        piece.image->Draw(surface, static_cast<i32>(x), static_cast<i32>(y), -1, -1, 0, 0, flags, 0);
}

// Repeats a piece from `from` while below `to`, stepping by `step`; a piece
// without pixels is left out, so the loop always ends.
template <typename Place>
void repeat(const Piece& piece, i64 from, i64 to, i64 step, Place place)
{
    if (!piece.image || step <= 0)
        return;
    // `to` limits where a copy starts, not where it ends: from 4 to 30 by 10 places copies at 4,
    // 14 and 24, and the last one reaches 34.
    for (i64 at = from; at < to; at += step)
        place(at);
}

}  // namespace

void KGfxImageFrame::Draw(KGfxSurface& surface, i32 layer, i32 left, i32 top, i32 right, i32 bottom)
{
    // Zero layers must leave here, because the clamp below would get an upper bound of -1, under
    // its lower bound of 0.
    if (!m_animation || m_animation->LayerCount() == 0)
        return;
    KGfxAnimation& a = *m_animation;
    layer = std::clamp(layer, 0, a.LayerCount() - 1);

    const Piece centre = pieceOf(a, layer, 0);
    // The centre tiles stop at the clip: rows and columns beyond it would
    // draw nothing.
    KGfxRect clip;
    surface.GetClipRect(&clip);
    // With right 100, inset 4 and a clip ending at 60, tiles start below min(96, 60) = 60. The
    // starting point is not moved to the clip, so the pattern stays aligned with the frame
    // whatever part is repainted.
    const i64 centreRight = std::min<i64>(i64{right} - m_inset.width, clip.right);
    const i64 centreBottom = std::min<i64>(i64{bottom} - m_inset.height, clip.bottom);
    repeat(centre, i64{top} + m_inset.height, centreBottom, centre.height, [&](i64 y) {
        repeat(centre, i64{left} + m_inset.width, centreRight, centre.width,
               [&](i64 x) { drawPiece(surface, centre, x, y, centre.flags); });
    });
    if (a.FrameCount() <= 1)
        return;

    Piece p[9];
    for (int f = 1; f < 9; ++f)
        p[f] = pieceOf(a, layer, f);
    const u32 flags = p[5].flags;  // the right edge's flags serve every border piece
    const i64 w1 = p[1].width, h1 = p[1].height;
    drawPiece(surface, p[1], left, top, flags);
    drawPiece(surface, p[3], right - p[3].width, top, flags);
    drawPiece(surface, p[6], left, bottom - p[6].height, flags);
    drawPiece(surface, p[8], right - p[8].width, bottom - p[6].height, flags);
    // Edges need room between the corners: a width of 100 with corners of 40 and 60 leaves 0, so
    // neither is drawn.
    if (i64{right} - left - p[1].width - p[3].width > 0) {
        repeat(p[2], left + w1, right - w1, p[2].width, [&](i64 x) { drawPiece(surface, p[2], x, top, flags); });
        repeat(p[7], left + w1, right - w1, p[7].width, [&](i64 x) { drawPiece(surface, p[7], x, bottom - p[7].height, flags); });
    }
    if (i64{bottom} - top - p[6].height - h1 > 0) {
        repeat(p[4], top + h1, bottom - h1, p[4].height, [&](i64 y) { drawPiece(surface, p[4], left, y, flags); });
        repeat(p[5], top + h1, bottom - h1, p[5].height, [&](i64 y) { drawPiece(surface, p[5], right - p[5].width, y, flags); });
    }
}

void KGfxFillFrame::Setup(u32 fillColour, bool withBorder, u32 borderColour)
{
    m_fillColour = fillColour;
    m_withBorder = withBorder;
    m_borderColour = borderColour;
    // Replaces a size given earlier through SetBorder.
    m_border = withBorder ? KGfxSize{3, 3} : KGfxSize{0, 0};
}

void KGfxFillFrame::Draw(KGfxSurface& surface, i32, i32 left, i32 top, i32 right, i32 bottom)
{
    if (!surface.m_hasOps)
        return;
    const u32 remembered = surface.m_color;
    KGfxRect clip;
    surface.GetClipRect(&clip);
    // The rectangle and the clip are in drawing coordinates; these offsets turn them into the ones
    // used for filling. With origin 50 and view left 20, dx is 30 and x 10 becomes 40.
    const i32 dx = surface.m_originX - surface.m_view.left, dy = surface.m_originY - surface.m_view.top;
    surface.SetColor(m_fillColour);
    const KGfxRect inside = KGfxIntersect({left, top, right, bottom}, clip);
    if (!inside.IsEmpty())
        surface.FillRect(inside.left + dx, inside.top + dy, inside.right + dx, inside.bottom + dy);
    // The border writes straight to pixel addresses, so it needs a locked surface.
    if (m_withBorder && surface.IsLocked()) {
        surface.SetColor(m_borderColour);
        const u32 pattern = surface.m_fillPattern;
        auto row = [&](i32 y) {
            // The strip is one pixel high, so if anything survives the clip it is row y itself,
            // and only left and right can have changed.
            const KGfxRect span = KGfxIntersect({left, y, right, y + 1}, clip);
            if (!span.IsEmpty())
                surface.m_ops.FillSpan(surface.PixelAt(span.left + dx, y + dy), span.Width(), pattern);
        };
        auto column = [&](i32 x) {
            const KGfxRect span = KGfxIntersect({x, top, x + 1, bottom}, clip);
            if (!span.IsEmpty())
                surface.m_ops.FillColumn(surface.PixelAt(x + dx, span.top + dy), static_cast<i32>(surface.m_pitch),
                                         span.Height(), pattern);
        };
        // Without this test an empty rectangle would still get lines: top and bottom both 10 would
        // put the last row at 9, above the top.
        if (right > left && bottom > top) {
            row(top);
            row(bottom - 1);
            column(left);
            column(right - 1);
        }
    }
    surface.SetColor(remembered);
}
