/*
 * Paints a window's title bar twice into one bitmap, first the inactive half and then the active
 * one. For each half winDrawCaptionImage lays down the colour ramp, a black title, a blur, an
 * optional strip pattern, the title in its real colour, a dither for low colour depths, and last
 * the buttons and icon. The order carries the effect: the blur turns the black title into a
 * shadow, and whatever is drawn after the dither keeps its exact colours. Colours come in as
 * COLORREFs and pass through toPixel before they are drawn.
 */
#include "platform/caption.h"

#include "host/text.h"

#include <algorithm>
#include <bit>

namespace {

constexpr u8 kDither[8][8] = {
    {0, 11, 2, 14, 0, 12, 3, 15}, {7, 3, 10, 6, 8, 4, 11, 7}, {1, 13, 0, 12, 2, 14, 1, 12},
    {9, 5, 8, 4, 10, 6, 9, 5},    {0, 11, 3, 14, 0, 11, 3, 14}, {8, 4, 10, 6, 7, 3, 10, 6},
    {2, 13, 1, 12, 2, 13, 0, 12}, {9, 6, 9, 5, 9, 5, 8, 4},
};

u32 red(u32 colorref) { return colorref & 0xFF; }
u32 green(u32 colorref) { return (colorref >> 8) & 0xFF; }
u32 blue(u32 colorref) { return (colorref >> 16) & 0xFF; }

// COLORREF (0x00BBGGRR) to a pixel (0x00RRGGBB).
u32 toPixel(u32 colorref)
{
    // Red and blue change places: the COLORREF 0x800000 becomes the pixel 0x000080, a dark blue in
    // both.
    return (red(colorref) << 16) | (green(colorref) << 8) | blue(colorref);
}

u32 channel(u32 pixel, int shift) { return (pixel >> shift) & 0xFF; }

u32 pixelOf(u32 r, u32 g, u32 b) { return (r << 16) | (g << 8) | b; }

// One half of the caption: rows [top, top + height) of the bitmap.
struct Half {
    u32* pixels;
    i32 width;   // of the bitmap
    i32 height;
    // There is no bounds check, so callers keep x and y inside the half.
    u32& at(i32 x, i32 y) { return pixels[y * width + x]; }
    host::Image32 image() { return {pixels, width, height, width}; }
};

void fillRect(Half& half, i32 left, i32 top, i32 w, i32 h, u32 colour)
{
    // Clipping to the half keeps a shape from spilling into the other half of the bitmap, and a
    // zero or negative size draws nothing.
    for (i32 y = std::max(top, 0); y < std::min(top + h, half.height); ++y)
        for (i32 x = std::max(left, 0); x < std::min(left + w, half.width); ++x)
            half.at(x, y) = colour;
}

// A raised grey button with its glyph, as the system draws caption buttons.
void drawButton(Half& half, i32 left, i32 top, i32 w, i32 h, u32 button, bool maximized)
{
    if (w < 4 || h < 4)
        return;
    // Later fills overwrite earlier ones, so the order settles the corners: grey face, white top
    // and left, black bottom and right, then a darker grey line just inside the black.
    fillRect(half, left, top, w, h, 0xC0C0C0);
    fillRect(half, left, top, w - 1, 1, 0xFFFFFF);
    fillRect(half, left, top, 1, h - 1, 0xFFFFFF);
    fillRect(half, left, top + h - 1, w, 1, 0x000000);
    fillRect(half, left + w - 1, top, 1, h, 0x000000);
    fillRect(half, left + 1, top + h - 2, w - 2, 1, 0x808080);
    fillRect(half, left + w - 2, top + 1, 1, h - 2, 0x808080);
    // The glyph box leaves about a quarter of the button free on each side. A 16 by 14 button
    // gives gx = left + 4, gy = top + 3 and a box of 7 by 7.
    i32 gx = left + w / 4, gy = top + h / 4, gw = w - 2 * (w / 4) - 1, gh = h - 2 * (h / 4) - 1;
    if (button == CAPTION_CLOSE) {
        for (i32 i = 0; i < std::min(gw, gh); ++i) {
            fillRect(half, gx + i, gy + i, 2, 1, 0);
            fillRect(half, gx + gw - 2 - i, gy + i, 2, 1, 0);
        }
    } else if (button == CAPTION_MINIMIZE) {
        fillRect(half, gx, gy + gh - 2, gw - 2, 2, 0);
    } else if (maximized) {
        // Two overlapping frames, one at the upper right and one at the lower left. With gw = 7
        // the side s is 4, so the offsets are 0 and 3.
        i32 s = std::max(gw * 2 / 3, 3);
        for (i32 o : {0, gw - s}) {
            i32 x = gx + (o ? 0 : gw - s), y = gy + o;
            fillRect(half, x, y, s, 2, 0);
            fillRect(half, x, y, 1, s, 0);
            fillRect(half, x + s - 1, y, 1, s, 0);
            fillRect(half, x, y + s - 1, s, 1, 0);
        }
    } else {
        fillRect(half, gx, gy, gw, 2, 0);
        fillRect(half, gx, gy, 1, gh, 0);
        fillRect(half, gx + gw - 1, gy, 1, gh, 0);
        fillRect(half, gx, gy + gh - 1, gw, 1, 0);
    }
}

}  // namespace

u32 captionTextColour(u32 colour)
{
    if (colour == 0)
        return 0xFFFFFF;
    // The weighted sum puts the limit between grey 46 and grey 47. Below it all channels are
    // scaled by one factor in 1/256 steps, which roughly keeps the hue: for 0x202020 the sum is
    // 2161152, the factor 372, and each channel goes from 32 to 46.
    u32 brightness = 14471 * red(colour) + 35470 * green(colour) + 17595 * blue(colour);
    if (brightness >= 0x300000)
        return colour;
    u32 factor = 0x30000000 / brightness;
    auto lift = [factor](u32 c) { return std::min<u32>(c * factor / 256, 255); };
    return lift(red(colour)) | (lift(green(colour)) << 8) | (lift(blue(colour)) << 16);
}

bool captionButtonRect(const CaptionImage& image, const CaptionLook& look, u32 buttonMask, u32 button, i32* left,
                       i32* width)
{
    if (!(buttonMask & button))
        return false;
    i32 bw = look.buttonWidth;
    // The place depends only on the kind of button, so a button missing from the mask leaves its
    // gap. With buttonWidth 18 and a caption 200 wide, close starts at 182, maximize at 164 and
    // minimize at 148, each 16 wide.
    i32 slot = button == CAPTION_CLOSE ? 0 : (button == CAPTION_MAXIMIZE ? 1 : 2);
    // Close ends 2 pixels before the right edge, maximize 2 before close,
    // and minimize lies right against maximize.
    i32 right = image.captionWidth - 2 - (slot >= 1 ? bw : 0) - (slot == 2 ? bw - 2 : 0);
    *width = bw - 2;
    *left = right - *width;
    return true;
}

CaptionImage winDrawCaptionImage(const CaptionRequest& request, const CaptionLook& look)
{
    CaptionImage image;
    if (look.desktopBits <= 8 || look.captionHeight <= 0)
        return image;  // the system draws its own frames there
    i32 buttons = std::popcount(request.buttonMask & 7u);
    image.inset = request.sizable ? look.borderWidth + 3 : 3;
    image.captionWidth = request.windowWidth - 2 * image.inset;
    if (image.captionWidth <= 0)
        return image;
    image.bitmapWidth = (image.captionWidth + 3) & ~3;
    image.captionHeight = look.captionHeight;
    image.pixels.assign(static_cast<size_t>(image.bitmapWidth) * 2 * look.captionHeight, 0);

    i32 fontHeight = host::textLineHeight(look.fontPixels);
    // titleY is the bottom of the text line, centred and then raised by a tenth of the caption
    // height. For height 18 and line height 13 it is 15 - 1 = 14; an ascent of 10 then puts the
    // baseline at 11.
    i32 titleY = (look.captionHeight + fontHeight) / 2 - look.captionHeight / 10;
    i32 titleX = 4 + (request.icon ? look.buttonWidth : 0);
    i32 baseline = titleY - (fontHeight - host::textAscent(look.fontPixels));
    // The ramp runs up to the buttons; a caption narrower than its buttons
    // has no ramp at all, only the full colour.
    i32 rampEnd = image.captionWidth - buttons * look.buttonWidth;
    bool strip = request.strip && request.stripWidth > 0;

    for (int active = 0; active < 2; ++active) {
        Half half{image.pixels.data() + active * look.captionHeight * image.bitmapWidth, image.bitmapWidth,
                  look.captionHeight};
        // With a strip the ramp starts from white, since the strip's own colours are multiplied in
        // later.
        u32 c = strip ? 0xFFFFFF : toPixel(active ? look.activeCaption : look.inactiveCaption);
        u32 text = toPixel(captionTextColour(active ? look.activeText : look.inactiveText));

        for (i32 x = 0; x < half.width; ++x) {
            u32 rgb[3];
            for (int k = 0; k < 3; ++k) {
                u32 full = channel(c, 16 - 8 * k);
                // Fixed point with 16 fraction bits, rising from black at the left edge. For full
                // = 128, rampEnd = 100 and x = 50 the result is 63, as the division rounds down.
                // When rampEnd is zero or negative the condition fails for every x, so the
                // division is not reached.
                rgb[k] = x < rampEnd ? static_cast<u32>((static_cast<u64>(full << 16) / rampEnd * x) >> 16) : full;
            }
            half.at(x, 0) = pixelOf(rgb[0], rgb[1], rgb[2]);
        }
        for (i32 y = 1; y < half.height; ++y)
            std::copy_n(&half.at(0, 0), half.width, &half.at(0, y));

        host::Image32 target = half.image();
        host::drawText(target, titleX, baseline, request.title, look.fontPixels, 0x000000, true, image.captionWidth);

        // The top row has no row above to average with, so it is darkened directly, and the blur
        // below carries that darkness downward.
        for (i32 x = 0; x < half.width; ++x) {
            u32 p = half.at(x, 0);
            half.at(x, 0) = strip ? 0x3F3F3F : pixelOf(channel(p, 16) / 2, channel(p, 8) / 2, channel(p, 0) / 2);
        }
        for (i32 y = 1; y < half.height; ++y)
            for (i32 x = 1; x < half.width; ++x) {
                // The blur works in place: left, up and upLeft already hold averaged values, so
                // the black title smears down and to the right. The scan direction must stay as it
                // is. Column 0 is not averaged.
                u32 p = half.at(x, y), left = half.at(x - 1, y), up = half.at(x, y - 1), upLeft = half.at(x - 1, y - 1);
                u32 mean[3];
                for (int k = 0; k < 3; ++k) {
                    int s = 16 - 8 * k;
                    mean[k] = (channel(p, s) + channel(left, s) + channel(up, s) + channel(upLeft, s)) / 4;
                }
                half.at(x, y) = pixelOf(mean[0], mean[1], mean[2]);
            }
        if (strip)
            for (i32 y = 0; y < half.height; ++y)
                for (i32 x = 0; x < half.width; ++x) {
                    u32 p = half.at(x, y);
                    // The strip is tiled, repeating every 32 rows and every stripWidth columns.
                    // The active half divides blue by 512 instead of 256, which halves it: 255
                    // times 255 gives 254 when inactive and 127 when active.
                    u32 s = request.strip[(y % 32) * request.stripWidth + x % request.stripWidth];
                    u32 blueDivisor = active ? 512 : 256;
                    half.at(x, y) = pixelOf(channel(p, 16) * channel(s, 16) / 256, channel(p, 8) * channel(s, 8) / 256,
                                            channel(p, 0) * channel(s, 0) / blueDivisor);
                }

        // The visible title goes one pixel up and left of the shadow. It is drawn after the blur
        // and the strip so that it is neither smeared nor tinted.
        host::drawText(target, titleX - 1, baseline - 1, request.title, look.fontPixels, text, true, image.captionWidth);

        if (look.desktopBits < 24)
            for (i32 y = 0; y < half.height; ++y)
                for (i32 x = 0; x < half.width; ++x) {
                    u32 p = half.at(x, y), rgb[3];
                    for (int k = 0; k < 3; ++k) {
                        u32 v = channel(p, 16 - 8 * k);
                        // Each channel is reduced to a multiple of 17, which leaves 16 levels. The
                        // value 100 is 85 with a remainder of 15, so it becomes 102 where the
                        // threshold is below 15 and 85 elsewhere. A remainder of 0 is never
                        // raised, so 255 stays 255.
                        rgb[k] = 17 * (v / 17) + (kDither[y % 8][x % 8] < v % 17 ? 17 : 0);
                    }
                    half.at(x, y) = pixelOf(rgb[0], rgb[1], rgb[2]);
                }

        for (u32 button : {CAPTION_CLOSE, CAPTION_MAXIMIZE, CAPTION_MINIMIZE}) {
            i32 left, width;
            if (captionButtonRect(image, look, request.buttonMask, button, &left, &width))
                drawButton(half, left, 2, width, look.captionHeight - 4, button, request.maximized);
        }
        if (request.icon && request.iconSize > 0) {
            i32 w = look.buttonWidth - 2, h = look.captionHeight - 2;
            // The icon is scaled by picking the nearest lower source pixel and overwrites what is
            // there, with no transparency. A 32-pixel icon drawn 16 wide takes source column 10
            // for x = 5.
            for (i32 y = 0; y < h && 1 + y < half.height; ++y)
                for (i32 x = 0; x < w && 1 + x < half.width; ++x)
                    half.at(1 + x, 1 + y) = request.icon[(y * request.iconSize / h) * request.iconSize + x * request.iconSize / w];
        }
    }
    // Set only once both halves are painted, so the early returns above leave it false even where
    // some of the measurements are already filled in.
    image.on = true;
    return image;
}
