#include "engine/screen_effects.h"

#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/midpoint_circle.h"
#include "engine/palette.h"
#include "engine/sine_table.h"
#include "platform/video.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

u8 BubblePattern[kPatternSize][kPatternSize];
u8 BandPattern[kPatternSize][kPatternSize];
u16 GlowLow16[256];
u8 GlowHigh16[256];

namespace {

constexpr i32 kPixel = 65536;
constexpr i32 kPlayfieldLayer = 3;
constexpr i32 kFullSize = 32;
constexpr i32 kLensBend = 32;
constexpr i32 kPatternMask = kPatternSize - 1;
// The table's last square root is that of 45^2.
constexpr i32 kLargestSize = 45;
// A box is at most 2 x 256 x 45 pixels wide, so a centre or a squeeze past
// these bounds changes nothing on any view, and within them the sums stay
// inside 32 bits.
constexpr i64 kFarOff = 1 << 20;

struct Sphere {
    i32 cx, cy, rx, ry, s;
};

// The part of a sphere's box that lies on the view: columns x0..x1 - 1 and
// rows y0..y1 - 1.
struct Box {
    i32 x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    i32 width() const { return x1 - x0; }
};

i32 viewWidth() { return static_cast<i32>(vidGameWidth); }
i32 viewHeight() { return static_cast<i32>(vidGameHeight); }

template <class Pixel>
Pixel* rowOf(i32 y)
{
    return reinterpret_cast<Pixel*>(vidPixels + static_cast<ptrdiff_t>(y) * vidPitch);
}

bool hardwarePath()
{
    return HardwareAvailable && displayHooks.hardwareAcceleration() && vidRequestedMode.access == VAM_DIRECT;
}

// The sine of a tick-based step; the step wraps as the ticks do.
i32 sineOf(u32 step) { return SineTable[step & kSineMask]; }

i32 clampFar(i64 v) { return static_cast<i32>(std::clamp(v, -kFarOff, kFarOff)); }

// Adds q to p channel by channel, each channel capped at its mask.
u32 addCapped(u32 p, u32 q)
{
    const VidPixelFormat& f = vidPixelFormat;
    u32 out = 0;
    for (u32 mask : {f.redMask, f.greenMask, f.blueMask})
        out |= std::min((p & mask) + (q & mask), mask);
    return out;
}

u32 units(u32 red, u32 green, u32 blue)
{
    const VidPixelFormat& f = vidPixelFormat;
    return red << f.redShift | green << f.greenShift | blue << f.blueShift;
}

Box boxOf(const Sphere& sp)
{
    if (!vidPixels || sp.rx <= 0 || sp.ry <= 0 || sp.s <= 0)
        return {0, 0, 0, 0};
    const i64 hx = i64{sp.s} * 256 / sp.rx, hy = i64{sp.s} * 256 / sp.ry;
    auto clip = [](i64 v, i32 size) { return static_cast<i32>(std::clamp<i64>(v, 0, size)); };
    return {clip(sp.cx - hx, viewWidth()), clip(sp.cy - hy, viewHeight()), clip(sp.cx + hx, viewWidth()),
            clip(sp.cy + hy, viewHeight())};
}

// Calls visit(x, y, a, b, z) for each pixel of the box inside the sphere:
// (a, b) its offset from the centre squeezed by rx and ry, z its depth.
template <class Visit>
void forEachInside(const Sphere& sp, const Box& box, Visit visit)
{
    static std::vector<i32> columnA;
    columnA.resize(static_cast<size_t>(box.width()));
    for (i32 x = box.x0; x < box.x1; ++x)
        columnA[static_cast<size_t>(x - box.x0)] = static_cast<i32>(i64{x - sp.cx} * sp.rx / 256);
    const i32 s2 = sp.s * sp.s;
    for (i32 y = box.y0; y < box.y1; ++y) {
        const i32 b = static_cast<i32>(i64{y - sp.cy} * sp.ry / 256);
        const i32 rest = s2 - b * b;
        if (rest < 0)
            continue;
        for (i32 x = box.x0; x < box.x1; ++x) {
            const i32 a = columnA[static_cast<size_t>(x - box.x0)];
            const i32 depth = rest - a * a;
            if (depth >= 0)
                visit(x, y, a, b, static_cast<i32>(IsqrtTable[static_cast<size_t>(depth)]));
        }
    }
}

Sphere sphereOf(i32 cx, i32 cy, i32 rx, i32 ry, i32 s) { return {cx, cy, rx, ry, std::min(s, kLargestSize)}; }

// The ellipse about the local player that types 6, 8 and 9 draw; it also
// stores the effect's position when its counter reaches 0 and runs down the
// shake that squeezes it.
Sphere effectSphere()
{
    const EffectsPlayerFields& pl = effectsPlayer;
    const i32 n = *pl.subStateTimer;
    i64 cx, cy;
    i32 s;
    if (n > 0) {
        s = kFullSize;
        cx = (i64{*pl.x} - *pl.cameraX) / kPixel;
        cy = (i64{*pl.y} - *pl.cameraY) / kPixel + 8 * i64{*pl.hanging};
    } else {
        if (n == 0) {
            *pl.effectX = *pl.x;
            *pl.effectY = *pl.y;
        }
        s = std::max(n / 4 + kFullSize, 1);
        cx = (i64{*pl.effectX} - *pl.cameraX) / kPixel;
        cy = (i64{*pl.effectY} - *pl.cameraY) / kPixel + 16 - s / 2;
    }
    i64 rx = 270, ry = 300;
    if (*pl.shakeY != 0) {
        i64 a = *pl.shakeTicks, b;
        if (a > 64) {
            a = b = 64;
            *pl.shakeTicks = *pl.shakeY = 64;
        } else {
            b = *pl.shakeY;
            if (*pl.shakeY != INT_MIN)
                --*pl.shakeY;
        }
        const i64 wob = i64{Sine(static_cast<i32>((a * a - b * b) & kSineMask))} * (b / 4) / 16384;
        rx -= wob;
        ry += wob;
    }
    if (*pl.effectStretch) {
        ry += ry / 2;
        cy += 10;
    }
    ry += std::abs(i64{*pl.speedX}) / 16384;
    return {clampFar(cx), clampFar(cy), clampFar(rx), clampFar(ry), s};
}

template <class Pixel, class Tint>
void lens(const Sphere& sp, i32 k, Tint tint)
{
    const Box box = boxOf(sp);
    if (box.empty())
        return;
    // The box's pixels on the view; outside the sphere they stay as they are.
    static std::vector<Pixel> buffer;
    const size_t width = static_cast<size_t>(box.width());
    buffer.resize(width * static_cast<size_t>(box.y1 - box.y0));
    for (i32 y = box.y0; y < box.y1; ++y)
        std::memcpy(&buffer[static_cast<size_t>(y - box.y0) * width], rowOf<Pixel>(y) + box.x0, width * sizeof(Pixel));
    const i32 w = viewWidth(), h = viewHeight();
    // Reads of the picture come from the screen, which is written only after
    // the whole box is computed; a source off the view reads black.
    auto read = [w, h](i64 x, i64 y) -> Pixel {
        return x >= 0 && x < w && y >= 0 && y < h ? rowOf<Pixel>(static_cast<i32>(y))[x] : 0;
    };
    forEachInside(sp, box, [&](i32 x, i32 y, i32 a, i32 b, i32 z) {
        const i64 divisor = i64{z} + k;
        // No divisor bends the source off to infinity: off the view.
        const Pixel source = divisor ? read(sp.cx + a * 2 * i64{k} / divisor, sp.cy + b * 2 * i64{k} / divisor) : 0;
        buffer[static_cast<size_t>(y - box.y0) * width + static_cast<size_t>(x - box.x0)] = tint(source, a, b);
    });
    for (i32 y = box.y0; y < box.y1; ++y)
        std::memcpy(rowOf<Pixel>(y) + box.x0, &buffer[static_cast<size_t>(y - box.y0) * width], width * sizeof(Pixel));
}

// Less red, more green and blue: the lens's tint of a 16-bit pixel.
u16 lensTint16(u32 p)
{
    const VidPixelFormat& f = vidPixelFormat;
    const u32 red = p & f.redMask, less = (f.redMask >> 2) & f.redMask;
    const u32 more = ((f.greenMask >> 3) & f.greenMask) | ((f.blueMask / 3) & f.blueMask);
    return static_cast<u16>((red > less ? red - less : 0) | addCapped(p & (f.greenMask | f.blueMask), more));
}

// Applies change(pixel, a, b, z) in place to the pixels inside the sphere.
template <class Pixel, class Change>
void inPlace(const Sphere& sp, Change change)
{
    const Box box = boxOf(sp);
    if (box.empty())
        return;
    forEachInside(sp, box, [&](i32 x, i32 y, i32 a, i32 b, i32 z) {
        Pixel& p = rowOf<Pixel>(y)[x];
        p = change(p, a, b, z);
    });
}

template <class Pixel, class Glow>
void glowRing(i32 cx, i32 cy, i32 r, Glow glow)
{
    if (!vidPixels)
        return;
    const i32 width = viewWidth(), lastRow = viewHeight() - 1;
    auto plot = [&](i32 x, i32 y) {
        if (x >= 0 && x < width && y >= 0 && y < lastRow) {
            Pixel& p = rowOf<Pixel>(y)[x];
            p = glow(p);
        }
    };
    // Both ends of every span, repeats included.
    MidpointCircleSpans(cx, cy, r, [&](i32 first, i32 row, i32 last) {
        plot(first, row);
        plot(last, row);
    });
}

// Types 8 and 9 take their playfield form on the playfield layer.
i32 formOf(i32 layer) { return layer == kPlayfieldLayer ? kLensBend : -kLensBend; }

}  // namespace

void DrawLensBubble(i32 cx, i32 cy, i32 rx, i32 ry, i32 s, i32 k)
{
    const Sphere sp = sphereOf(cx, cy, rx, ry, s);
    if (vidBitsPerPixel == 16) {
        lens<u16>(sp, k, [](u16 p, i32, i32) { return lensTint16(p); });
        return;
    }
    lens<u8>(sp, k, [s = sp.s](u8 p, i32 a, i32 b) {
        const i32 level = 16 * (s - IsqrtTable[static_cast<size_t>(a * a + b * b)]) / s;
        return TintTables[std::min(level, TINT_LEVELS - 1)][p];
    });
}

void DrawPatternBubble(i32 cx, i32 cy, i32 rx, i32 ry, i32 s, i32 k)
{
    const u32 t = effectsHooks.gameTicks();
    const i32 colour = k >= 0 ? 80 : 82;
    // Only the scroll's low bits matter: tick arithmetic wraps unsigned.
    const i32 scroll = static_cast<i32>((k >= 0 ? t : 0u - t) & kPatternMask);
    const i32 scale = 2 * (sineOf(4 * t) / 8192 + 40);
    const i32 distance = sineOf(8 * t) / 1024 + 80;  // 16 to 144: z + distance > 0
    auto texel = [&](i32 a, i32 b, i32 z) {
        const i32 d = z + distance;
        return BubblePattern[(b * scale / d + scroll) & kPatternMask][(a * scale / d + scroll) & kPatternMask];
    };
    const Sphere sp = sphereOf(cx, cy, rx, ry, s);
    if (vidBitsPerPixel == 16) {
        const u32 halfMask = HalfMask;
        inPlace<u16>(sp, [&](u16 p, i32 a, i32 b, i32 z) {
            const u32 v = texel(a, b, z);
            return v < 4 ? static_cast<u16>(((p >> 1) & halfMask) + HalfPixelTable[colour + v]) : p;
        });
        return;
    }
    inPlace<u8>(sp, [&](u8 p, i32 a, i32 b, i32 z) {
        const u32 v = texel(a, b, z);
        return v < 4 ? BlendTable[colour + v][p] : p;
    });
}

void DrawBandBubble(i32 cx, i32 cy, i32 rx, i32 ry, i32 s, i32 k)
{
    const u32 t = effectsHooks.gameTicks();
    const bool playfield = k >= 0;
    const i32 offset = static_cast<i32>((playfield ? t : t + 16) & 255);
    const i32 scroll = static_cast<i32>((playfield ? t / 4 : 0u - t / 4) & kPatternMask);
    // 18 to 82: z + width > 0.
    const i32 width =
        (playfield ? sineOf(t + kQuarterTurn) + sineOf(4 * t) : sineOf(4 * t + kQuarterTurn) + sineOf(t)) / 4096 + 50;
    u8 band[256] = {};
    for (i32 j = 2; j < 256; ++j) {
        i32 w = std::abs(j - offset) & 127;
        if (w > 64)
            w = 128 - w;
        if (playfield && w < 14)
            band[j] = static_cast<u8>(w / 2 + 40);
        else if (!playfield && w < 15)
            band[j] = static_cast<u8>(w / 3 + 42);
    }
    auto colourAt = [&](i32 a, i32 b, i32 z) {
        const i32 d = z + width;
        return band[BandPattern[(b * 64 / d + scroll) & kPatternMask][(a * 64 / d) & kPatternMask]];
    };
    const Sphere sp = sphereOf(cx, cy, rx, ry, s);
    if (vidBitsPerPixel == 16) {
        const u32 faint = units(1, 1, 0);
        inPlace<u16>(sp, [&](u16 p, i32 a, i32 b, i32 z) {
            const u8 e = colourAt(a, b, z);
            return static_cast<u16>(addCapped(p, e ? PixelTable16[e] : faint));
        });
        return;
    }
    inPlace<u8>(sp, [&](u8 p, i32 a, i32 b, i32 z) {
        const u8 e = colourAt(a, b, z);
        return e ? e : p;
    });
}

void BuildGlowTables16(i32, i32, i32)
{
    const u32 glow = units(1, 2, 3);
    for (u32 v = 0; v < 256; ++v) {
        GlowLow16[v] = static_cast<u16>(addCapped(v, glow));
        GlowHigh16[v] = static_cast<u8>(addCapped(v << 8, glow) >> 8);
    }
}

void GlowRing16(i32 cx, i32 cy, i32 r)
{
    // The two halves' glows summed channel by channel: a plain sum would
    // carry a full channel into the next one or past the pixel.
    glowRing<u16>(cx, cy, r, [](u16 p) {
        return static_cast<u16>(addCapped(u32{GlowHigh16[p >> 8]} << 8, GlowLow16[p & 255]));
    });
}

void GlowRing8(i32 cx, i32 cy, i32 r, const u8* remap)
{
    glowRing<u8>(cx, cy, r, [remap](u8 p) { return remap[p]; });
}

void DrawEffectType6(i32, u8)
{
    const Sphere sp = effectSphere();
    DrawLensBubble(sp.cx, sp.cy, sp.rx, sp.ry, sp.s, kLensBend);
}

void DrawEffectType7(i32, u8 param)
{
    if (!vidPixels || param >= kTrailPlayers)
        return;
    const u32 t = effectsHooks.gameTicks();
    const bool wide = vidBitsPerPixel == 16;
    const u8* remap = nullptr;
    if (wide) {
        BuildGlowTables16(0, 0, 0);
    } else {
        // Rows 8 to 16 by the sine; the sine's peak stays on the last row.
        const i32 row = 12 + (sineOf((t + 16) * 16) >> 14);
        remap = TintTables[std::min(row, TINT_LEVELS - 1)];
    }
    auto ring = [wide, remap](i32 x, i32 y, i32 r) {
        if (wide)
            GlowRing16(x, y, r);
        else
            GlowRing8(x, y, r, remap);
    };
    const EffectsPlayerFields& pl = effectsPlayer;
    const i32 step = (effectsHooks.lowDetail() ? 1 : 0) + (hardwarePath() ? 1 : 0) + 1;
    const i64 speed = (std::abs(i64{*pl.speedX}) >> 17) + (std::abs(i64{*pl.speedY}) >> 17);
    const i32 between = static_cast<i32>(std::min<i64>(speed - step + 1, 6));
    const i32 wave = sineOf(16 * t) / 8192;
    const i32 cameraX = *pl.cameraX / kPixel, cameraY = *pl.cameraY / kPixel;
    i32 px = 0, py = 0;
    for (i32 i = 21; i >= 1; i -= step) {
        const i32 r = wave - i + 32;
        const u32 entry = PlayerTrail[param][(t - static_cast<u32>(i)) & (kTrailLength - 1)];
        const i32 x = static_cast<i16>(entry & 0xFFFF) - cameraX;
        const i32 y = static_cast<i16>(entry >> 16) - cameraY;
        if (i != 21) {
            if (between > 1) {
                for (i32 j = 0; j < between; ++j)
                    ring(px + (x - px) * j / between, py + (y - py) * j / between, r);
            } else {
                ring(px, py, r);
            }
        }
        px = x;
        py = y;
    }
}

void DrawEffectType8(i32, u8, i32 layer)
{
    const Sphere sp = effectSphere();
    DrawBandBubble(sp.cx, sp.cy, sp.rx, sp.ry, sp.s, formOf(layer));
}

void DrawEffectType9(i32, u8, i32 layer)
{
    const Sphere sp = effectSphere();
    DrawPatternBubble(sp.cx, sp.cy, sp.rx, sp.ry, sp.s, formOf(layer));
}
