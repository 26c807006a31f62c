// The caption painter: the title bar of a window drawn into a 32-bit image
// (0x00RRGGBB pixels), a colour ramp with a soft shadowed title and the
// caption buttons, in an inactive upper half and an active lower half.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

// Bits of the button mask.
enum : u32 { CAPTION_CLOSE = 1, CAPTION_MAXIMIZE = 2, CAPTION_MINIMIZE = 4 };

// The desktop's look; colours are COLORREFs (0x00BBGGRR).
struct CaptionLook {
    u32 inactiveCaption = 0x808080;
    u32 activeCaption = 0x800000;
    u32 inactiveText = 0xC0C0C0;
    u32 activeText = 0xFFFFFF;
    i32 captionHeight = 18;
    i32 buttonWidth = 18;
    i32 borderWidth = 4;
    i32 fontPixels = 11;
    u32 desktopBits = 32;
};

struct CaptionRequest {
    std::string title;
    i32 windowWidth = 0;
    u32 buttonMask = CAPTION_CLOSE;
    bool sizable = false;
    bool maximized = false;          // the maximize button shows "restore"
    const u32* icon = nullptr;       // square, iconSize pixels a side, or none
    u32 iconSize = 0;
    const u32* strip = nullptr;      // 32 rows of stripWidth pixels, or none
    u32 stripWidth = 0;
};

// The caption bitmap: bitmapWidth × (2 × caption height) pixels, top-down.
struct CaptionImage {
    bool on = false;       // false: the system's own frame is used
    i32 inset = 0;         // of the caption from the window's left, top and right
    i32 captionWidth = 0;
    i32 bitmapWidth = 0;   // the caption width aligned up to 4 pixels
    i32 captionHeight = 0;
    std::vector<u32> pixels;
    const u32* half(bool active) const { return pixels.data() + (active ? captionHeight * bitmapWidth : 0); }
};

// A text colour as the caption draws it: black becomes white, a dark one is
// brightened. Takes and gives a COLORREF.
u32 captionTextColour(u32 colour);

// Builds the caption; nothing (on false) on an 8-bit desktop or for a window
// too narrow to hold one.
CaptionImage winDrawCaptionImage(const CaptionRequest& request, const CaptionLook& look);

// Where a button of the mask lies in the caption (x from the caption's left);
// false when the mask does not have it.
bool captionButtonRect(const CaptionImage& image, const CaptionLook& look, u32 buttonMask, u32 button, i32* left,
                       i32* width);
