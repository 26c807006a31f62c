/*
 * Writes text and a palette strip straight into the frame at vidPixels, so it has to run while a
 * frame is locked; with a null vidPixels nothing is drawn. The overlay formats one line at a time
 * into a shared buffer and passes it to DrawDebugText. That turns each character into segment
 * bits, drops cells that do not fit and lets drawCell set the pixels.
 */
#include "engine/debug_overlay.h"

#include "engine/sprite_queue.h"
#include "platform/input.h"
#include "platform/video.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr i32 kCellWidth = 5, kCellHeight = 7, kAdvance = 6;
// Bit 7 lies above the seven segment bits, so no glyph can be mistaken for it.
constexpr u8 kFullStop = 0x80;  // no segments, one dot

// Segment bits: 0 top, 1 middle, 2 bottom, 3 upper left, 4 upper right,
// 5 lower left, 6 lower right.
u8 segmentsOf(char c)
{
    switch (c) {
    // 0x7D sets every segment bit but bit 1, the middle bar.
    case '0': return 0x7D;
    case '1': case 'I': return 0x50;
    case '2': return 0x37;
    case '3': return 0x57;
    case '4': return 0x5A;
    case '5': case 'S': return 0x4F;
    case '6': case 'G': return 0x6F;
    case '7': return 0x51;
    case '8': case 'B': return 0x7F;
    case '9': return 0x5F;
    case 'A': case 'R': return 0x7B;
    case 'C': return 0x2D;
    case 'D': return 0x76;
    case 'E': return 0x2F;
    case 'F': return 0x2B;
    case 'H': return 0x7A;
    case 'J': return 0x74;
    case 'L': return 0x2C;
    case 'P': return 0x3B;
    case 'U': return 0x7C;
    case '-': return 0x02;
    case '.': return kFullStop;
    // A character without a glyph, such as a space or a lower-case letter, lights nothing but
    // still takes up its cell.
    default: return 0;
    }
}

// Does no clipping: the caller must have checked the whole cell.
void putPixel(i32 x, i32 y, u8 colour)
{
    u8* row = vidPixels + static_cast<i64>(y) * vidPitch;
    if (vidBitsPerPixel == 8) {
        row[x] = colour;
    } else {
        const u16 white = 0xFFFF;
        std::memcpy(row + static_cast<i64>(x) * 2, &white, 2);
    }
}

void drawCell(i32 x, i32 y, u8 segments, u8 colour)
{
    if (segments == kFullStop) {
        putPixel(x + 2, y + 6, colour);
        return;
    }
    struct Segment {
        i32 x0, y0, x1, y1;  // inclusive
    };
    // Indexed by segment bit, so the order must match the codes in segmentsOf. The bars stop short
    // of the cell's corners.
    constexpr Segment kSegments[7] = {
        {1, 0, 3, 0}, {1, 3, 3, 3}, {1, 6, 3, 6}, {0, 1, 0, 2}, {4, 1, 4, 2}, {0, 4, 0, 5}, {4, 4, 4, 5},
    };
    for (i32 bit = 0; bit < 7; ++bit) {
        if (!(segments & (1 << bit)))
            continue;
        const Segment& s = kSegments[bit];
        for (i32 py = s.y0; py <= s.y1; ++py)
            for (i32 px = s.x0; px <= s.x1; ++px)
                putPixel(x + px, y + py, colour);
    }
}

// The whole-pixel part of a 16.16 value and its two decimals.
void printAxis(char* out, size_t size, i32 position, i32 speed, i32 accel)
{
    // 655 is about a hundredth of 65536: a speed of 98304 (1.5) gives 150, and the remainder 50
    // prints as "1.50". Widening first keeps abs defined for the lowest i32.
    const u32 decimals = static_cast<u32>(std::abs(static_cast<i64>(speed)) / 655 % 100);
    std::snprintf(out, size, "%5i %5i.%02u %5i", position / 65536, speed / 65536, decimals, accel);
}

}  // namespace

void DrawDebugText(i32 x, i32 y, const char* text, u8 colour)
{
    if (!vidPixels)
        return;
    // Signed 64-bit copies keep the comparisons below signed.
    const i64 screenW = vidGameWidth, screenH = vidGameHeight;
    for (; *text; ++text, x += kAdvance) {
        const u8 segments = segmentsOf(*text);
        // On a 640-pixel screen the last cell that fits starts at x = 635.
        if (segments && x >= 0 && y >= 0 && x + kCellWidth <= screenW && y + kCellHeight <= screenH)
            drawCell(x, y, segments, colour);
    }
}

void DrawDebugOverlay(const DebugOverlayState& s)
{
    if (!vidPixels)
        return;
    constexpr u8 kColour = 15;
    char line[244];

    std::snprintf(line, sizeof line, "FPS %2u", static_cast<u32>(std::min(vidGetFrameRate(), 70)));
    DrawDebugText(0, 0, line, kColour);
    std::snprintf(line, sizeof line, "U%u D%u L%u R%u H%u E%u", static_cast<u32>(s.ceilingFree), static_cast<u32>(s.airborne),
                  static_cast<u32>(s.leftFree), static_cast<u32>(s.rightFree), static_cast<u32>(s.hanging),
                  static_cast<u32>(s.energy));
    DrawDebugText(0, 20, line, kColour);
    printAxis(line, sizeof line, s.x, s.speedX, s.accelX);
    DrawDebugText(160, 0, line, kColour);
    printAxis(line, sizeof line, s.y, s.speedY, s.accelY);
    DrawDebugText(160, 10, line, kColour);
    std::snprintf(line, sizeof line, "%u", static_cast<u32>(SpriteQueueCount));
    DrawDebugText(120, 0, line, kColour);
    std::snprintf(line, sizeof line, "%u %u", static_cast<u32>(s.actionGate), static_cast<u32>(s.jumpTicks));
    DrawDebugText(160, 100, line, kColour);
    std::snprintf(line, sizeof line, "%i", s.state);
    DrawDebugText(120, 100, line, kColour);
    std::snprintf(line, sizeof line, "%u", s.activeObjects);
    DrawDebugText(120, 10, line, kColour);

    // The keys held, as many as the line holds.
    size_t used = 0;
    // With no key held the line must still be a valid, empty string.
    line[0] = 0;
    for (u32 key = 0; key < 512; ++key) {
        if (!winKeyDown[key])
            continue;
        char code[8];
        const int n = std::snprintf(code, sizeof code, "%u ", key);
        // Stops while there is still room for the terminator: at 240 characters used, a
        // four-character code would reach 244 and is left out.
        if (used + static_cast<size_t>(n) >= sizeof line)
            break;
        // The extra byte copies the terminator, which the next key overwrites.
        std::memcpy(line + used, code, static_cast<size_t>(n) + 1);
        used += static_cast<size_t>(n);
    }
    DrawDebugText(0, 40, line, kColour);

    // The strip stores palette indexes, which are pixels only at 8 bits. Column 32 shows index 0
    // and column 543 index 255.
    if (vidBitsPerPixel != 8)
        return;
    // The palette strip: each index two pixels wide along the bottom eight rows.
    for (u32 row = vidGameHeight >= 8 ? vidGameHeight - 8 : 0; row < vidGameHeight; ++row)
        for (u32 column = 32; column < 32 + 512 && column < vidGameWidth; ++column)
            vidPixels[static_cast<i64>(row) * vidPitch + column] = static_cast<u8>((column - 32) / 2);
}
