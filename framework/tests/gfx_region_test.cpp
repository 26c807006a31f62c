/*
 * Checks KGfxRegion, a set of pixels held as a list of rectangles, against a plain bitmap and
 * against worked examples. The random test applies the same operation to a region and to a bitset,
 * then compares the pixels, the form of the list, the bounding box and the hit tests. The other
 * tests pin what a bitmap can't show: that equal sets have equal lists, the order of enumeration
 * and the cache behind it, the coordinate limit, and a region combined with itself.
 */
#include "framework/gfx_region.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>

namespace {

constexpr int kSide = 24;
using Pixels = std::bitset<kSide * kSide>;

// Right and bottom are exclusive, and an empty or inverted rectangle sets nothing because a loop
// never runs. The clamps keep the index inside the bitset: {22, 0, 30, 1} sets only x 22 and 23.
Pixels pixelsOf(const KGfxRect& r)
{
    Pixels p;
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, kSide); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, kSide); ++x)
            p.set(y * kSide + x);
    return p;
}

// The rectangles are ORed together, so an overlap between two of them goes unseen here;
// expectBanded is what catches it.
Pixels pixelsOf(const KGfxRegion& region)
{
    Pixels p;
    for (const KGfxRect& r : region.Rects())
        p |= pixelsOf(r);
    return p;
}

// The banded form: every rectangle non-empty, bands sorted and apart,
// rectangles of a band sorted and apart, touching bands with the same spans
// joined.
void expectBanded(const KGfxRegion& region)
{
    const auto& rects = region.Rects();
    for (size_t i = 0; i < rects.size(); ++i) {
        const KGfxRect& r = rects[i];
        // A failed ASSERT leaves only this helper, and the calling test goes on with its next
        // line.
        ASSERT_FALSE(r.IsEmpty());
        if (i == 0)
            continue;
        const KGfxRect& p = rects[i - 1];
        // Comparing neighbours is enough in a sorted list. {0, 0, 4, 4} followed by {4, 0, 8, 4}
        // fails, because 4 < 4 is false: the two must be the single rectangle {0, 0, 8, 4}.
        if (p.top == r.top) {
            ASSERT_EQ(p.bottom, r.bottom);
            ASSERT_LT(p.right, r.left) << "rectangles of a band must not touch";
        } else {
            ASSERT_LE(p.bottom, r.top) << "bands must not overlap";
        }
    }
    // Collect bands and check that touching ones differ.
    std::vector<std::pair<KGfxRect, std::vector<std::pair<int, int>>>> bands;
    for (const KGfxRect& r : rects) {
        if (bands.empty() || bands.back().first.top != r.top)
            bands.push_back({r, {}});
        bands.back().second.push_back({r.left, r.right});
    }
    for (size_t i = 1; i < bands.size(); ++i) {
        // Only bands that touch are compared. With a gap between them, as 0..4 and 6..8, equal
        // spans are right, since one rectangle can't cover both.
        if (bands[i - 1].first.bottom == bands[i].first.top) {
            EXPECT_NE(bands[i - 1].second, bands[i].second) << "touching bands with the same spans are one band";
        }
    }
}

KGfxRect randomRect(std::mt19937& rng)
{
    // Both ends are included, so an edge may lie at 24, the bitmap's exclusive bound. With only 25
    // values, shared and touching edges come up often.
    std::uniform_int_distribution<int> coord(0, kSide);
    // Some rectangles come inverted or empty on purpose.
    return {coord(rng), coord(rng), coord(rng), coord(rng)};
}

TEST(GfxRegion, OperationsMatchAPerPixelReference)
{
    // The fixed seed makes a failure repeatable, and the message names its round and step.
    std::mt19937 rng(1234);
    for (int round = 0; round < 400; ++round) {
        KGfxRegion region;
        Pixels reference;
        for (int step = 0; step < 12; ++step) {
            KGfxRegion other;
            Pixels otherPixels;
            const int parts = static_cast<int>(rng() % 3) + 1;
            for (int k = 0; k < parts; ++k) {
                const KGfxRect r = randomRect(rng);
                other.OrRect(r);
                if (!r.IsEmpty())
                    otherPixels |= pixelsOf(r);
            }
            const KGfxRect r = randomRect(rng);
            // An empty r still matters to the AND case, which must clear both sides; OR and DIFF
            // with it must change neither.
            const Pixels rp = r.IsEmpty() ? Pixels{} : pixelsOf(r);
            switch (rng() % 6) {
            case 0: region.OrRect(r), reference |= rp; break;
            case 1: region.AndRect(r), reference &= rp; break;
            case 2: region.DiffRect(r), reference &= ~rp; break;
            case 3: region.OrRegion(other), reference |= otherPixels; break;
            case 4: region.AndRegion(other), reference &= otherPixels; break;
            case 5: region.DiffRegion(other), reference &= ~otherPixels; break;
            }
            ASSERT_EQ(pixelsOf(region), reference) << "round " << round << " step " << step;
            expectBanded(region);

            // The box, RectIn and PointIn agree with the pixels.
            KGfxRect box;
            region.GetBox(&box);
            if (reference.none()) {
                EXPECT_EQ(box, KGfxRect{});
                EXPECT_EQ(region.GetType(), KGfxRegion::EMPTY);
            } else {
                // The box must hold every pixel and also be tight, so each one-pixel strip along
                // its edges needs a pixel. For {3, 2, 9, 7} the left strip is {3, 2, 4, 7} and the
                // bottom one {3, 6, 9, 7}.
                Pixels outside = reference & ~pixelsOf(box);
                EXPECT_TRUE(outside.none());
                EXPECT_TRUE((reference & pixelsOf({box.left, box.top, box.left + 1, box.bottom})).any());
                EXPECT_TRUE((reference & pixelsOf({box.right - 1, box.top, box.right, box.bottom})).any());
                EXPECT_TRUE((reference & pixelsOf({box.left, box.top, box.right, box.top + 1})).any());
                EXPECT_TRUE((reference & pixelsOf({box.left, box.bottom - 1, box.right, box.bottom})).any());
            }
            const KGfxRect probe = randomRect(rng);
            // One shared pixel is enough for RectIn; the probe need not lie wholly inside.
            EXPECT_EQ(region.RectIn(probe), !probe.IsEmpty() && (reference & pixelsOf(probe)).any());
            const int px = static_cast<int>(rng() % kSide), py = static_cast<int>(rng() % kSide);
            EXPECT_EQ(region.PointIn(px, py), reference.test(py * kSide + px));
        }
    }
}

TEST(GfxRegion, OneSetOfPixelsHasOneForm)
{
    // Two halves added in either order, or the whole at once, are the same
    // region; so is an L shape made by union and by difference.
    KGfxRegion a, b, whole({0, 0, 10, 10});
    // a's halves meet at y 5 with the same span, so two bands must join; b's meet at x 5, so two
    // rectangles within a band must join.
    a.OrRect({0, 0, 10, 5});
    a.OrRect({0, 5, 10, 10});
    b.OrRect({5, 0, 10, 10});
    b.OrRect({0, 0, 5, 10});
    EXPECT_EQ(a, whole);
    EXPECT_EQ(b, whole);
    EXPECT_EQ(whole.GetType(), KGfxRegion::SIMPLE);

    KGfxRegion l1, l2({0, 0, 10, 10});
    // Band 0..6 keeps the span 0..4. In band 6..10 the pieces touch at x 4 and join to 0..10,
    // which is also what the cut leaves of l2.
    l1.OrRect({0, 0, 4, 10});
    l1.OrRect({4, 6, 10, 10});
    l2.DiffRect({4, 0, 10, 6});
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(l1.GetType(), KGfxRegion::COMPLEX);
}

TEST(GfxRegion, EnumeratesInBandsTopToBottomLeftToRight)
{
    KGfxRegion r;
    r.OrRect({20, 10, 30, 20});
    r.OrRect({0, 0, 10, 20});
    r.OrRect({40, 15, 50, 25});
    const KGfxRect expected[] = {
        {0, 0, 10, 10},                                      // band 0..10
        {0, 10, 10, 15}, {20, 10, 30, 15},                   // band 10..15
        {0, 15, 10, 20}, {20, 15, 30, 20}, {40, 15, 50, 20}, // band 15..20
        {40, 20, 50, 25},                                    // band 20..25
    };
    ASSERT_EQ(r.GetRectCount(), 7);
    KGfxRect got;
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(r.GetRect(i, &got));
        EXPECT_EQ(got, expected[i]) << i;
    }
    EXPECT_FALSE(r.GetRect(7, &got));
    EXPECT_FALSE(r.GetRect(-1, &got));
}

// GetRectCount takes a snapshot of the region and GetRect reads from it, so a change to the region
// isn't seen until the next count.
TEST(GfxRegion, TheEnumerationCacheKeepsWhatItSawAndOnlyGrows)
{
    KGfxRegion r;
    r.OrRect({0, 0, 4, 4});
    r.OrRect({8, 8, 12, 12});
    r.OrRect({16, 16, 20, 20});
    ASSERT_EQ(r.GetRectCount(), 3);
    const size_t capacity = r.CacheCapacity();
    EXPECT_EQ(capacity, 3 * sizeof(KGfxRect));

    r.SetEmpty();
    KGfxRect got;
    ASSERT_TRUE(r.GetRect(2, &got));  // the last enumeration, not the region
    EXPECT_EQ(got, (KGfxRect{16, 16, 20, 20}));
    // Counting again replaces the snapshot with an empty one but keeps the memory for three
    // rectangles.
    EXPECT_EQ(r.GetRectCount(), 0);
    EXPECT_EQ(r.CacheCapacity(), capacity);
    EXPECT_FALSE(r.GetRect(0, &got));
}

TEST(GfxRegion, EmptyAndInvertedRectanglesCountAsNothing)
{
    // In order: no width, no height, left beyond right, top beyond bottom.
    const KGfxRect nothing[] = {{5, 5, 5, 9}, {5, 5, 9, 5}, {9, 5, 5, 9}, {5, 9, 9, 5}};
    for (const KGfxRect& n : nothing) {
        KGfxRegion r({0, 0, 10, 10});
        r.OrRect(n);
        EXPECT_EQ(r, KGfxRegion({0, 0, 10, 10}));
        r.DiffRect(n);
        EXPECT_EQ(r, KGfxRegion({0, 0, 10, 10}));
        EXPECT_FALSE(r.RectIn(n));
        r.AndRect(n);
        EXPECT_EQ(r.GetType(), KGfxRegion::EMPTY);
    }
}

TEST(GfxRegion, OffsetMovesAndHoldsCoordinatesAtTheLimit)
{
    KGfxRegion r;
    r.OrRect({0, 0, 4, 4});
    r.OrRect({6, 2, 8, 8});
    KGfxRegion moved = r;
    moved.Offset(10, -2);
    KGfxRegion expected;
    expected.OrRect({10, -2, 14, 2});
    expected.OrRect({16, 0, 18, 6});
    EXPECT_EQ(moved, expected);

    KGfxRegion far({INT32_MAX - 4, 0, INT32_MAX - 2, 2});
    far.Offset(10, 0);  // both edges held at the limit: nothing is left
    EXPECT_TRUE(far.IsEmpty());
    KGfxRegion edge({INT32_MAX - 10, 0, INT32_MAX - 2, 2});
    // The right edge would pass the limit by 3 and is held there while the left moves the full 5,
    // so the width shrinks from 8 to 5.
    edge.Offset(5, 0);
    EXPECT_EQ(edge, KGfxRegion({INT32_MAX - 5, 0, INT32_MAX, 2}));
}

TEST(GfxRegion, CombiningARegionWithItself)
{
    KGfxRegion r;
    r.OrRect({0, 0, 4, 4});
    r.OrRect({2, 2, 6, 6});
    const KGfxRegion before = r;
    // Source and target are the same object, so an operation that overwrote its list while still
    // reading it would fail here.
    r.OrRegion(r);
    EXPECT_EQ(r, before);
    r.AndRegion(r);
    EXPECT_EQ(r, before);
    r.DiffRegion(r);
    EXPECT_TRUE(r.IsEmpty());
}

}  // namespace
