/*
 * Does set arithmetic on areas of pixels by sweeping over their edges. An operation splits both
 * inputs into horizontal bands, cuts the plane at each top and bottom found in either, and
 * combines the left-to-right spans of each strip. Neighbouring results that can be joined are
 * joined, and the rectangle list is rebuilt from them in band order. The queries rely on that
 * order to stop early, so code that changes the list must keep it.
 */
#include "framework/gfx_region.h"

#include <algorithm>
#include <cstdint>

namespace {

// Half-open: left belongs to the span, right does not, so spans 0 to 5 and 5 to 9 touch without
// sharing a pixel.
struct Span {
    i32 left, right;
    friend bool operator==(const Span&, const Span&) = default;
};

struct Band {
    i32 top, bottom;
    std::vector<Span> spans;
};

// The bands of a banded rectangle list.
std::vector<Band> bandsOf(const std::vector<KGfxRect>& rects)
{
    std::vector<Band> bands;
    for (const KGfxRect& r : rects) {
        // A change of top starts a new band, which works only because the rectangles of one band
        // stand next to each other in the list.
        if (bands.empty() || bands.back().top != r.top)
            bands.push_back({r.top, r.bottom, {}});
        bands.back().spans.push_back({r.left, r.right});
    }
    return bands;
}

// The spans of the band that covers row y, or none.
const std::vector<Span>* spansAt(const std::vector<Band>& bands, size_t& cursor, i32 y)
{
    // Static, so that the returned pointer outlives the call.
    static const std::vector<Span> none;
    // The cursor only moves forward, so a caller must ask for rows in ascending order, with one
    // cursor for each band list.
    while (cursor < bands.size() && bands[cursor].bottom <= y)
        ++cursor;
    return cursor < bands.size() && bands[cursor].top <= y ? &bands[cursor].spans : &none;
}

// Cuts the row at each edge of either list and asks `keep` about each piece. For a = 0 to 10 and b
// = 5 to 15 the cuts are 0, 5, 10 and 15: a difference keeps 0 to 5, an intersection 5 to 10, and
// a union keeps all three pieces and joins them into 0 to 15.
template <typename Keep>
std::vector<Span> combineSpans(const std::vector<Span>& a, const std::vector<Span>& b, Keep keep)
{
    std::vector<i32> xs;
    xs.reserve(2 * (a.size() + b.size()));
    for (const Span& s : a)
        xs.push_back(s.left), xs.push_back(s.right);
    for (const Span& s : b)
        xs.push_back(s.left), xs.push_back(s.right);
    std::sort(xs.begin(), xs.end());
    // Shared edges must count once, or pieces of zero width would be tested.
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    std::vector<Span> out;
    size_t i = 0, j = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k) {
        const i32 x0 = xs[k], x1 = xs[k + 1];
        // Spans ending at or before x0 are finished. As no edge lies between x0 and x1, the next
        // span covers either the whole piece or none of it, and testing x0 is enough.
        while (i < a.size() && a[i].right <= x0)
            ++i;
        while (j < b.size() && b[j].right <= x0)
            ++j;
        const bool inA = i < a.size() && a[i].left <= x0;
        const bool inB = j < b.size() && b[j].left <= x0;
        if (!keep(inA, inB))
            continue;
        // Joining pieces that meet keeps the rule that spans of a band do not touch.
        if (!out.empty() && out.back().right == x0)
            out.back().right = x1;
        else
            out.push_back({x0, x1});
    }
    return out;
}

i32 clampToI32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

void KGfxRegion::Combine(const std::vector<KGfxRect>& other, Op op)
{
    // Both inputs are copied into bands first, so m_rects can be rebuilt at the end without
    // disturbing them.
    const std::vector<Band> a = bandsOf(m_rects), b = bandsOf(other);
    std::vector<i32> ys;
    ys.reserve(2 * (a.size() + b.size()));
    for (const Band& band : a)
        ys.push_back(band.top), ys.push_back(band.bottom);
    for (const Band& band : b)
        ys.push_back(band.top), ys.push_back(band.bottom);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    std::vector<Band> out;
    size_t ca = 0, cb = 0;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
        const i32 y0 = ys[k], y1 = ys[k + 1];
        const std::vector<Span>& sa = *spansAt(a, ca, y0);
        const std::vector<Span>& sb = *spansAt(b, cb, y0);
        std::vector<Span> spans;
        switch (op) {
        case Op::Or: spans = combineSpans(sa, sb, [](bool x, bool y) { return x || y; }); break;
        case Op::And: spans = combineSpans(sa, sb, [](bool x, bool y) { return x && y; }); break;
        case Op::Diff: spans = combineSpans(sa, sb, [](bool x, bool y) { return x && !y; }); break;
        }
        if (spans.empty())
            continue;
        // Strips are joined only when they meet and have equal spans. Adding rows 5 to 9 under
        // rows 0 to 5 of the same width gives one rectangle from 0 to 9; a gap between them keeps
        // two.
        if (!out.empty() && out.back().bottom == y0 && out.back().spans == spans)
            out.back().bottom = y1;
        else
            out.push_back({y0, y1, std::move(spans)});
    }

    m_rects.clear();
    for (const Band& band : out)
        for (const Span& s : band.spans)
            m_rects.push_back({s.left, band.top, s.right, band.bottom});
}

void KGfxRegion::OrRect(const KGfxRect& rect)
{
    if (!rect.IsEmpty())
        Combine({rect}, Op::Or);
}

void KGfxRegion::OrRegion(const KGfxRegion& other)
{
    if (&other == this)
        return;
    Combine(other.m_rects, Op::Or);
}

void KGfxRegion::AndRect(const KGfxRect& rect)
{
    if (rect.IsEmpty())
        m_rects.clear();
    else
        Combine({rect}, Op::And);
}

void KGfxRegion::AndRegion(const KGfxRegion& other)
{
    if (&other == this)
        return;
    Combine(other.m_rects, Op::And);
}

void KGfxRegion::DiffRect(const KGfxRect& rect)
{
    if (!rect.IsEmpty())
        Combine({rect}, Op::Diff);
}

void KGfxRegion::DiffRegion(const KGfxRegion& other)
{
    // A region minus itself is empty, so no sweep is needed.
    if (&other == this)
        m_rects.clear();
    else
        Combine(other.m_rects, Op::Diff);
}

void KGfxRegion::Offset(i32 dx, i32 dy)
{
    if (!dx && !dy)
        return;
    std::vector<KGfxRect> moved;
    moved.reserve(m_rects.size());
    bool held = false;
    for (const KGfxRect& r : m_rects) {
        // Summed in 64 bits so that passing the 32-bit range can be seen, then held at the limit.
        // A rectangle pushed wholly past it collapses to no width or height and is dropped.
        const i64 l = i64{r.left} + dx, t = i64{r.top} + dy, rr = i64{r.right} + dx, b = i64{r.bottom} + dy;
        const KGfxRect m{clampToI32(l), clampToI32(t), clampToI32(rr), clampToI32(b)};
        held = held || m.left != l || m.top != t || m.right != rr || m.bottom != b;
        if (!m.IsEmpty())
            moved.push_back(m);
    }
    m_rects.clear();
    // A plain shift keeps order, gaps and joins, so the moved list is already in banded form.
    if (!held) {
        m_rects = std::move(moved);
        return;
    }
    // Held coordinates can make rectangles meet; rebuilding keeps the form.
    for (const KGfxRect& r : moved)
        Combine({r}, Op::Or);
}

void KGfxRegion::GetBox(KGfxRect* box) const
{
    if (m_rects.empty()) {
        *box = {};
        return;
    }
    // Band order puts the smallest top first and the largest bottom last; only left and right need
    // the scan.
    KGfxRect b = m_rects.front();
    b.bottom = m_rects.back().bottom;
    for (const KGfxRect& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
    }
    *box = b;
}

bool KGfxRegion::RectIn(const KGfxRect& rect) const
{
    if (rect.IsEmpty())
        return false;
    for (const KGfxRect& r : m_rects) {
        // Tops never decrease along the list, so no later rectangle can reach up to this one.
        if (r.top >= rect.bottom)
            break;
        if (!KGfxIntersect(r, rect).IsEmpty())
            return true;
    }
    return false;
}

bool KGfxRegion::PointIn(i32 x, i32 y) const
{
    for (const KGfxRect& r : m_rects) {
        if (r.top > y)
            break;
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    }
    return false;
}

int KGfxRegion::GetType() const { return m_rects.empty() ? EMPTY : m_rects.size() == 1 ? SIMPLE : COMPLEX; }

int KGfxRegion::GetRectCount()
{
    const size_t bytes = m_rects.size() * sizeof(KGfxRect);
    // Counts the bytes asked for, not what the vector really allocated. Going from 3 rectangles to
    // 2 leaves it at the size of 3.
    if (bytes > m_cacheCapacity) {
        m_cache.reserve(m_rects.size());
        m_cacheCapacity = bytes;
    }
    m_cache.assign(m_rects.begin(), m_rects.end());
    return static_cast<int>(m_cache.size());
}

bool KGfxRegion::GetRect(int index, KGfxRect* rect) const
{
    // Checked against the cache, not the live region: until GetRectCount has run, each index
    // fails. On failure the output is left untouched.
    if (index < 0 || static_cast<size_t>(index) >= m_cache.size())
        return false;
    *rect = m_cache[static_cast<size_t>(index)];
    return true;
}
