/*
 * Checks surfaces in memory from attaching a buffer through views, clipping, pixel access and
 * image copies, then the row operations beneath them and the block allocator. A surface must be
 * attached and then locked before drawing has an effect, and several tests draw while unlocked to
 * show that nothing happens. Expected pixels are mostly spelled out per depth, because one, two,
 * three and four byte pixels must all behave alike.
 */
#include "framework/block_alloc.h"
#include "framework/image.h"
#include "framework/memory_surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct AttachCase {
    // A pitch of 0 asks Attach to work one out; any other value is used as given if a row fits
    // into it.
    u32 width, height, format, pitch;
    bool ok;
    // Compared only when ok is true.
    u32 expectedPitch;
};

// The computed pitch is the row's bytes rounded up to a multiple of 4: three 1-byte pixels take 4,
// and five 3-byte pixels take 15, rounded to 16. In the last case 0x40000000 pixels of 4 bytes
// make exactly 2^32, which a u32 pitch cannot hold.
TEST(MemorySurface, AttachTakesTheAlignedPitchAndRefusesWhatCannotBeDrawn)
{
    const AttachCase cases[] = {
        {640, 480, 3, 0, true, 1280},
        {3, 2, 1, 0, true, 4},
        {5, 1, 4, 0, true, 16},
        {640, 480, 3, 2048, true, 2048},
        {640, 480, 3, 1000, false, 0},        // shorter than a row
        {640, 480, 10, 0, false, 0},          // no such format
        {640, 480, 0, 0, false, 0},           // a format without pixels
        {0x40000000, 1, 6, 0, false, 0},      // the aligned pitch would wrap
    };
    for (const AttachCase& c : cases) {
        KGfxMemorySurface s;
        EXPECT_EQ(s.Attach(c.width, c.height, c.format, c.pitch, nullptr), c.ok) << c.width << "x" << c.height << " " << c.format;
        if (c.ok) {
            EXPECT_EQ(s.m_pitch, c.expectedPitch);
            EXPECT_TRUE(s.OwnsBuffer());
        } else {
            EXPECT_FALSE(s.m_hasOps);
            EXPECT_FALSE(s.Lock());
        }
    }
}

TEST(MemorySurface, InitShowsTheWholeSurfaceInWhiteAndLocksNest)
{
    // Ten rows of 64 bytes, exactly 32 two-byte pixels each. The caller provides this buffer, so
    // the surface must not claim to own it.
    std::vector<u8> memory(64 * 10);
    KGfxMemorySurface s;
    ASSERT_TRUE(s.Attach(32, 10, 3, 64, memory.data()));
    EXPECT_FALSE(s.OwnsBuffer());
    EXPECT_EQ(s.m_view, (KGfxRect{0, 0, 32, 10}));
    EXPECT_EQ(s.m_clip, s.m_view);
    EXPECT_EQ(s.m_originX, 0);
    EXPECT_EQ(s.m_color, 0xFFFFFFu);
    EXPECT_EQ(s.m_fillPattern, 0xFFFFFFFFu);
    EXPECT_EQ(s.m_rasterOp, KGFX_ROP_COPY);

    // The pixel pointer is set only while locked. Locks are counted, so after two locks and one
    // unlock it is still there, and an unlock without a lock returns false.
    EXPECT_EQ(s.m_pixels, nullptr);
    s.Lock();
    s.Lock();
    s.Unlock();
    EXPECT_EQ(s.m_pixels, memory.data());
    s.Unlock();
    EXPECT_EQ(s.m_pixels, nullptr);
    EXPECT_FALSE(s.Unlock());
}

TEST(MemorySurface, ViewOriginAndClipStayInsideTheSurface)
{
    KGfxMemorySurface s;
    ASSERT_TRUE(s.Attach(100, 50, 1, 0, nullptr));

    s.SetViewRect(10, 20, 300, 40);  // 290 wide from origin 0: cut to 100
    EXPECT_EQ(s.m_view, (KGfxRect{10, 20, 110, 40}));
    // The view's size is limited to what lies right of and below the origin. Here that is 100 - 60
    // = 40 across and 50 - 40 = 10 down, so from (10, 20) the edges move to 50 and 30.
    EXPECT_TRUE(s.SetOrigin(60, 40));
    EXPECT_EQ(s.m_view, (KGfxRect{10, 20, 50, 30}));

    s.SetClipRect(0, 0, 5, 5);  // outside the view
    EXPECT_EQ(s.m_clip, (KGfxRect{0, 0, 0, 0}));
    // The clip is cut to the view (10, 20, 50, 30): top rises from 0 to 20 and right falls from
    // 100 to 50.
    s.SetClipRect(15, 0, 100, 25);
    EXPECT_EQ(s.m_clip, (KGfxRect{15, 20, 50, 25}));

    // An origin exactly on the far edge is allowed and leaves an empty view. One step beyond, or
    // below 0, is refused and the old origin stays.
    EXPECT_TRUE(s.SetOrigin(100, 0));
    EXPECT_EQ(s.m_view.Width(), 0);
    EXPECT_FALSE(s.SetOrigin(-1, 0));
    EXPECT_FALSE(s.SetOrigin(0, 51));
    EXPECT_EQ(s.m_originX, 100);
}

// Each depth fills, plots and reads the same way; 24-bit pixels keep colour
// bits 0-7 in their first byte in every operation.
TEST(MemorySurface, EveryDepthFillsPlotsAndReadsItsPixels)
{
    for (u32 format : {1u, 3u, 4u, 6u}) {
        KGfxMemorySurface s;
        ASSERT_TRUE(s.Attach(9, 4, format, 0, nullptr));
        const u32 bytes = s.BytesPerPixel();
        // Cuts the colour to the pixel size: 0xEE, 0xFFEE and 0xC0FFEE for one to three bytes.
        // Four bytes get a mask of their own, since shifting a 32-bit 1 by 32 is undefined.
        const u32 colour = 0x00C0FFEEu & (bytes == 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1);
        s.Lock();
        s.SetColor(colour);
        // Right and bottom are exclusive, so this fills columns 1 to 7 of rows 1 and 2.
        s.FillRect(1, 1, 8, 3);   // a 7-pixel row
        s.FillRect(4, 0, 4, 4);   // no columns: nothing
        for (i32 y = 0; y < 4; ++y)
            for (i32 x = 0; x < 9; ++x)
                EXPECT_EQ(s.GetPixel(x, y), (x >= 1 && x < 8 && y >= 1 && y < 3) ? colour : 0u) << format << " " << x << "," << y;
        if (bytes == 3) {
            EXPECT_EQ(s.PixelAt(1, 1)[0], colour & 0xFF);
        }

        s.SetColor(0x0F);
        // The operations build on the pixel left by the one before. In one byte, 0xEE xor 0x0F
        // gives 0xE1, and the and that follows leaves 0x01.
        s.m_rasterOp = KGFX_ROP_XOR;
        s.PutPixel(1, 1);
        EXPECT_EQ(s.GetPixel(1, 1), colour ^ 0x0F);
        s.m_rasterOp = KGFX_ROP_AND;
        s.PutPixel(1, 1);
        EXPECT_EQ(s.GetPixel(1, 1), (colour ^ 0x0F) & 0x0F);
        // (0, 0) lies outside the fill and is still 0, so the or leaves just the pen colour.
        s.m_rasterOp = KGFX_ROP_OR;
        s.PutPixel(0, 0);
        EXPECT_EQ(s.GetPixel(0, 0), 0x0Fu);
        s.m_rasterOp = 7;  // no such op: nothing
        s.PutPixel(0, 3);
        EXPECT_EQ(s.GetPixel(0, 3), 0u);

        // Off the surface nothing is read or written.
        s.PutPixel(-1, 0);
        s.PutPixel(9, 0);
        EXPECT_EQ(s.GetPixel(9, 0), 0u);
        s.Unlock();
        s.FillRect(0, 0, 9, 4);  // unlocked: nothing
        s.Lock();
        EXPECT_EQ(s.GetPixel(0, 3), 0u);
    }
}

// The fill pattern is a 32-bit word: a 1-byte colour appears in it four times, a 2-byte colour
// twice, and wider colours once.
TEST(MemorySurface, FillPatternsRepeatTheColour)
{
    const struct {
        u32 format, colour, pattern;
    } cases[] = {{1, 0xAB, 0xABABABAB}, {3, 0x1234, 0x12341234}, {4, 0x123456, 0x123456}, {6, 0x12345678, 0x12345678}};
    for (const auto& c : cases) {
        KGfxMemorySurface s;
        ASSERT_TRUE(s.Attach(4, 4, c.format, 0, nullptr));
        s.SetColor(c.colour);
        s.SetBackColor(c.colour);
        EXPECT_EQ(s.m_fillPattern, c.pattern);
        EXPECT_EQ(s.m_backPattern, c.pattern);
    }
}

TEST(MemorySurface, RowOperationsCopyKeyAndStretch)
{
    const KGfxSurfaceOps& ops = *KGfxSurfaceOpsFor(16);
    const u16 src[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    u16 dst[2][4] = {};
    // Three columns are copied, so the fourth stays 0. The key has a bit above 16 that no pixel
    // can have; 6 is skipped only because the key is cut to the pixel size.
    ops.BlitKeyed(reinterpret_cast<u8*>(dst), 8, reinterpret_cast<const u8*>(src), 8, 3, 2, 0x10006);  // key's low 16 bits: 6
    EXPECT_EQ(std::vector<u16>(&dst[0][0], &dst[0][0] + 8), (std::vector<u16>{1, 2, 3, 0, 5, 0, 7, 0}));

    u16 row[4] = {};
    const u16 two[2] = {10, 20};
    // The ends of both rows line up: i * (2 - 1) / (4 - 1) picks source 0, 0, 0, 1. Plain scaling
    // by i * 2 / 4 would give 10, 10, 20, 20.
    ops.StretchBlit(reinterpret_cast<u8*>(row), 4, 1, 8, reinterpret_cast<const u8*>(two), 2, 1, 4);
    EXPECT_EQ(std::vector<u16>(row, row + 4), (std::vector<u16>{10, 10, 10, 20}));
    ops.StretchBlit(reinterpret_cast<u8*>(row), 0, 1, 8, reinterpret_cast<const u8*>(two), 2, 1, 4);  // no width: nothing
    EXPECT_EQ(row[0], 10);

    u8 bytes[3 * 4] = {};
    const KGfxSurfaceOps& ops24 = *KGfxSurfaceOpsFor(24);
    ops24.FillSpan(bytes, 2, 0x112233);
    // A pitch of 3 puts the column's second pixel directly after its first, so the two calls fill
    // all 12 bytes, each pixel low byte first.
    ops24.FillColumn(bytes + 6, 3, 2, 0xAABBCC);
    EXPECT_EQ(std::vector<u8>(bytes, bytes + 12), (std::vector<u8>{0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA}));
    const u8 key[6] = {0x33, 0x22, 0x11, 0x01, 0x02, 0x03};
    u8 out[6] = {9, 9, 9, 9, 9, 9};
    // The first source pixel equals the key, so its three bytes in out keep their 9s.
    ops24.BlitKeyed(out, 6, key, 6, 2, 1, 0x112233);
    EXPECT_EQ(std::vector<u8>(out, out + 6), (std::vector<u8>{9, 9, 9, 1, 2, 3}));
    ops24.CopySpan(out, key, 1);
    EXPECT_EQ(out[0], 0x33);
    EXPECT_EQ(KGfxSurfaceOpsFor(15), nullptr);
}

TEST(MemorySurface, BlitImageCutsThePartToImageAndSurface)
{
    KGfxImage image;
    KGfxImageHeader h;
    h.flags = KGFX_IMAGE_PLAIN;
    h.width = 4;
    h.height = 4;
    h.format = 1;
    ASSERT_TRUE(image.Create(h, nullptr, false, nullptr, false));
    // Pixel (x, y) holds y * 4 + x + 1, so a value read back tells which source pixel it came
    // from. Rows are addressed by pitch, which need not equal the width.
    for (u32 i = 0; i < 16; ++i)
        image.m_pixels[i / 4 * image.m_header.pitch + i % 4] = static_cast<u8>(i + 1);

    KGfxMemorySurface s;
    ASSERT_TRUE(s.Attach(4, 4, 1, 0, nullptr));
    s.BlitImage(image, 0, 0, 4, 4, 0, 0, 0, 0);  // unlocked: nothing
    s.Lock();
    EXPECT_EQ(s.GetPixel(0, 0), 0u);
    // The target row -1 is cut off, and the source starts one row lower to match. (2, 0) then
    // shows source (1, 1), value 6, and (3, 2) shows source (2, 3), value 15. Row 3 would need
    // source row 4, which the image lacks, so it stays 0.
    s.BlitImage(image, 2, -1, 10, 10, 1, 0, 0, 0);
    EXPECT_EQ(s.GetPixel(2, 0), 6u);   // source (1, 1)
    EXPECT_EQ(s.GetPixel(3, 2), 15u);  // source (2, 3)
    EXPECT_EQ(s.GetPixel(1, 0), 0u);
    EXPECT_EQ(s.GetPixel(2, 3), 0u);

    KGfxMemorySurface wide;
    ASSERT_TRUE(wide.Attach(4, 4, 3, 0, nullptr));
    wide.Lock();
    wide.BlitImage(image, 0, 0, 4, 4, 0, 0, 0, 0);  // another depth: nothing
    EXPECT_EQ(wide.GetPixel(0, 0), 0u);
}

// A new block goes to the front of the chain, so freeing from head reaches both.
TEST(BlockAlloc, BlocksChainAndFreeTogether)
{
    KGfxBlock* head = nullptr;
    KGfxBlock* first = KGfxBlockAlloc(head, 4, 24);
    KGfxBlock* second = KGfxBlockAlloc(head, 2, 8);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(head, second);
    EXPECT_EQ(second->next, first);
    EXPECT_EQ(first->next, nullptr);
    // Writes the whole record area of 4 * 24 bytes, which must be the block's own.
    std::memset(first->Records(), 0xFF, 4 * 24);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first->Records()) % alignof(std::max_align_t), 0u);
    // A request too large to meet returns null and leaves the chain as it was.
    EXPECT_EQ(KGfxBlockAlloc(head, 0xFFFFFFFF, 0xFFFFFFFF), nullptr);
    EXPECT_EQ(head, second);
    KGfxBlockFreeAll(head);
}

}  // namespace
