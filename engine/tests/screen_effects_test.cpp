#include "engine/screen_effects.h"

#include "engine/display.h"
#include "engine/effect_inputs.h"
#include "engine/palette.h"
#include "engine/tests/effects_screen.h"
#include "tests/support/fnv1a.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr i32 kPx = 65536;
constexpr u32 kMarginValue = 0x5A;

u32 ticks = 0;

// A view of W x H pixels inside a larger screen whose margin, on every side,
// must stay as it was: the effects see only the view.
class View {
public:
    View(u32 width, u32 height, u32 bits, u32 margin = 6)
        : screen_(width + 2 * margin, height + 2 * margin, bits), width_(width), height_(height), margin_(margin),
          bits_(bits)
    {
        screen_.fill(bits == 8 ? kMarginValue : kMarginValue * 0x0101);
        vidPixels = screen_.data() + size_t{margin} * screen_.pitch() + size_t{margin} * (bits / 8);
        vidGameWidth = width;
        vidGameHeight = height;
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                set(i32(x), i32(y), bits == 8 ? (x * 7 + y * 13 + 1) & 0xFF : (x * 0x0123 + y * 0x0457 + 1) & 0xFFFF);
    }
    u32 at(i32 x, i32 y) const { return screen_.at(u32(x) + margin_, u32(y) + margin_); }
    void set(i32 x, i32 y, u32 v) { screen_.set(u32(x) + margin_, u32(y) + margin_, v); }
    void fill(u32 v)
    {
        for (i32 y = 0; y < i32(height_); ++y)
            for (i32 x = 0; x < i32(width_); ++x)
                set(x, y, v);
    }
    std::vector<u32> pixels() const
    {
        std::vector<u32> out;
        for (i32 y = 0; y < i32(height_); ++y)
            for (i32 x = 0; x < i32(width_); ++x)
                out.push_back(at(x, y));
        return out;
    }
    bool marginsIntact() const
    {
        const u32 guard = bits_ == 8 ? kMarginValue : kMarginValue * 0x0101;
        for (u32 y = 0; y < screen_.height(); ++y)
            for (u32 x = 0; x < screen_.width(); ++x) {
                const bool inView = x >= margin_ && x < margin_ + width_ && y >= margin_ && y < margin_ + height_;
                if (!inView && screen_.at(x, y) != guard)
                    return false;
            }
        return screen_.guardsIntact();
    }
    // FNV-1a over every byte of the screen, margins included.
    u32 checksum() const
    {
        const u8* p = const_cast<TestScreen&>(screen_).data();
        return testing_support::Fnv1a32(p, size_t{screen_.pitch()} * screen_.height());
    }
    i32 width() const { return i32(width_); }
    i32 height() const { return i32(height_); }

private:
    TestScreen screen_;
    u32 width_, height_, margin_, bits_;
};

// The colour tables the effects read, saved and replaced by simple
// arithmetic ones whose entries tell where they came from.
struct Tables {
    u8 tint[TINT_LEVELS][256];
    u8 blend[256][256];
    u16 pixel16[256];
    u32 half[256];
    u32 halfMask;
    VidPixelFormat format;
};

class ScreenEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = std::make_unique<Tables>();
        std::memcpy(saved->tint, TintTables, sizeof TintTables);
        std::memcpy(saved->blend, BlendTable, sizeof BlendTable);
        std::memcpy(saved->pixel16, PixelTable16, sizeof PixelTable16);
        std::memcpy(saved->half, HalfPixelTable, sizeof HalfPixelTable);
        saved->halfMask = HalfMask;
        saved->format = vidPixelFormat;
        for (i32 r = 0; r < TINT_LEVELS; ++r)
            for (i32 i = 0; i < 256; ++i)
                TintTables[r][i] = u8(i + r + 1);
        for (i32 c = 0; c < 256; ++c)
            for (i32 p = 0; p < 256; ++p)
                BlendTable[c][p] = u8(c + 2 * p);
        for (u32 i = 0; i < 256; ++i) {
            PixelTable16[i] = u16(i * 0x0841);
            HalfPixelTable[i] = (i & 0x0F) << 11 | (i & 0x1F) << 5 | (i & 0x0F);
        }
        std::memset(BubblePattern, 0, sizeof BubblePattern);
        std::memset(BandPattern, 0, sizeof BandPattern);
        ResetEffectsInputs();
        effectsPlayer = FieldsOf(player);
        ticks = 0;
        effectsHooks.gameTicks = [] { return ticks; };
        HardwareAvailable = 0;
    }
    void TearDown() override
    {
        std::memcpy(TintTables, saved->tint, sizeof TintTables);
        std::memcpy(BlendTable, saved->blend, sizeof BlendTable);
        std::memcpy(PixelTable16, saved->pixel16, sizeof PixelTable16);
        std::memcpy(HalfPixelTable, saved->half, sizeof HalfPixelTable);
        HalfMask = saved->halfMask;
        vidPixelFormat = saved->format;
        std::memset(BubblePattern, 0, sizeof BubblePattern);
        std::memset(BandPattern, 0, sizeof BandPattern);
        ResetEffectsInputs();
    }
    // 8 bits, or 16 bits in 5-6-5 or 5-5-5.
    static u32 bitsOf(u32 depth) { return depth == 8 ? 8 : 16; }
    static void useDepth(u32 depth)
    {
        if (depth != 8) {
            SetPixelFormat16(depth);
            HalfMask = depth == 0x565 ? 0x7BEF : 0x3DEF;
        }
    }
    // The local player at view pixel (x, y) with the camera at (1000, 2000).
    void playerAt(i32 x, i32 y)
    {
        player.cameraX = 1000 * kPx;
        player.cameraY = 2000 * kPx;
        player.x = (1000 + x) * kPx;
        player.y = (2000 + y) * kPx;
    }
    u32 half(u32 p) const { return (p >> 1) & HalfMask; }

    EffectsPlayerValues player;
    std::unique_ptr<Tables> saved;
};

constexpr u32 kDepths[] = {8, 0x565, 0x555};

// Each channel of p plus q's, capped, in the current 16-bit format.
u32 addCapped(u32 p, u32 q)
{
    const VidPixelFormat& f = vidPixelFormat;
    u32 out = 0;
    for (u32 m : {f.redMask, f.greenMask, f.blueMask})
        out |= std::min((p & m) + (q & m), m);
    return out;
}

// The lens's 16-bit tint: 7 units less red; 7 (5-6-5) or 3 (5-5-5) units
// more green and 10 more blue.
u32 lensTint(u32 p)
{
    const VidPixelFormat& f = vidPixelFormat;
    const u32 less = f.code == 0x565 ? 0x3800 : 0x1C00;
    const u32 red = p & f.redMask;
    const u32 more = (f.code == 0x565 ? 0x00E0 : 0x0060) | 0x000A;
    return (red > less ? red - less : 0) | addCapped(p & (f.greenMask | f.blueMask), more);
}

TEST(IsqrtTableTest, HoldsFloorSquareRoots)
{
    const std::pair<u32, u32> cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {768, 27}, {1023, 31}, {1024, 32}, {2047, 45}};
    for (auto [t, root] : cases)
        EXPECT_EQ(IsqrtTable[t], root) << t;
}

TEST_F(ScreenEffectsTest, LensBendsAndTintsTheSphereAndReadsBlackOffTheView)
{
    for (u32 depth : kDepths) {
        SCOPED_TRACE(depth);
        useDepth(depth);
        View view(96, 64, bitsOf(depth));
        const std::vector<u32> before = view.pixels();
        auto old = [&](i32 x, i32 y) { return before[size_t(y * 96 + x)]; };
        auto tinted = [&](u32 p, i32 row) { return depth == 8 ? TintTables[row][p] : lensTint(p); };
        // rx = ry = 256 keeps offsets as they are: a = u, b = v, hx = hy = 32.
        DrawLensBubble(40, 30, 256, 256, 32, 32);
        // Centre: z = 32, no bend, strongest tint.
        EXPECT_EQ(view.at(40, 30), tinted(old(40, 30), 15));
        // u = 16: z = isqrt(768) = 27, source 16 x 64 / 59 = 17 further out,
        // tint row 16 (32 - 16) / 32 = 8. Rounding toward zero above.
        EXPECT_EQ(view.at(56, 30), tinted(old(57, 30), 8));
        EXPECT_EQ(view.at(40, 14), tinted(old(40, 13), 8));
        // u = -32: z = 0, source 64 to the left, off the view: black.
        EXPECT_EQ(view.at(8, 30), tinted(0, 0));
        // Outside the sphere and outside the box nothing changes.
        for (i32 y = 0; y < 64; ++y)
            for (i32 x = 0; x < 96; ++x) {
                const i32 u = x - 40, v = y - 30;
                if (u * u + v * v > 1024 || u >= 32 || v >= 32) {
                    ASSERT_EQ(view.at(x, y), old(x, y)) << x << "," << y;
                }
            }
        EXPECT_TRUE(view.marginsIntact());
    }
}

TEST_F(ScreenEffectsTest, BubblesClipAtEveryEdgeAndIgnoreEmptyShapes)
{
    struct Case {
        i32 cx, cy, rx, ry, s;
    };
    const Case cases[] = {
        {-20, 30, 256, 256, 32},  {110, 30, 256, 256, 32},   {40, -25, 256, 256, 32}, {40, 90, 256, 256, 32},
        {0, 0, 270, 300, 32},     {95, 63, 270, 300, 32},    {-9000, 9000, 256, 256, 32},
        {40, 30, 1, 1, 32},       // a box far larger than the view
        {40, 30, 0, 256, 32},     {40, 30, 256, -5, 32},     {40, 30, 256, 256, 0},
        {40, 30, 256, 256, 5000},  // larger than the root table: its largest size
    };
    for (u32 depth : kDepths) {
        useDepth(depth);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth << ": " << c.cx << "," << c.cy << " " << c.rx << "," << c.ry
                                            << " " << c.s);
            View view(96, 64, bitsOf(depth));
            for (i32 k : {32, -32}) {
                DrawLensBubble(c.cx, c.cy, c.rx, c.ry, c.s, k);
                DrawPatternBubble(c.cx, c.cy, c.rx, c.ry, c.s, k);
                DrawBandBubble(c.cx, c.cy, c.rx, c.ry, c.s, k);
            }
            EXPECT_TRUE(view.marginsIntact());
        }
    }
    // A lens that would divide by z + k = 0 reads black instead.
    View view(96, 64, 8);
    DrawLensBubble(40, 30, 256, 256, 32, -32);
    EXPECT_EQ(view.at(40, 30), TintTables[15][0]);  // z = 32
    EXPECT_TRUE(view.marginsIntact());
}

// Pixels of a sphere with rx = ry = 256 about (40, 30): inside when
// u^2 + v^2 <= 1024 within the box.
bool insideRound(i32 x, i32 y)
{
    const i32 u = x - 40, v = y - 30;
    return u >= -32 && u < 32 && v >= -32 && v < 32 && u * u + v * v <= 1024;
}

TEST_F(ScreenEffectsTest, EmptyPatternsGiveAPlainDiscAndAFaintBand)
{
    for (u32 depth : kDepths) {
        SCOPED_TRACE(depth);
        useDepth(depth);
        for (i32 k : {32, -32}) {
            const u32 colour = k >= 0 ? 80 : 82;
            View view(96, 64, bitsOf(depth));
            const std::vector<u32> before = view.pixels();
            DrawPatternBubble(40, 30, 256, 256, 32, k);
            for (i32 y = 0; y < 64; ++y)
                for (i32 x = 0; x < 96; ++x) {
                    const u32 p = before[size_t(y * 96 + x)];
                    const u32 want = !insideRound(x, y) ? p
                                     : depth == 8   ? BlendTable[colour][p]
                                                    : u16(half(p) + HalfPixelTable[colour]);
                    ASSERT_EQ(view.at(x, y), want) << x << "," << y;
                }

            View band(96, 64, bitsOf(depth));
            band.set(40, 30, depth == 8 ? 0x33 : 0xFFFF);  // full channels stay full
            band.set(41, 30, 0);
            const std::vector<u32> plain = band.pixels();
            DrawBandBubble(40, 30, 256, 256, 32, k);
            const u32 faint = depth == 0x565 ? 0x0820 : 0x0420;
            for (i32 y = 0; y < 64; ++y)
                for (i32 x = 0; x < 96; ++x) {
                    const u32 p = plain[size_t(y * 96 + x)];
                    const u32 want = depth == 8 || !insideRound(x, y) ? p : addCapped(p, faint);
                    ASSERT_EQ(band.at(x, y), want) << x << "," << y;
                }
            if (depth != 8) {
                EXPECT_EQ(band.at(40, 30), 0xFFFFu & (vidPixelFormat.redMask | vidPixelFormat.greenMask | 0x1F));
                EXPECT_EQ(band.at(41, 30), faint);
            }
            EXPECT_TRUE(view.marginsIntact());
            EXPECT_TRUE(band.marginsIntact());
        }
    }
}

TEST_F(ScreenEffectsTest, PatternTexelsFollowTheSphereAndTheScroll)
{
    // Texel 4 and above leave a pixel; one texel of 1 marks the one read.
    struct Case {
        u32 t;
        i32 k, u, v, row, column;
        u32 colour;
    };
    const Case cases[] = {
        // t = 0: K = 40, D = 80. u = 10: z = 30, column 10 x 80 / 110 = 7.
        {0, 32, 10, 0, 0, 7, 81},
        // v = -20: z = isqrt(624) = 24, row -20 x 80 / 104 = -15, wrapped.
        {0, -32, 0, -20, 113, 0, 83},
        // t = 32: K = 40 + 46340 / 8192 = 45, D = 80 + 64 = 144; scroll 32
        // forward on the playfield, backward elsewhere.
        {32, 32, 10, 0, 32, 5 + 32, 81},
        {32, -32, 10, 0, 96, 128 - 27, 83},
    };
    for (u32 depth : kDepths) {
        useDepth(depth);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth << " t " << c.t << " k " << c.k);
            std::memset(BubblePattern, 4, sizeof BubblePattern);
            BubblePattern[c.row][c.column] = 1;
            ticks = c.t;
            View view(96, 64, bitsOf(depth));
            const u32 p = view.at(40 + c.u, 30 + c.v);
            DrawPatternBubble(40, 30, 256, 256, 32, c.k);
            const u32 want = depth == 8 ? BlendTable[c.colour][p] : u16(half(p) + HalfPixelTable[c.colour]);
            EXPECT_EQ(view.at(40 + c.u, 30 + c.v), want);
        }
    }
}

TEST_F(ScreenEffectsTest, BandColoursComeFromTheBandTable)
{
    struct Case {
        u32 t;
        i32 k, row, column;
        u8 texel, colour;
    };
    const Case cases[] = {
        // t = 0: o = 0, W = 16 + 50; u = 10: z = 30, column 640 / 96 = 6.
        // Texel 5 lies 5 from o: 5 / 2 + 40.
        {0, 32, 0, 6, 5, 42},
        // Off the playfield: o = 16, the same W; 11 from o: 11 / 3 + 42.
        {0, -32, 0, 6, 5, 45},
        // t = 8: o = 8, scroll 2, W = (65457 + 12785) / 4096 + 50 = 69,
        // column 640 / 99 = 6; 3 from o.
        {8, 32, 2, 6, 5, 41},
        // Entries 0 and 1 of the band stay 0, however near o.
        {0, 32, 0, 6, 1, 0},
    };
    for (u32 depth : kDepths) {
        useDepth(depth);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth << " t " << c.t << " k " << c.k);
            std::memset(BandPattern, 20, sizeof BandPattern);  // a texel whose band entry is 0
            BandPattern[c.row][c.column] = c.texel;
            ticks = c.t;
            View view(96, 64, bitsOf(depth));
            const u32 p = view.at(50, 30);
            DrawBandBubble(40, 30, 256, 256, 32, c.k);
            u32 want;
            if (depth == 8)
                want = c.colour ? c.colour : p;
            else
                want = addCapped(p, c.colour ? PixelTable16[c.colour] : (depth == 0x565 ? 0x0820 : 0x0420));
            EXPECT_EQ(view.at(50, 30), want);
        }
    }
}

TEST_F(ScreenEffectsTest, TheEllipseFollowsThePlayerTheCounterTheShakeAndTheStretch)
{
    struct Case {
        const char* what;
        i32 timer, hanging, stretch, speedX, shakeTicks, shakeY;
        i32 cx, cy, rx, ry, s;
        i32 shakeTicksAfter, shakeYAfter;
    };
    const Case cases[] = {
        {"counting: on the player, lowered when hanging", 5, 1, 0, 0, 0, 0, 40, 38, 270, 300, 32, 0, 0},
        {"stretched: taller and 10 lower", 5, 0, 1, 0, 0, 0, 40, 40, 270, 450, 32, 0, 0},
        {"speed widens ry", 5, 0, 0, -20 * 16384, 0, 0, 40, 30, 270, 320, 32, 0, 0},
        // wob = sin((100 - 1600) AND 1023) x (40 / 4) / 16384 = -14359 x 10 / 16384.
        {"shaking", 5, 0, 0, 0, 10, 40, 40, 30, 278, 292, 32, 10, 39},
        {"a long shake is cut to 64", 5, 0, 0, 0, 100, 7, 40, 30, 270, 300, 32, 64, 64},
        // At 0 the effect position is stored: s = 32, no shift.
        {"counter at 0", 0, 0, 0, 0, 0, 0, 40, 30, 270, 300, 32, 0, 0},
    };
    for (u32 depth : kDepths) {
        useDepth(depth);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << depth << ": " << c.what);
            player = {};
            playerAt(40, 30);
            player.subStateTimer = c.timer;
            player.hanging = c.hanging;
            player.effectStretch = c.stretch;
            player.speedX = c.speedX;
            player.shakeTicks = c.shakeTicks;
            player.shakeY = c.shakeY;
            View drawn(96, 64, bitsOf(depth));
            DrawEffectType6(0, 0);
            const std::vector<u32> got = drawn.pixels();
            View expected(96, 64, bitsOf(depth));
            DrawLensBubble(c.cx, c.cy, c.rx, c.ry, c.s, 32);
            EXPECT_EQ(got, expected.pixels());
            EXPECT_EQ(player.shakeTicks, c.shakeTicksAfter);
            EXPECT_EQ(player.shakeY, c.shakeYAfter);
            if (c.timer == 0) {
                EXPECT_EQ(player.effectX, player.x);
                EXPECT_EQ(player.effectY, player.y);
            }
        }
    }
}

TEST_F(ScreenEffectsTest, ANegativeCounterShrinksTheBubbleAtTheSavedPosition)
{
    struct Case {
        i32 timer, s, cy;
    };
    // s = max(n / 4 + 32, 1), centre lowered by 16 - s / 2.
    const Case cases[] = {{-40, 22, 20 + 16 - 11}, {-1000, 1, 20 + 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        playerAt(70, 50);
        player.effectX = (1000 + 20) * kPx;
        player.effectY = (2000 + 20) * kPx;
        player.subStateTimer = c.timer;
        View drawn(96, 64, 8);
        DrawEffectType6(0, 0);
        const std::vector<u32> got = drawn.pixels();
        View expected(96, 64, 8);
        DrawLensBubble(20, c.cy, 270, 300, c.s, 32);
        EXPECT_EQ(got, expected.pixels());
        EXPECT_EQ(player.effectX, (1000 + 20) * kPx);  // kept
    }
}

TEST_F(ScreenEffectsTest, AShakeThatSqueezesPastZeroDrawsNothing)
{
    playerAt(40, 30);
    player.subStateTimer = 5;
    player.shakeTicks = 10;
    player.shakeY = 1 << 24;  // wob in the millions: rx far below 0
    for (u32 depth : kDepths) {
        useDepth(depth);
        View view(96, 64, bitsOf(depth));
        const std::vector<u32> before = view.pixels();
        DrawEffectType6(0, 0);
        DrawEffectType8(0, 0, 3);
        DrawEffectType9(0, 0, 2);
        EXPECT_EQ(view.pixels(), before);
        EXPECT_TRUE(view.marginsIntact());
    }
}

TEST_F(ScreenEffectsTest, TypesEightAndNineTakeThePlayfieldFormOnLayerThree)
{
    playerAt(40, 30);
    player.subStateTimer = 5;
    for (i32 layer : {3, 2, 5}) {
        View view(96, 64, 8);
        const u32 p = view.at(40, 30);
        DrawEffectType9(0, 0, layer);
        EXPECT_EQ(view.at(40, 30), BlendTable[layer == 3 ? 80 : 82][p]) << layer;
    }
    // The band bubble paints where its pattern's colours are set.
    std::memset(BandPattern, 5, sizeof BandPattern);
    for (i32 layer : {3, 2}) {
        View view(96, 64, 8);
        DrawEffectType8(0, 0, layer);
        EXPECT_EQ(view.at(40, 30), layer == 3 ? 42u : 45u) << layer;  // t = 0
    }
}

TEST_F(ScreenEffectsTest, RingOutlinesVisitEightPointsAStepWithoutRemovingRepeats)
{
    u8 plusOne[256];
    for (i32 i = 0; i < 256; ++i)
        plusOne[i] = u8(i + 1);
    View view(40, 40, 8);
    view.fill(50);
    GlowRing8(20, 20, 3, plusOne);
    // Radius 3: the axis ends and the diagonals come up twice.
    std::map<std::pair<i32, i32>, u32> want;
    for (i32 sx : {-1, 1}) {
        want[{20 + 3 * sx, 20}] = 2;
        want[{20, 20 + 3 * sx}] = 2;
        for (i32 sy : {-1, 1}) {
            want[{20 + sx, 20 + 3 * sy}] = 1;
            want[{20 + 3 * sx, 20 + sy}] = 1;
            want[{20 + 2 * sx, 20 + 2 * sy}] = 2;
        }
    }
    for (i32 y = 0; y < 40; ++y)
        for (i32 x = 0; x < 40; ++x) {
            const auto it = want.find({x, y});
            ASSERT_EQ(view.at(x, y), 50 + (it == want.end() ? 0 : it->second)) << x << "," << y;
        }
}

TEST_F(ScreenEffectsTest, RingsSkipPixelsOffTheViewAndOnItsLastRow)
{
    u8 plusOne[256];
    for (i32 i = 0; i < 256; ++i)
        plusOne[i] = u8(i + 1);
    const std::pair<i32, i32> centres[] = {{0, 0}, {-3, 20}, {42, 20}, {20, -2}, {20, 41}, {-5000, -5000}, {39, 39}};
    for (u32 depth : kDepths) {
        useDepth(depth);
        BuildGlowTables16(0, 0, 0);
        for (auto [cx, cy] : centres) {
            SCOPED_TRACE(testing::Message() << depth << ": " << cx << "," << cy);
            View view(40, 40, bitsOf(depth));
            for (i32 r : {0, 3, 30, 100}) {
                if (depth == 8)
                    GlowRing8(cx, cy, r, plusOne);
                else
                    GlowRing16(cx, cy, r);
            }
            EXPECT_TRUE(view.marginsIntact());
        }
    }
    // The ring's lowest point on the view's last row is skipped, the one
    // above it is not.
    View view(40, 40, 8);
    view.fill(50);
    GlowRing8(20, 36, 3, plusOne);
    EXPECT_EQ(view.at(20, 39), 50u);
    EXPECT_EQ(view.at(20, 33), 52u);
    GlowRing8(20, 35, 3, plusOne);
    EXPECT_EQ(view.at(20, 38), 52u);
}

TEST_F(ScreenEffectsTest, SixteenBitGlowAddsEachHalfsUnitsCapped)
{
    struct Case {
        u32 code, low34, high12, glowed1234, redAfter;
    };
    // 0x34 gains 1 red, 2 green, 3 blue; 0x12 00 gains 1 red and loses its
    // low byte. 0x1234 then sums both halves. A red of 30 (5-6-5) reaches 31
    // instead of wrapping to 0; one of 28 (5-5-5) gains 2.
    const Case cases[] = {{0x565, 0x0877, 0x1A, 0x2277, 0xF800}, {0x555, 0x0477, 0x16, 0x1A77, 0x7800}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        useDepth(c.code);
        BuildGlowTables16(0, 0, 0);
        EXPECT_EQ(GlowLow16[0x34], c.low34);
        EXPECT_EQ(GlowHigh16[0x12], c.high12);
        const u32 white = vidPixelFormat.redMask | vidPixelFormat.greenMask | vidPixelFormat.blueMask;
        View view(16, 16, 16);
        view.set(8, 5, 0x1234);  // top of a ring of radius 3 about (8, 8): twice
        view.set(5, 7, white);   // left end of row 7: once
        view.set(11, 9, 0xF000 & vidPixelFormat.redMask);
        GlowRing16(8, 8, 3);
        u32 twice = 0x1234;
        for (i32 n = 0; n < 2; ++n)
            twice = addCapped(u32{GlowHigh16[twice >> 8]} << 8, GlowLow16[twice & 255]);
        EXPECT_EQ(view.at(8, 5), twice);
        EXPECT_EQ(addCapped(u32{GlowHigh16[0x12]} << 8, GlowLow16[0x34]), c.glowed1234);
        // Full channels stay full instead of carrying past the pixel.
        EXPECT_EQ(view.at(5, 7), white);
        EXPECT_EQ(view.at(11, 9) & vidPixelFormat.redMask, c.redAfter);
    }
}

class GlowTrailTest : public ScreenEffectsTest {
protected:
    // Every recorded position at view pixel (x, y), the camera at (1000, 2000).
    void trailAt(i32 x, i32 y)
    {
        playerAt(0, 0);
        for (u32& e : PlayerTrail[0])
            e = u32(1000 + x) | u32(2000 + y) << 16;
    }
    void setEntry(i32 back, i32 x, i32 y)
    {
        PlayerTrail[0][(ticks - u32(back)) & 63] = u32(1000 + x) | u32(2000 + y) << 16;
    }
};

TEST_F(GlowTrailTest, RingsGrowAlongThePathWithOneRowOfTint)
{
    // t = 0: the sine's peak puts the tint row at 16; it stays on row 15,
    // whose entries add 16. The radii are 32 - i for i = 20 .. 1 at one spot.
    trailAt(50, 50);
    View view(120, 100, 8);
    view.fill(10);
    DrawEffectType7(0, 0);
    EXPECT_EQ(view.at(50 + 11, 50), 10u);
    for (i32 r = 12; r <= 31; ++r)
        EXPECT_EQ(view.at(50 + r, 50), 10u + 2 * 16) << r;  // an axis end: twice
    EXPECT_EQ(view.at(50 + 32, 50), 10u);

    // t = 48: the sine is at 0 (row 12, adding 13) and the radius wave at its
    // low: 24 - i.
    ticks = 48;
    view.fill(10);
    DrawEffectType7(0, 0);
    EXPECT_EQ(view.at(50 + 4, 50), 10u + 2 * 13);
    EXPECT_EQ(view.at(50 + 23, 50), 10u + 2 * 13);
    EXPECT_EQ(view.at(50 + 24, 50), 10u);

    // Low detail takes every second point: radii 13, 15 .. 31.
    ticks = 0;
    effectsHooks.lowDetail = [] { return true; };
    view.fill(10);
    DrawEffectType7(0, 0);
    EXPECT_EQ(view.at(50 + 12, 50), 10u);
    EXPECT_EQ(view.at(50 + 13, 50), 10u + 2 * 16);
    EXPECT_EQ(view.at(50 + 14, 50), 10u);
    EXPECT_TRUE(view.marginsIntact());
}

TEST_F(GlowTrailTest, FastPlayersGetRingsBetweenThePoints)
{
    // c = 3 rings a segment; only the last segment moves, 30 to the right:
    // rings of radius 31 at 0, 10 and 20 along it, none at its end.
    trailAt(50, 55);
    setEntry(1, 80, 55);
    player.speedX = 3 << 17;
    View view(140, 110, 8);
    view.fill(10);
    DrawEffectType7(0, 0);
    EXPECT_EQ(view.at(50 + 10 + 31, 55), 10u + 2 * 16);
    EXPECT_EQ(view.at(50 + 20 + 31, 55), 10u + 2 * 16);
    EXPECT_EQ(view.at(50 + 30 + 31, 55), 10u);
    // Earlier segments stand still: three rings on the same spot.
    EXPECT_EQ(view.at(50 + 30, 55), u32(10 + 3 * 2 * 16));
    EXPECT_TRUE(view.marginsIntact());
}

TEST_F(GlowTrailTest, FarOrUnknownPathsStayOffTheBuffer)
{
    for (u32 depth : kDepths) {
        useDepth(depth);
        SCOPED_TRACE(depth);
        View view(60, 40, bitsOf(depth));
        const std::vector<u32> before = view.pixels();
        // An empty ring with the camera far into the level.
        playerAt(0, 0);
        player.cameraX = 20000 * kPx;
        player.cameraY = 9000 * kPx;
        for (u8 p : {0, 1, 3})
            DrawEffectType7(0, p);
        EXPECT_EQ(view.pixels(), before);
        // Not one of the recorded players.
        trailAt(30, 20);
        DrawEffectType7(0, 4);
        DrawEffectType7(0, 255);
        EXPECT_EQ(view.pixels(), before);
        // Across every edge.
        for (auto [x, y] : {std::pair{0, 0}, {59, 39}, {-10, 20}, {70, 20}, {30, -10}, {30, 50}}) {
            trailAt(x, y);
            player.speedX = 5 << 17;
            player.speedY = -(5 << 17);
            DrawEffectType7(0, 0);
        }
        EXPECT_TRUE(view.marginsIntact());
    }
}

// Fixed inputs for one frame of each type: a shaking, moving player about
// (70, 60), patterns and a winding path. The checksums were recorded once
// from these frames; the hand-computed pixels above pin what they hold.
class GoldenTest : public GlowTrailTest {
protected:
    void SetUp() override
    {
        GlowTrailTest::SetUp();
        ticks = 1234;
        playerAt(70, 60);
        player.subStateTimer = 5;
        player.speedX = 5 << 17;
        player.speedY = 1 << 17;
        player.shakeTicks = 9;
        player.shakeY = 30;
        for (i32 r = 0; r < kPatternSize; ++r)
            for (i32 c = 0; c < kPatternSize; ++c) {
                BubblePattern[r][c] = u8((r * 7 + c * 3) & 7);
                BandPattern[r][c] = u8(r * 5 + c * 11);
            }
        for (i32 i = 0; i < 64; ++i)
            setEntry(i, 70 - 3 * i, 60 + (i * i) / 16 - 20);
    }
};

TEST_F(GoldenTest, FramesOfEachTypeAtEachDepth)
{
    struct Case {
        i32 type;
        u32 depth, checksum;
    };
    const Case cases[] = {
        {6, 8, 1807075496u}, {6, 0x565, 1275046702u}, {6, 0x555, 1110965769u},
        {7, 8, 2177693445u}, {7, 0x565, 3669521463u}, {7, 0x555, 2892141047u},
        {8, 8, 69854908u},   {8, 0x565, 3964160126u}, {8, 0x555, 2242643829u},
        {9, 8, 2633783555u}, {9, 0x565, 2596009014u}, {9, 0x555, 1826783184u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " depth " << std::hex << c.depth);
        const EffectsPlayerValues start = player;
        useDepth(c.depth);
        View view(160, 120, bitsOf(c.depth));
        const std::vector<u32> before = view.pixels();
        switch (c.type) {
        case 6: DrawEffectType6(0, 0); break;
        case 7: DrawEffectType7(0, 0); break;
        case 8:
            DrawEffectType8(0, 0, 3);
            DrawEffectType8(0, 0, 1);
            break;
        default:
            DrawEffectType9(0, 0, 3);
            DrawEffectType9(0, 0, 6);
            break;
        }
        EXPECT_NE(view.pixels(), before);
        EXPECT_EQ(view.checksum(), c.checksum);
        EXPECT_TRUE(view.marginsIntact());
        player = start;
    }
}

}  // namespace
