/*
 * Draws window captions into memory and checks single pixels of the result. A request (the window)
 * and a look (the system settings) go into winDrawCaptionImage, which returns one image with an
 * active and an inactive half. The helpers build requests and read pixels. Many expected values
 * are worked out from the defaults of CaptionLook, so a changed default changes them too.
 */
#include "platform/caption.h"

#include <gtest/gtest.h>

namespace {

// Rows lie bitmapWidth pixels apart, not captionWidth: the bitmap width is kept a multiple of 4
// and may differ.
u32 pixel(const CaptionImage& image, bool active, i32 x, i32 y)
{
    return image.half(active)[y * image.bitmapWidth + x];
}

u32 red(u32 p) { return (p >> 16) & 0xFF; }
u32 blue(u32 p) { return p & 0xFF; }

CaptionRequest request(i32 width, u32 mask, bool sizable = false)
{
    CaptionRequest r;
    r.windowWidth = width;
    r.buttonMask = mask;
    r.sizable = sizable;
    return r;
}

}  // namespace

TEST(Caption, TextColoursAreLiftedOffDark)
{
    // Colours passed here keep blue in the high byte, while pixels of the image keep it in the low
    // byte.
    EXPECT_EQ(captionTextColour(0x000000), 0xFFFFFFu);
    EXPECT_EQ(captionTextColour(0x400000), 0xB20000u);  // blue 0x40 is drawn with blue 178
    EXPECT_EQ(captionTextColour(0xC0C0C0), 0xC0C0C0u);
}

TEST(Caption, NoneOnAnEightBitDesktop)
{
    CaptionLook look;
    look.desktopBits = 8;
    EXPECT_FALSE(winDrawCaptionImage(request(300, 7), look).on);
}

TEST(Caption, RampRisesToTheCaptionColour)
{
    CaptionLook look;  // active: navy (0, 0, 128)
    // Without a sizing border 3 pixels go on both sides: 206 - 2 * 3 = 200.
    CaptionImage image = winDrawCaptionImage(request(206, 0), look);
    ASSERT_TRUE(image.on);
    EXPECT_EQ(image.captionWidth, 200);
    EXPECT_EQ(image.bitmapWidth, 200);
    // The first row is halved: 0, then 128 * x / 200 in 16.16, over two.
    EXPECT_EQ(pixel(image, true, 0, 0), 0u);
    // The step 128 * 65536 / 200 is cut to 41943, so x = 100 gives 63, not 64, and half of that is
    // 31.
    EXPECT_EQ(pixel(image, true, 100, 0), 31u);
    EXPECT_EQ(pixel(image, true, 199, 0), 63u);
    // Lower rows are the mean of four: they darken toward the first row.
    EXPECT_EQ(pixel(image, true, 0, 5), 0u);
    EXPECT_LT(blue(pixel(image, true, 199, 1)), 127u);
    EXPECT_GT(blue(pixel(image, true, 199, 17)), blue(pixel(image, true, 199, 1)));
    // The inactive half is grey.
    u32 grey = pixel(image, false, 199, 0);
    EXPECT_EQ(red(grey), blue(grey));
}

TEST(Caption, NarrowWindowsNeverDivideByZero)
{
    CaptionLook look;
    for (i32 width = -5; width <= 80; ++width) {
        CaptionImage image = winDrawCaptionImage(request(width, 7, true), look);
        i32 inset = look.borderWidth + 3;
        // Negative and tiny widths must give no image, not a zero or negative size to divide by.
        ASSERT_EQ(image.on, width > 2 * inset) << width;
        if (!image.on)
            continue;
        EXPECT_EQ(image.bitmapWidth % 4, 0);
        if (image.captionWidth <= 3 * look.buttonWidth) {
            // No ramp: the whole first row is the colour, halved.
            EXPECT_EQ(pixel(image, true, 0, 0), 64u) << width;
        }
    }
}

TEST(Caption, AStripGivesTheColour)
{
    std::vector<u32> strip(32 * 8, 0x808080);
    CaptionRequest r = request(106, 0);
    r.strip = strip.data();
    r.stripWidth = 8;
    CaptionImage image = winDrawCaptionImage(r, CaptionLook{});
    ASSERT_TRUE(image.on);
    EXPECT_EQ(pixel(image, false, 50, 0), 0x1F1F1Fu);  // 0x3F times one half
    EXPECT_EQ(pixel(image, true, 50, 0), 0x1F1F0Fu);   // blue at a quarter in the active half
    for (i32 y = 0; y < image.captionHeight; ++y)
        for (i32 x = 0; x < image.captionWidth; ++x) {
            u32 inactive = pixel(image, false, x, y), active = pixel(image, true, x, y);
            ASSERT_EQ(blue(inactive), red(inactive));
            // Integer halves: 31 / 2 is 15, the 0x0F checked above.
            ASSERT_EQ(blue(active), red(active) / 2);
        }
}

TEST(Caption, DithersOnSixteenBitDesktopsAndDrawsTitleAndButtons)
{
    CaptionLook look;
    look.desktopBits = 16;
    CaptionRequest r = request(306, CAPTION_CLOSE);
    r.title = "Spy";
    CaptionImage image = winDrawCaptionImage(r, look);
    ASSERT_TRUE(image.on);
    i32 closeLeft, closeWidth;
    ASSERT_TRUE(captionButtonRect(image, look, r.buttonMask, CAPTION_CLOSE, &closeLeft, &closeWidth));
    EXPECT_EQ(closeLeft + closeWidth, image.captionWidth - 2);
    EXPECT_EQ(pixel(image, true, closeLeft, 2), 0xFFFFFFu);      // the button's light edge
    EXPECT_EQ(pixel(image, true, closeLeft + 2, 3), 0xC0C0C0u);  // its face
    i32 minimizeLeft, width;
    EXPECT_FALSE(captionButtonRect(image, look, r.buttonMask, CAPTION_MINIMIZE, &minimizeLeft, &width));
    // Dithering leaves 16 levels, the multiples of 17 from 0 to 255. The scan stops at the button,
    // whose face 0xC0 = 192 is not one of them.
    for (i32 y = 0; y < image.captionHeight; ++y)
        for (i32 x = 0; x < closeLeft; ++x)
            ASSERT_EQ(blue(pixel(image, true, x, y)) % 17, 0u) << x << "," << y;
    // The navy ramp has no red, so strong red here must come from the title.
    u32 brightest = 0;
    for (i32 y = 0; y < image.captionHeight; ++y)
        for (i32 x = 0; x < 40; ++x)
            brightest = std::max(brightest, red(pixel(image, true, x, y)));
    EXPECT_GE(brightest, 200u);  // the white title
}
