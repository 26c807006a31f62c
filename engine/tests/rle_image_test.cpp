/*
 * Checks the run-length image format through its validator, its encoder and a small decoder
 * written here for comparison. In a row, a byte below 128 skips that many pixels, 128 ends the
 * row, and a larger byte c is followed by c - 128 pixels. The engine calls take a pointer just
 * past the header, where the rows begin.
 */
#include "engine/little_endian.h"
#include "engine/rle_image.h"
#include "tools/forge/writers/rle_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>

using forge::Bytes;

namespace {

// An image of the given size word with these rows.
Bytes image(u16 width, u16 height, Bytes rows)
{
    Bytes out(kRleHeaderSize + rows.size(), 0);
    // Width goes in the low half and height in the high half: 5 x 2 is stored as 0x00020005.
    storeU32(out.data() + 12, u32(width) | (u32(height) << 16));
    std::copy(rows.begin(), rows.end(), out.begin() + kRleHeaderSize);
    return out;
}

bool valid(const Bytes& img, u64* used = nullptr)
{
    return RleImageIsValid(img.data() + kRleHeaderSize, img.size() - kRleHeaderSize, used);
}

// Draws an image into w x h bytes as the drawers place its pixels.
Bytes expand(const Bytes& img)
{
    // Nothing here checks bounds, so the image must already have passed valid().
    const u8* p = img.data() + kRleHeaderSize;
    const u32 w = RleWidth(p), h = RleHeight(p);
    Bytes out(size_t(w) * h, 0);
    for (u32 y = 0; y < h; ++y)
        for (u32 x = 0;;) {
            u8 c = *p++;
            if (c == 128)
                break;
            if (c < 128) {
                x += c;
                continue;
            }
            for (u32 k = 0; k < c - 128u; ++k)
                out[y * w + x++] = *p++;
        }
    return out;
}

}  // namespace

TEST(RleImage, ChecksRowsAgainstTheWidthAndTheStream)
{
    struct Case {
        const char* what;
        u16 width, height;
        Bytes rows;
        bool valid;
    } cases[] = {
        {"one pixel", 1, 1, {129, 7, 128}, true},
        {"skip and run", 5, 1, {3, 130, 1, 2, 128}, true},
        {"empty rows", 4, 2, {128, 128}, true},
        {"no rows", 0, 0, {}, true},
        {"run past the width", 4, 1, {3, 130, 1, 2, 128}, false},
        {"skip past the width", 4, 1, {5, 128}, false},
        {"row without its end", 5, 1, {3, 130, 1, 2}, false},
        {"run past the stream", 5, 1, {3, 133, 1}, false},
        {"fewer rows than the height", 2, 3, {128, 128}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(valid(image(c.width, c.height, c.rows)), c.valid) << c.what;
    u64 used = 0;
    // The first row takes five bytes and the second only its end byte, so 6 are used and the
    // trailing 99 is left alone.
    ASSERT_TRUE(valid(image(5, 2, {3, 130, 1, 2, 128, 128, 99}), &used));
    EXPECT_EQ(used, 6u);
}

TEST(RleImage, EncoderOutputIsValidAndDrawsTheSprite)
{
    // At 300 pixels a row is wider than the 127 that one skip or run can cover, so the encoder has
    // to split.
    forge::SpriteImage sprite = forge::solidSprite(300, 7, 5, true);
    // Values run from 1 to 200, never 0, so a 0 in the decoded image can only mean a transparent
    // pixel.
    for (size_t i = 0; i < sprite.pixels.size(); ++i)
        sprite.pixels[i] = static_cast<u8>(1 + i % 200);
    Bytes img = forge::rleImage(sprite);
    const u8* pixels = img.data() + kRleHeaderSize;
    EXPECT_EQ(RleWidth(pixels), 300);
    EXPECT_EQ(RleHeight(pixels), 7);
    ASSERT_TRUE(RleFlags(pixels) & kRleHasMask);
    u64 used = 0;
    ASSERT_TRUE(valid(img, &used));
    EXPECT_EQ(RleMaskOffset(pixels), used);
    Bytes drawn = expand(img);
    for (size_t i = 0; i < drawn.size(); ++i)
        ASSERT_EQ(drawn[i], sprite.isOpaque(i) ? sprite.pixels[i] : 0) << i;
    Bytes mask = forge::spriteMask(sprite);
    EXPECT_EQ(Bytes(pixels + used, pixels + used + mask.size()), mask);
}

TEST(RleImage, TheEmptyImageIsValid)
{
    EXPECT_EQ(RleWidth(EmptyRleImage()), 0);
    EXPECT_EQ(RleHeight(EmptyRleImage()), 0);
    EXPECT_TRUE(RleImageIsValid(EmptyRleImage(), 0));
}
