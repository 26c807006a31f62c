// The 8-bit palette, the pixel format of deeper modes, and tables that turn
// palette entries into pixels of the current mode.
#include "platform/video.h"

#include "platform/video_internal.h"

u8 vidPalette[256][4];
// The colours of vidPalette packed as 0x00RRGGBB, which presenting hands on with each frame. It
// does not follow vidPalette by itself: code that changes an entry there must run
// updatePresentedPalette afterwards.
u32 vidPaletteRgb[256];
VidPixelFormat vidPixelFormat = {0x565, 5, 0x001F, 5, 6, 0x07E0, 11, 5, 0xF800, 0};

namespace {

// The twenty colours a desktop keeps for itself in 8-bit modes: entries
// 0-9 and 246-255.
constexpr u8 kStaticColours[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

void updatePresentedPalette()
{
    for (int i = 0; i < 256; ++i)
        vidPaletteRgb[i] = u32(vidPalette[i][0]) << 16 | u32(vidPalette[i][1]) << 8 | vidPalette[i][2];
}

// Gives 32 for an empty mask; bitCount then starts at 32 and finds no bits.
u32 lowestBit(u32 mask)
{
    u32 shift = 0;
    while (shift < 32 && !(mask & (1u << shift)))
        ++shift;
    return shift;
}

// Counts only the unbroken run that starts at shift: 0x07E0 from bit 5 gives 6.
u32 bitCount(u32 mask, u32 shift)
{
    u32 end = shift;
    while (end < 32 && (mask & (1u << end)))
        ++end;
    return end - shift;
}

// Fits an 8-bit colour to a field by dropping its low bits. For 255 in a 5-bit field at bit 11,
// 0xFF << 11 is 0x7F800, >> 3 is 0xFF00, and the mask leaves 0xF800. The 64-bit step keeps high
// bits from being lost and makes the shift of 32 that an empty mask brings a defined one.
u32 place(u32 value, u32 shift, u32 bits, u32 mask)
{
    u64 shifted = static_cast<u64>(value) << shift;
    return static_cast<u32>((bits >= 8 ? shifted << (bits - 8) : shifted >> (8 - bits)) & mask);
}

}  // namespace

void vidSetDdPalette()
{
    updatePresentedPalette();
}

// Entries are four bytes each, of which the fourth is ignored. Without entries, or while vidPixels
// is set, the palette stays as it was.
void vidSetPalette(const u8* entries, u8 forceStatics)
{
    if (!entries || vidPixels)
        return;
    for (int i = 0; i < 256; ++i) {
        vidPalette[i][0] = entries[4 * i];
        vidPalette[i][1] = entries[4 * i + 1];
        vidPalette[i][2] = entries[4 * i + 2];
    }
    if (vidCurrentMode.kind == VIDMODE_DIB || forceStatics == 1) {
        for (int i = 0; i < 20; ++i) {
            // Colours 0-9 keep their index and 10-19 go to the top end: 10 becomes 246, 19 becomes
            // 255.
            int entry = i < 10 ? i : 236 + i;
            vidPalette[entry][0] = kStaticColours[i][0];
            vidPalette[entry][1] = kStaticColours[i][1];
            vidPalette[entry][2] = kStaticColours[i][2];
        }
    }
    if (vidCurrentMode.kind == VIDMODE_DDRAW) {
        vidSetDdPalette();
    } else if (vidCurrentMode.kind == VIDMODE_DIB) {
        for (int i = 0; i < 256; ++i)
            vidPalette[i][3] = (i >= 10 && i < 246) ? 4 : 0;   // the no-collapse flag
        updatePresentedPalette();
    }
}

// Reads the masks of vidCurrentMode, so it has to run again after they change and before
// vidMakePixelTable is used.
void vidComputePixelFormat()
{
    if (vidCurrentMode.bpp <= 8) {
        vidPixelFormat = VidPixelFormat{};
        return;
    }
    VidPixelFormat& f = vidPixelFormat;
    f.redMask = vidCurrentMode.redMask;
    f.greenMask = vidCurrentMode.greenMask;
    f.blueMask = vidCurrentMode.blueMask;
    f.redShift = lowestBit(f.redMask);
    f.redBits = bitCount(f.redMask, f.redShift);
    f.greenShift = lowestBit(f.greenMask);
    f.greenBits = bitCount(f.greenMask, f.greenShift);
    f.blueShift = lowestBit(f.blueMask);
    f.blueBits = bitCount(f.blueMask, f.blueShift);
    // One hex digit for each colour's width: masks 0x7C00, 0x03E0 and 0x001F give 0x555.
    f.code = f.redBits << 8 | f.greenBits << 4 | f.blueBits;
}

// Form 0 writes u16 pixels and works in 16-bit modes only; form 1 writes u32 values from 16 bits
// up. The caller's buffer must hold count of them. A count of 0 succeeds even with null pointers,
// a negative one fails.
bool vidMakePixelTable(int form, void* out, const u8* entries, int count)
{
    if (count <= 0)
        return count == 0;
    if (!out || !entries)
        return false;
    const VidPixelFormat& f = vidPixelFormat;
    if (form == 0 && vidBitsPerPixel == 16) {
        auto* pixels = static_cast<u16*>(out);
        for (int i = 0; i < count; ++i) {
            u32 r = entries[4 * i], g = entries[4 * i + 1], b = entries[4 * i + 2];
            u32 value;
            // The shifts are tested too, because a layout with red and blue swapped has the same
            // code. For 255, 128, 0 this gives 0xF800 | 0x0400 = 0xFC00.
            if (f.code == 0x565 && f.blueShift == 0 && f.greenShift == 5)
                value = (r >> 3) << 11 | (g & 0xFC) << 3 | b >> 3;
            else if (f.code == 0x555 && f.blueShift == 0 && f.greenShift == 5)
                value = (r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3;
            else
                value = place(r, f.redShift, f.redBits, f.redMask) | place(g, f.greenShift, f.greenBits, f.greenMask) |
                        place(b, f.blueShift, f.blueBits, f.blueMask);
            pixels[i] = static_cast<u16>(value);
        }
        return true;
    }
    if (form == 1 && vidBitsPerPixel >= 16) {
        // Each colour's byte at a byte position: in 16-bit modes in the order
        // of the 16-bit layout, in deeper modes at the colour's own shift.
        u32 redAt = f.redShift, greenAt = f.greenShift, blueAt = f.blueShift;
        if (vidBitsPerPixel == 16) {
            // A colour's byte position is the number of colours that lie below it: in 5-6-5 blue
            // gets 0, green 8 and red 16.
            redAt = 8 * ((f.greenShift < f.redShift) + (f.blueShift < f.redShift));
            greenAt = 8 * ((f.redShift < f.greenShift) + (f.blueShift < f.greenShift));
            blueAt = 8 * ((f.redShift < f.blueShift) + (f.greenShift < f.blueShift));
        }
        auto* pixels = static_cast<u32*>(out);
        for (int i = 0; i < count; ++i)
            pixels[i] = u32(entries[4 * i]) << redAt | u32(entries[4 * i + 1]) << greenAt |
                        u32(entries[4 * i + 2]) << blueAt;
        return true;
    }
    return false;
}
