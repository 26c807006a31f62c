#include "engine/rotated_sprite.h"

#include "engine/frame_image.h"
#include "engine/palette.h"
#include "engine/rle_image.h"
#include "engine/sine_table.h"
#include "engine/sprite_library.h"
#include "engine/sprite_queue.h"
#include "engine/tests/effects_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>

namespace {

struct Source {
    i32 width, height;
    std::vector<u8> pixels;
    u8 at(i32 column, i32 row) const { return pixels[size_t(row * width + column)]; }
};

// Every pixel a different non-zero value, so that each written pixel tells
// which source pixel it came from.
Source numbered(i32 width, i32 height)
{
    Source s{width, height, std::vector<u8>(size_t(width * height))};
    for (i32 i = 0; i < width * height; ++i)
        s.pixels[size_t(i)] = static_cast<u8>(1 + i);
    return s;
}

constexpr i32 kX = 30, kY = 24;

void draw(const Source& s, i8 angle, u8 scale, i32 ox, i32 oy, i32 x = kX, i32 y = kY)
{
    RotatedQuad quad = RotatedFrameQuad(x << 16, y << 16, angle, scale, s.width, s.height, ox, oy);
    if (vidBitsPerPixel == 16)
        FillRotated16(quad, s.pixels.data(), s.width, s.height);
    else
        FillRotated8(quad, s.pixels.data(), s.width, s.height);
}

// Screen (x, y) relative to the first column and row of the drawn block
// names the source pixel expected there, or none.
using Expected = std::function<std::optional<std::pair<i32, i32>>(i32 i, i32 j)>;

void expectScreen(const TestScreen& screen, i32 left, i32 top, const Expected& expected, const Source& s,
                  std::function<u32(u8)> colour = [](u8 p) { return p; })
{
    for (i32 y = 0; y < i32(screen.height()); ++y)
        for (i32 x = 0; x < i32(screen.width()); ++x) {
            auto want = expected(x - left, y - top);
            u32 value = want ? colour(s.at(want->first, want->second)) : 0;
            ASSERT_EQ(screen.at(u32(x), u32(y)), value) << "at " << x << "," << y;
        }
    EXPECT_TRUE(screen.guardsIntact());
}

TEST(SineTable, HoldsTheTruncatedSineOfEveryStep)
{
    for (i32 k = 0; k < kSineSteps; ++k)
        ASSERT_EQ(SineTable[k], i32(std::trunc(65536.0 * std::sin(2 * std::numbers::pi * k / kSineSteps)))) << k;
    EXPECT_EQ(Sine(256), 65536);
    EXPECT_EQ(Sine(640), -46340);  // toward zero, not down
    EXPECT_EQ(Cosine(0), 65536);
    EXPECT_EQ(Cosine(-256), 0);
}

TEST(RotatedSprite, QuarterTurnsMapSourcePixelsAsTheWalkDefines)
{
    const i32 w = 6, h = 5, ox = -2, oy = -3;
    Source s = numbered(w, h);
    auto inside = [](i32 i, i32 j, i32 columns, i32 firstRow, i32 lastRow) {
        return i >= 0 && i < columns && j >= firstRow && j <= lastRow;
    };
    // Left chain restarts one row late at a quarter turn back: its source
    // column advances by (w - 1) / (w - 2) per row from the second row.
    const i64 lagStep = (i64{w - 1} << 16) / (w - 2);
    struct Case {
        i8 angle;
        i32 left, top;  // screen position of block (0, 0)
        Expected expected;
    } cases[] = {
        {0, kX + ox, kY + oy,
         [&](i32 i, i32 j) -> std::optional<std::pair<i32, i32>> {
             if (!inside(i, j, w - 1, 1, h - 2))
                 return {};
             return std::pair{i, j};
         }},
        {64, kX + oy, kY - ox - w + 1,
         [&](i32 i, i32 j) -> std::optional<std::pair<i32, i32>> {
             if (!inside(i, j, h - 1, 1, w - 2))
                 return {};
             return std::pair{w - 1 - j, i};
         }},
        {-128, kX - ox - w + 1, kY - oy - h + 1,
         [&](i32 i, i32 j) -> std::optional<std::pair<i32, i32>> {
             if (!inside(i, j, w - 1, 1, h - 2))
                 return {};
             return std::pair{w - 1 - i, h - 1 - j};
         }},
        {-64, kX - oy - h + 1, kY + ox,
         [&](i32 i, i32 j) -> std::optional<std::pair<i32, i32>> {
             if (!inside(i, j, h - 1, 1, w - 2))
                 return {};
             return std::pair{i32(std::min<i64>(((j - 1) * lagStep) >> 16, w - 1)), h - 1 - i};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.angle));
        TestScreen screen(64, 48, 8);
        draw(s, c.angle, 64, ox, oy);
        expectScreen(screen, c.left, c.top, c.expected, s);
    }
}

TEST(RotatedSprite, StepsOfAQuarterTurn)
{
    EXPECT_EQ(RotatedFrameQuad(0, 0, 64, 64, 4, 4, 0, 0).du, 0);
    EXPECT_EQ(RotatedFrameQuad(0, 0, 64, 64, 4, 4, 0, 0).dv, 65536);
    EXPECT_EQ(RotatedFrameQuad(0, 0, -64, 64, 4, 4, 0, 0).dv, -65536);
}

TEST(RotatedSprite, ScaleHalvesAndDoubles)
{
    struct Case {
        u8 scale;
        i32 w, h, ox, oy, left, top, columns, rows;
        i32 (*source)(i32);
    } cases[] = {
        // Half size: every second source pixel, on rows 1 to 3 of a 5-row block.
        {128, 9, 9, -4, -4, kX - 2, kY - 2, 4, 3, [](i32 n) { return 2 * n; }},
        // Double size: each source pixel twice, on rows 1 to 5 of a 7-row block.
        {32, 4, 4, 0, 0, kX, kY, 6, 5, [](i32 n) { return n / 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.scale));
        Source s = numbered(c.w, c.h);
        TestScreen screen(64, 48, 8);
        draw(s, 0, c.scale, c.ox, c.oy);
        expectScreen(
            screen, c.left, c.top,
            [&](i32 i, i32 j) -> std::optional<std::pair<i32, i32>> {
                if (i < 0 || i >= c.columns || j < 1 || j > c.rows)
                    return {};
                return std::pair{c.source(i), c.source(j)};
            },
            s);
    }
}

TEST(RotatedSprite, SixteenBitWritesThePixelTable)
{
    const i32 w = 6, h = 5;
    Source s = numbered(w, h);
    for (u32 i = 0; i < 256; ++i)
        PixelTable[i] = 0x8000 | i << 4 | 0x5;
    TestScreen screen(64, 48, 16);
    draw(s, 0, 64, 0, 0);
    expectScreen(
        screen, kX, kY,
        [&](i32 i, i32 j) -> std::optional<std::pair<i32, i32>> {
            if (i < 0 || i >= w - 1 || j < 1 || j > h - 2)
                return {};
            return std::pair{i, j};
        },
        s, [](u8 p) { return u32{0x8000u | u32{p} << 4 | 0x5u}; });
}

// A draw that crosses an edge of the screen equals the same draw on a larger
// screen, cut to the smaller one: clipping changes nothing inside. Rows are
// whole pixels truncated toward zero, which a shift moves differently for a
// corner above the screen, so the draws that cross the top keep their
// corners on whole pixels (a quarter turn at natural size).
TEST(RotatedSprite, ClipsAtEveryEdgeLikeACutOfTheWholeDraw)
{
    Source s = numbered(20, 14);
    struct Case {
        const char* edge;
        i32 x, y;
        i8 angle;
        u8 scale;
    } cases[] = {{"left", 2, 24, 37, 50},   {"right", 62, 24, 37, 50}, {"bottom", 30, 46, 37, 50},
                 {"top", 30, 3, 64, 64},    {"corner", -3, 2, 64, 64}, {"top half turn", 30, 2, -128, 64}};
    const i32 margin = 40;
    for (const Case& c : cases)
        for (u32 bits : {8u, 16u}) {
            SCOPED_TRACE(std::string(c.edge) + " " + std::to_string(bits));
            RotatedQuad quad = RotatedFrameQuad(c.x << 16, c.y << 16, c.angle, c.scale, s.width, s.height, -9, -6);
            for (const auto& v : quad.vertex)
                ASSERT_TRUE(v.y >= 0 || v.y % 65536 == 0);
            for (u32 i = 0; i < 256; ++i)
                PixelTable[i] = i * 3 + 1;
            std::vector<u32> whole;
            {
                TestScreen big(64 + 2 * margin, 48 + 2 * margin, bits);
                draw(s, c.angle, c.scale, -9, -6, c.x + margin, c.y + margin);
                for (u32 y = 0; y < 48; ++y)
                    for (u32 x = 0; x < 64; ++x)
                        whole.push_back(big.at(x + margin, y + margin));
            }
            TestScreen screen(64, 48, bits);
            draw(s, c.angle, c.scale, -9, -6, c.x, c.y);
            u32 drawn = 0;
            for (u32 y = 0; y < 48; ++y)
                for (u32 x = 0; x < 64; ++x) {
                    ASSERT_EQ(screen.at(x, y), whole[y * 64 + x]) << x << "," << y;
                    drawn += screen.at(x, y) != 0;
                }
            EXPECT_GT(drawn, 0u);
            EXPECT_TRUE(screen.guardsIntact());
        }
}

TEST(RotatedSprite, OffScreenAndDegenerateDrawsWriteNothing)
{
    Source s = numbered(8, 8);
    TestScreen screen(64, 48, 8);
    for (auto [x, y] : {std::pair{-100, 20}, {200, 20}, {30, -100}, {30, 200}})
        draw(s, 20, 64, 0, 0, x, y);
    draw(s, 0, 0, 0, 0);  // scale 0 counts as 1: a very large draw, no division by zero
    screen.fill(0);
    draw(s, 0, 64, -200, 0);  // a span that ends left of the screen
    for (u32 y = 0; y < 48; ++y)
        for (u32 x = 0; x < 64; ++x)
            ASSERT_EQ(screen.at(x, y), 0u);
    EXPECT_TRUE(screen.guardsIntact());
}

TEST(RotatedSprite, DrawsALibraryFrameFromItsExpandedRuns)
{
    // Two rows of 4: a skip, two pixels, end; three pixels, end.
    const u8 image[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0,
                        1, 130, 7, 8, 128, 131, 9, 10, 11, 128};
    const u8* pixels = image + kRleHeaderSize;
    u8 expanded[8];
    ExpandRleImage(pixels, expanded);
    const u8 want[8] = {0, 7, 8, 0, 9, 10, 11, 0};
    EXPECT_EQ(std::memcmp(expanded, want, 8), 0);

    AnimFrame frame{};
    frame.width = 4;
    frame.height = 2;
    frame.image = pixels;
    TestScreen screen(16, 8, 8);
    // Double size: a 7x3 block whose one inner row shows source row 0 with
    // each pixel twice.
    DrawRotatedFrame(4 << 16, 2 << 16, 0, 32, &frame);
    for (u32 x = 4; x < 10; ++x)
        EXPECT_EQ(screen.at(x, 3), want[(x - 4) / 2]) << x;
    EXPECT_EQ(screen.at(4, 4), 0u);
    EXPECT_EQ(FrameBitmapOf(pixels)->pixels, std::vector<u8>(want, want + 8));
    ForgetFrameBitmaps();
}

TEST(RotatedSprite, AQueuedEntryDrawsItsPositionAngleAndScale)
{
    const u8 image[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 131, 1, 2, 3, 128, 131, 4, 5, 6, 128};
    AnimFrame frame{};
    frame.width = 3;
    frame.height = 2;
    frame.image = image + kRleHeaderSize;
    TestScreen direct(24, 16, 8);
    DrawRotatedFrame(9 << 16, 7 << 16, 64, 40, &frame);
    std::vector<u32> want;
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 24; ++x)
            want.push_back(direct.at(x, y));

    TestScreen queued(24, 16, 8);
    SpriteQueue[5] = {9 << 16, 7 << 16, &frame, 40, 64, SPRITE_ROTATED, 3};
    DrawRotatedSprite(5);
    for (u32 y = 0; y < 16; ++y)
        for (u32 x = 0; x < 24; ++x)
            ASSERT_EQ(queued.at(x, y), want[y * 24 + x]) << x << "," << y;
    EXPECT_NE(std::count(want.begin(), want.end(), 0u), i64(want.size()));
    ForgetFrameBitmaps();
}

}  // namespace
