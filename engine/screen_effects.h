// Screen effects that the sprite queue draws: draw types 6 to 9. Types 6, 8
// and 9 draw a bubble-like ellipse about the local player (a lens, a band
// pattern, a translucent patterned disc); type 7 draws glowing rings along a
// player's recent path. All of them work on the locked back buffer of the
// current view (vidPixels, vidGameWidth x vidGameHeight) at 8 or 16 bits.
#pragma once

#include "platform/types.h"

#include <array>

void DrawEffectType6(i32 view, u8 param);
// param names the player whose recorded path the rings follow.
void DrawEffectType7(i32 view, u8 param);
void DrawEffectType8(i32 view, u8 param, i32 layer);
void DrawEffectType9(i32 view, u8 param, i32 layer);

// Entry t is the integer square root of t, rounded down.
inline constexpr std::array<u8, 2048> IsqrtTable = [] {
    std::array<u8, 2048> table{};
    u32 root = 0;
    for (u32 t = 0; t < table.size(); ++t) {
        while ((root + 1) * (root + 1) <= t)
            ++root;
        table[t] = static_cast<u8>(root);
    }
    return table;
}();

// The textures the patterned bubble (type 9) and the band bubble (type 8)
// map onto their sphere, indexed [row][column]. The game leaves them zero.
constexpr i32 kPatternSize = 128;
extern u8 BubblePattern[kPatternSize][kPatternSize];
extern u8 BandPattern[kPatternSize][kPatternSize];

// The bubbles about (cx, cy): a sphere of size s (1 to 32) squeezed by rx
// and ry (256 keeps a pixel a pixel), covering a box of 2hx x 2hy pixels
// with hx = 256 s / rx and hy = 256 s / ry. k >= 0 selects the playfield
// form of the pattern and band bubbles; the lens bends its picture by k.
void DrawLensBubble(i32 cx, i32 cy, i32 rx, i32 ry, i32 s, i32 k);
void DrawPatternBubble(i32 cx, i32 cy, i32 rx, i32 ry, i32 s, i32 k);
void DrawBandBubble(i32 cx, i32 cy, i32 rx, i32 ry, i32 s, i32 k);

// The 16-bit glow: a pixel p glows as GlowHigh16[p >> 8] x 256 +
// GlowLow16[p AND 255], each channel capped. The three values are ignored.
extern u16 GlowLow16[256];
extern u8 GlowHigh16[256];
void BuildGlowTables16(i32, i32, i32);
// One glowing circle outline of radius r; pixels off the view's columns, above
// it, or on or below its last row are left alone.
void GlowRing16(i32 cx, i32 cy, i32 r);
void GlowRing8(i32 cx, i32 cy, i32 r, const u8* remap);
