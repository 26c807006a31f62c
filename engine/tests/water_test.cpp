/*
 * These tests draw water onto small 8-bit and 16-bit screens and compare the pixels with values
 * worked out again from the wave, gradient and shade formulas. The fixture pins everything the
 * drawing depends on: camera position, light target, tick count and the software path. The water
 * line is a global set relative to the camera, so each test picks the view row where the water
 * begins. Screens are filled with one colour, which lets the tests check tint and shade without
 * tracking which source pixel a wave fetched.
 */
#include "engine/water.h"

#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/level_data.h"
#include "engine/palette.h"
#include "engine/sine_table.h"
#include "engine/tests/effects_screen.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One pixel in 16.16 fixed point, the unit of the camera and the water line.
constexpr i32 kPx = 65536;

class WaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetEffectsInputs();
        // The player's values are set after this, and one test changes lightTarget later still, so
        // the tests rely on effectsPlayer following the player's current fields.
        effectsPlayer = FieldsOf(player);
        player.lightTarget = 40;
        player.cameraX = 300 * kPx;
        player.cameraY = 100 * kPx;
        // A constant tick count freezes the waves. The expected formulas repeat it as 77.
        effectsHooks.gameTicks = [] { return 77u; };
        HardwareAvailable = 0;
    }
    void TearDown() override
    {
        WaterLine = kNoWater;
        ResetEffectsInputs();
    }
    // The camera stands at row 100, so view row 6 is world row 106, and a negative row puts the
    // line above the view.
    void waterAtViewRow(i32 row) { WaterLine = (100 + row) * kPx; }
    EffectsPlayerValues player;
};

// The shift pushes the lowest bit of each field into the one below, and the mask drops it. In 565
// the lowest red bit 0x0800 becomes 0x0400, a green bit, which 0x7BEF leaves out.
u32 half(u32 p) { return (p >> 1) & HalfMask; }

TEST_F(WaterTest, TheGradientFollowsItsTwoRamps)
{
    SetPixelFormat16(0x565);
    HalfMask = 0x7BEF;
    BuildWaterGradient16();
    // Step 0: A = 0xB380, B clamped to 0xFE01.
    const u32 first = half(11u << 11 | 44u << 5 | 31u);
    // An entry holds the same pixel in both halves, here 0x2ACF2ACF.
    EXPECT_EQ(WaterGradient16[0], first | first << 16);
    // Late steps: A at its floor 0x3BC4, B at its floor 0x7788.
    const u32 last = half((0x3BC4u / 2 >> 11) << 11 | (0x3BC4u >> 10) << 5 | 0x7788u >> 11);
    EXPECT_EQ(WaterGradient16[63] & 0xFFFF, last);
}

TEST_F(WaterTest, NothingIsDrawnWithTheLineBelowTheView)
{
    for (u32 bits : {8u, 16u}) {
        TestScreen screen(32, 24, bits);
        screen.fill(0x1234);
        // Rows 0 to 23 are on the screen, so row 24 is the first one that must draw nothing.
        waterAtViewRow(24);
        DrawWater(0);
        for (u32 y = 0; y < 24; ++y)
            for (u32 x = 0; x < 32; ++x)
                ASSERT_EQ(screen.at(x, y), bits == 8 ? 0x34u : 0x1234u);
    }
}

TEST_F(WaterTest, LowDetailStripesOneColour)
{
    effectsHooks.lowDetail = [] { return true; };
    for (u32 bits : {8u, 16u}) {
        PixelTable16[208] = 0x4321;
        TestScreen screen(32, 24, bits);
        screen.fill(5);
        waterAtViewRow(9);
        DrawWater(0);
        // Phase: sin(77) / 128 + (260 - 40) x 256, whose high byte is 220 or
        // 221; the stripes start on the even row at or above the line.
        const u32 phase = u32(Sine(77) / 128 + 220 * 256);
        // The high byte is a palette index, written as it is in 8 bits and looked up in
        // PixelTable16 in 16 bits.
        const u32 colour = bits == 8 ? phase >> 8 : PixelTable16[phase >> 8];
        for (u32 y = 0; y < 24; ++y)
            EXPECT_EQ(screen.at(3, y), y >= 8 && y % 2 == 0 ? colour : 5u) << y;
        EXPECT_TRUE(screen.guardsIntact());
    }
}

// The waves of a row, from the formulas: row and column entries, moving one
// and four entries per group of 4 pixels.
i32 waveAt(i32 entry) { return SineTable[entry & 1023] / 65 + 128; }

TEST_F(WaterTest, SixteenBitRowsAreTintedDisplacedCopiesWithAGlowingBand)
{
    for (u32 code : {0x565u, 0x555u}) {
        SCOPED_TRACE(code);
        SetPixelFormat16(code);
        HalfMask = code == 0x565 ? 0x7BEF : 0x3DEF;
        // The same colour in both formats: green 30 of 63 corresponds to 15 of 31.
        const u32 source = code == 0x565 ? (12u << 11 | 30u << 5 | 7u) : (12u << 10 | 15u << 5 | 7u);
        TestScreen screen(40, 30, 16);
        // With a uniform picture a displaced copy reads the same colour wherever it lands, so only
        // the tint and the glow decide the result.
        screen.fill(source);
        const i32 w = 6;
        waterAtViewRow(w);
        DrawWater(0);
        BuildWaterGradient16();
        const u32 t = 77;
        const VidPixelFormat& f = vidPixelFormat;
        for (i32 y = 0; y < 30; ++y)
            for (i32 x = 0; x < 40; ++x) {
                if (y < w) {
                    ASSERT_EQ(screen.at(u32(x), u32(y)), source);
                    continue;
                }
                const i32 g = x / 4;
                const i32 wr = waveAt(i32((t - u32(w) + u32(y)) & 255) + g);
                // 300 is the camera's x in pixels. Where the sine term is 0 the first entry is
                // (300 + 616) / 4 = 229, and each group of 4 pixels moves 4 entries on.
                const i32 wc = waveAt(((300 - Sine(((y - w) & 255) * 4) / 128 + 8 * i32(t)) / 4 & 255) + 4 * g);
                // Both terms are already halved, so a 5-bit field sums to at most 15 + 15 = 30 and
                // cannot carry into its neighbour.
                u32 v = half(source) + (WaterGradient16[(wc + 0x800 + wr) >> 7] & 0xFFFF);
                // The glow is 16 on the water line, loses one per row and is gone 16 rows below
                // it.
                const i32 glow = 16 - (y - w);
                if (glow > 0) {
                    // Each field is capped on its own: a blue of 20 plus 16 stops at 31 and does
                    // not spill into green.
                    auto add = [&](u32 mask, u32 shift, u32 n) { return std::min((v & mask) + (n << shift), mask); };
                    v = add(f.redMask, f.redShift, u32(glow) / 2) | add(f.greenMask, f.greenShift, u32(glow)) |
                        add(f.blueMask, f.blueShift, u32(glow));
                }
                ASSERT_EQ(screen.at(u32(x), u32(y)), v) << x << "," << y;
            }
        EXPECT_TRUE(screen.guardsIntact());
    }
}

TEST_F(WaterTest, EightBitSurfaceRowsAndDisplacedCopies)
{
    testing_support::ScopedOverride keep(displayHooks);
    for (i32 i = 0; i < 256; ++i)
        LuminanceQuarter[i] = static_cast<u8>(i / 4);
    for (bool hardware : {false, true}) {
        SCOPED_TRACE(hardware);
        HardwareAvailable = hardware;
        displayHooks.hardwareAcceleration = hardware ? [] { return true; } : [] { return false; };
        // Direct access, HardwareAvailable and the hook are the three conditions hardwarePath() in
        // the tile cache asks for. Access stays direct in both passes, so only the other two
        // switch.
        vidRequestedMode.access = VAM_DIRECT;
        TestScreen screen(40, 30, 8);
        screen.fill(90);
        waterAtViewRow(-4);  // above the view: a band of 12 rows from row 0
        DrawWater(0);
        BuildWaterRemap8(40);
        for (u32 y = 0; y < 30; ++y) {
            // Even rows are the copies (y = 0 gives 5), and odd rows carry the water surface.
            if ((y + 5) % 2 == 1) {
                // Copies of a uniform picture, or left alone on the hardware path.
                for (u32 x = 0; x < 40; ++x)
                    ASSERT_EQ(screen.at(x, y), 90u) << x << "," << y;
                continue;
            }
            for (u32 x = 0; x < 40; x += 2) {
                ASSERT_EQ(screen.at(x, y), screen.at(x + 1, y)) << x << "," << y;  // pairs
                if (y < 12) {
                    ASSERT_GE(screen.at(x, y), 177u);
                }
            }
        }
        EXPECT_TRUE(screen.guardsIntact());
    }
    // The scoped override restores only displayHooks, so this global is put back by hand.
    HardwareAvailable = 0;
}

TEST_F(WaterTest, EightBitSurfaceRowsFollowTheirGroupsShades)
{
    for (i32 i = 0; i < 256; ++i)
        LuminanceQuarter[i] = static_cast<u8>(i / 4);
    // A light target past the phase's range makes the shades negative: the
    // band then holds its pixels at the first water colour and the rows
    // below wrap.
    for (i32 target : {40, 600}) {
        SCOPED_TRACE(target);
        player.lightTarget = target;
        const u32 colour = 90;
        TestScreen screen(42, 30, 8);  // ten groups and a pair left over
        screen.fill(colour);
        const i32 w = 6;
        waterAtViewRow(w);
        BuildWaterRemap8(target);  // for this luminance, whatever the table was built for before
        DrawWater(0);
        const u32 t = 77;
        // Target 40 gives about 220 x 256 = 56320, below the cap of 0xEB00, while target 600 gives
        // about -340 x 256 = -87040.
        const i32 phase = std::min(Sine(i32(t)) / 128 + (260 - target) * 256, 0xEB00);
        for (i32 y = w; y < 30; ++y) {
            if ((y + 5) % 2 == 1)
                continue;
            const i32 depth = y - w;
            const bool inBand = depth < 16;
            // A row of the band lowers the phase by 1024, which is 2 shades after the shift by 9.
            // The row on the water line is therefore 32 shades lower and the last band row 2.
            const i32 p = inBand ? phase - (16 - depth) * 1024 : phase;
            for (i32 x = 0; x < 42; ++x) {
                // Pixels 40 and 41 do not fill a group and take the waves of the last whole one,
                // group 9.
                const i32 g = std::min(x / 4, 9);
                const i32 wr = waveAt(i32((t - u32(w) + u32(y)) & 255) + g);
                const i32 wc = waveAt(((300 - Sine(((y - w) & 255) * 4) / 128 + 8 * i32(t)) / 4 & 255) + 4 * g);
                // With both waves at 128 and a phase of 56320 the shade added is 56576 >> 9 = 110.
                // A negative sum rounds down, away from zero.
                i32 v = WaterRemap8[colour] + ((wc + wr + p) >> 9);
                if (inBand)
                    v = std::max(v, 177);
                // Below the band nothing limits the value, so the byte wraps: -20 is stored as
                // 236.
                ASSERT_EQ(screen.at(u32(x), u32(y)), u32(u8(v))) << x << "," << y;
            }
        }
        EXPECT_TRUE(screen.guardsIntact());
    }
}

}  // namespace
