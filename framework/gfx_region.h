// A set of pixels held as disjoint rectangles, for the areas that windows
// and the desktop must repaint. The rectangles are kept in bands: sorted
// from top to bottom, every rectangle of a band has the band's top and
// bottom, bands do not overlap, and within a band rectangles run from left
// to right without touching. Two bands that touch with the same spans are
// joined, so a region has one form whatever the order of the operations
// that made it. A rectangle that is empty or inverted adds nothing and
// leaves nothing of an intersection.
#pragma once

#include "framework/surface.h"

#include <vector>

class KGfxRegion {
public:
    enum Type : int { EMPTY = 1, SIMPLE = 2, COMPLEX = 3 };

    KGfxRegion() = default;
    explicit KGfxRegion(const KGfxRect& rect) { OrRect(rect); }

    void OrRect(const KGfxRect& rect);
    void OrRegion(const KGfxRegion& other);
    void AndRect(const KGfxRect& rect);
    void AndRegion(const KGfxRegion& other);
    void DiffRect(const KGfxRect& rect);
    void DiffRegion(const KGfxRegion& other);
    void SetEmpty() { m_rects.clear(); }
    // Coordinates that would leave 32 bits are held at the limit.
    void Offset(i32 dx, i32 dy);

    // The bounding box; (0, 0, 0, 0) for an empty region.
    void GetBox(KGfxRect* box) const;
    // True when the rectangle shares at least one pixel with the region.
    bool RectIn(const KGfxRect& rect) const;
    bool PointIn(i32 x, i32 y) const;
    int GetType() const;
    bool IsEmpty() const { return m_rects.empty(); }

    // Copies the rectangles into the enumeration cache and returns their
    // number; GetRect reads the cache, so it holds what the last
    // enumeration saw. False from GetRect for an index outside it.
    int GetRectCount();
    bool GetRect(int index, KGfxRect* rect) const;
    // The cache's size in bytes: it grows only when an enumeration needs
    // more, and never shrinks.
    size_t CacheCapacity() const { return m_cacheCapacity; }

    // The rectangles in band order, without touching the cache.
    const std::vector<KGfxRect>& Rects() const { return m_rects; }

    friend bool operator==(const KGfxRegion& a, const KGfxRegion& b) { return a.m_rects == b.m_rects; }

private:
    enum class Op { Or, And, Diff };
    void Combine(const std::vector<KGfxRect>& other, Op op);

    std::vector<KGfxRect> m_rects;
    std::vector<KGfxRect> m_cache;
    size_t m_cacheCapacity = 0;
};
