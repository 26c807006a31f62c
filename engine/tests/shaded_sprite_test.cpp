/*
 * Checks shaded sprites from the blur that makes a shade, through blending it onto 8-bit and
 * 16-bit screens, to the cache that holds finished shades. The fixture swaps the lookup tables for
 * simple arithmetic and encodes one-pixel sprites, so each expected shade can be worked out by
 * hand. Every test shares the global tables and the cache, which is emptied before and after each
 * one.
 */
#include "engine/palette.h"
#include "engine/rle_image.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "engine/tests/test_screen.h"
#include "tools/forge/writers/rle_encoder.h"

#include <gtest/gtest.h>

#include <deque>

using forge::Bytes;

namespace {

class ShadedSprites : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeShadedSprites();
        // Luminance is the identity, so a dot of 200 shades to 200 / 4 = 50. At 8 bits that picks
        // index 50 / 2 + 1 = 26, and a screen pixel d becomes 26 ^ d.
        for (u32 i = 0; i < 256; ++i) {
            LuminanceTable[i] = static_cast<u8>(i);
            ShadeIndexTable[i] = static_cast<u8>(i / 2 + 1);
            ShadeTable16[i] = static_cast<u16>(i * 0x0841 & 0xF7DE);
            for (u32 d = 0; d < 256; ++d)
                BlendTable[i][d] = static_cast<u8>(i ^ d);
        }
        // Clears the lowest bit of each 5-6-5 channel, so halving a sum of two masked pixels moves
        // no bit into the channel below.
        AverageMask = 0xF7DE;
    }
    void TearDown() override { FreeShadedSprites(); }

    // A frame of a w x h sprite with one opaque pixel of colour 200 at (px, py).
    const AnimFrame* dot(u16 w, u16 h, u16 px, u16 py)
    {
        forge::SpriteImage s;
        s.width = w;
        s.height = h;
        s.pixels.assign(size_t(w) * h, 0);
        s.pixels[size_t(py) * w + px] = 200;
        images_.push_back(forge::rleImage(s));
        AnimFrame& f = frames_.emplace_back();
        f.width = w;
        f.height = h;
        // The frame points past the header into the encoded bytes, so those bytes must outlive
        // every draw of it.
        f.image = images_.back().data() + kRleHeaderSize;
        return &f;
    }

private:
    // Deques keep earlier elements in place as they grow, so frames already handed out by dot stay
    // valid.
    std::deque<Bytes> images_;
    std::deque<AnimFrame> frames_;
};

}  // namespace

TEST_F(ShadedSprites, TheShadeIsAQuarterOfTheLuminancesThreePixelsAway)
{
    // The 0xEE fill shows that the blur writes zeros too, not just the shaded pixels.
    Bytes source(11 * 11, 0), shade(11 * 11, 0xEE);
    source[5 * 11 + 5] = 200;
    BlurImage8(source.data(), 11, 11, shade.data());
    Bytes expected(11 * 11, 0);
    for (auto [x, y] : {std::pair{5, 2}, {5, 8}, {2, 5}, {8, 5}})
        expected[size_t(y) * 11 + x] = 50;
    EXPECT_EQ(shade, expected);
}

TEST_F(ShadedSprites, ShadesBlendOverTheScreenAtBothDepthsAndClip)
{
    const AnimFrame* f = dot(11, 11, 5, 5);
    for (i32 bpp : {8, 16}) {
        TestScreen expected(12, 10, bpp);
        // Placed at (-1, -1): the shade pixels land at (4, 1), (4, 7), (1, 4), (7, 4).
        for (auto [x, y] : {std::pair{4, 1}, {4, 7}, {1, 4}, {7, 4}}) {
            const u32 d = expected.at(x, y);
            expected.set(x, y, bpp == 8 ? BlendTable[ShadeIndexTable[50]][d] : (ShadeTable16[50] + (d & AverageMask)) >> 1);
        }
        TestScreen drawn(12, 10, bpp);
        DrawShadedSprite(-1, -1, f, 0);
        EXPECT_EQ(drawn.bytes(), expected.bytes()) << bpp;
    }

    // Mirrored, x names the rightmost column: pixel 4 lands at 13 - 4 = 9.
    const AnimFrame* offCentre = dot(11, 11, 4, 5);
    TestScreen expected(16, 12, 8);
    for (auto [x, y] : {std::pair{9, 2}, {9, 8}, {6, 5}, {12, 5}}) {
        const u32 d = expected.at(x, y);
        expected.set(x, y, BlendTable[ShadeIndexTable[50]][d]);
    }
    TestScreen drawn(16, 12, 8);
    DrawShadedSprite(13, 0, offCentre, 1);
    // Columns -12 to -2, so no pixel reaches the screen.
    DrawShadedSprite(-12, 0, offCentre, 0);  // wholly off the screen
    EXPECT_EQ(drawn.bytes(), expected.bytes());
}

TEST_F(ShadedSprites, TheCacheKeepsEightShadesAndReplacesTheLeastRecentlyUsed)
{
    TestScreen screen(16, 16, 8);
    std::vector<const AnimFrame*> frames;
    for (u16 i = 0; i < 9; ++i)
        frames.push_back(dot(static_cast<u16>(7 + i), 7, 3, 3));

    // The cache has just been emptied.
    DrawShadedSprite(0, 0, frames[0], 0);
    EXPECT_EQ(ShadedSpriteCache[0].image, frames[0]->image) << "all ages equal: entry 0";
    const u8* shade = ShadedSpriteCache[0].shade;
    DrawShadedSprite(0, 0, frames[0], 0);
    EXPECT_EQ(ShadedSpriteCache[0].shade, shade) << "found again, not rebuilt";
    DrawShadedSprite(0, 0, frames[0], 1);
    EXPECT_EQ(ShadedSpriteCache[1].image, frames[0]->image) << "the mirrored shade is its own entry";
    EXPECT_EQ(ShadedSpriteCache[1].mirrored, 1);

    // Six more shades fill entries 2 to 7, leaving the mirrored one in entry 1 second oldest after
    // entry 0.
    for (i32 i = 1; i < 7; ++i)
        DrawShadedSprite(0, 0, frames[i], 0);
    for (i32 i = 0; i < 8; ++i)
        ASSERT_NE(ShadedSpriteCache[i].shade, nullptr) << i;
    DrawShadedSprite(0, 0, frames[0], 0);  // entry 0 is recent again
    DrawShadedSprite(0, 0, frames[8], 0);  // replaces the mirrored one, the oldest
    EXPECT_EQ(ShadedSpriteCache[1].image, frames[8]->image);
    EXPECT_EQ(ShadedSpriteCache[1].mirrored, 0);
    EXPECT_EQ(ShadedSpriteCache[0].image, frames[0]->image);

    FreeShadedSprites();
    for (const ShadedSprite& e : ShadedSpriteCache) {
        EXPECT_EQ(e.shade, nullptr);
        EXPECT_EQ(e.image, nullptr);
        // Freed entries share one age, so the next shade goes to entry 0 again.
        EXPECT_EQ(e.age, 65536u);
    }
}
