/*
 * Checks the drawers in BlitterTable against a slow per-pixel reference and against small images
 * written by hand, at 8 and 16 bits per pixel. A sprite is encoded, drawn once by referenceDraw
 * and once by the drawer, and the two screens are compared byte for byte. The drawers take no
 * screen argument: they draw on the TestScreen constructed last, so the expected screen has to be
 * made first. Colour tables are globals shared by the drawers and the reference, and the fixture
 * fills them before a test runs.
 */
#include "engine/blitters.h"
#include "engine/little_endian.h"
#include "engine/palette.h"
#include "engine/rle_image.h"
#include "engine/tests/test_screen.h"
#include "tools/forge/writers/rle_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using forge::Bytes;

namespace {

// An image of the given size word with hand-written rows.
Bytes handImage(u16 width, u16 height, Bytes rows)
{
    Bytes out(kRleHeaderSize + rows.size(), 0);
    // The size word has the width in its low half and the height in its high half: 5 by 1 is
    // stored as 0x00010005.
    storeU32(out.data() + 12, u32(width) | (u32(height) << 16));
    std::copy(rows.begin(), rows.end(), out.begin() + kRleHeaderSize);
    return out;
}

// RleWidth and RleHeight are given this same pointer, so the header has to stay in memory in front
// of the rows. The pointer is good only while the image's byte vector lives.
const u8* pixelsOf(const Bytes& image) { return image.data() + kRleHeaderSize; }

enum class Kind { Plain, Blend, Solid, Remap };

// Ties a table slot to the formula and direction that the reference uses for it.
struct Drawer {
    const char* name;
    BlitterSlot slot;
    Kind kind;
    bool mirrored;
};

// The random test walks this list, so a drawer is compared with the reference only if it has an
// entry here.
constexpr Drawer kDrawers[] = {
    {"plain", BLIT_PLAIN, Kind::Plain, false},
    {"plain mirrored", BLIT_PLAIN_MIRRORED, Kind::Plain, true},
    {"blend", BLIT_BLEND, Kind::Blend, false},
    {"blend mirrored", BLIT_BLEND_MIRRORED, Kind::Blend, true},
    {"solid", BLIT_SOLID, Kind::Solid, false},
    {"solid mirrored", BLIT_SOLID_MIRRORED, Kind::Solid, true},
    {"remap", BLIT_REMAP, Kind::Remap, false},
    {"remap mirrored", BLIT_REMAP_MIRRORED, Kind::Remap, true},
};

// The new pixel over d, written out from the drawers' table.
u32 referencePixel(Kind kind, i32 bpp, u8 s, u32 d, u32 value)
{
    // At 8 bits a pixel is a palette index and the result is an index too; at 16 bits the index is
    // first turned into a colour through PixelTable. The value is a colour index for Solid and the
    // number of a player table for Remap.
    if (bpp == 8) {
        switch (kind) {
        case Kind::Plain: return s;
        case Kind::Blend: return BlendTable[s][d];
        case Kind::Solid: return value;
        case Kind::Remap: return PlayerRemapTable(value)[s];
        }
    }
    switch (kind) {
    case Kind::Plain: return PixelTable[s] & 0xFFFF;
    // Shifting d right moves the low bit of one channel into the top of the next, and HalfMask
    // clears those bits. Two halved pixels then add without a carry between channels: at most 15 +
    // 15 = 30 of 31, or 31 + 31 = 62 of 63.
    case Kind::Blend: return (HalfPixelTable[s] + ((d >> 1) & HalfMask)) & 0xFFFF;
    case Kind::Solid: return PixelTable[value] & 0xFFFF;
    case Kind::Remap: return PixelTable[PlayerRemapTable(value)[s]] & 0xFFFF;
    }
    return 0;
}

// Draws pixel by pixel: pixel j of row r goes to (x + j, y + r), or to
// (x - j, y + r) mirrored, when that lies on the screen.
void referenceDraw(TestScreen& screen, const u8* p, i32 x, i32 y, const Drawer& drawer, u32 value)
{
    const u32 h = RleHeight(p);
    for (u32 r = 0; r < h; ++r) {
        i64 j = 0;
        // A byte below 128 skips that many pixels, one above 128 is followed by c - 128 pixels,
        // and 128 ends the row. So 3, 130, 1, 2, 128 means skip three, draw 1 and 2, and stop,
        // which leaves p at the next row.
        for (u8 c = *p++; c != 128; c = *p++) {
            if (c < 128) {
                j += c;
                continue;
            }
            for (u32 k = 0; k < c - 128u; ++k, ++j) {
                // The byte is taken even when its pixel lies off the screen; otherwise p would
                // fall out of step with the runs.
                u8 s = *p++;
                i64 col = drawer.mirrored ? x - j : x + j;
                // Widening y first keeps the sum signed. With y = -2 and r = 1, a 32-bit sum with
                // the unsigned r would give 4294967295 instead of -1.
                i64 row = i64{y} + r;
                if (col >= 0 && col < screen.width() && row >= 0 && row < screen.height()) {
                    i32 cx = static_cast<i32>(col), cy = static_cast<i32>(row);
                    screen.set(cx, cy, referencePixel(drawer.kind, static_cast<i32>(vidBitsPerPixel), s, screen.at(cx, cy), value));
                }
            }
        }
    }
}

// Random colour tables, a 5-6-5 half mask and a player remap.
void randomTables(std::mt19937& rng)
{
    for (auto& row : BlendTable)
        for (u8& v : row)
            v = static_cast<u8>(rng());
    // Has to be set before the loop, which masks the halved pixels with it.
    HalfMask = 0x7BEF;
    for (u32 i = 0; i < 256; ++i) {
        PixelTable[i] = rng() & 0xFFFF;
        PixelTableHigh[i] = PixelTable[i] << 16;
        HalfPixelTable[i] = (PixelTable[i] >> 1) & HalfMask;
        // Fills player table 0 only; the higher tables keep whatever they held.
        PlayerRemapTables[i] = static_cast<u8>(rng());
    }
}

forge::SpriteImage randomSprite(std::mt19937& rng)
{
    forge::SpriteImage sprite;
    const bool wide = rng() % 8 == 0;  // long runs and skips beyond 127
    sprite.width = static_cast<u16>(1 + rng() % (wide ? 300 : 24));
    sprite.height = static_cast<u16>(1 + rng() % 20);
    const size_t count = size_t(sprite.width) * sprite.height;
    sprite.pixels.resize(count);
    sprite.opaque.resize(count);
    // A pixel is opaque when a draw from 0 to 3 is at most the density, so the four densities give
    // a quarter, a half, three quarters and all of the pixels.
    const u32 density = rng() % 4;  // from sparse to solid
    for (size_t i = 0; i < count; ++i) {
        sprite.pixels[i] = static_cast<u8>(rng());  // 0 included: an ordinary colour
        sprite.opaque[i] = rng() % 4 <= density;
    }
    return sprite;
}

class Blitters : public ::testing::TestWithParam<i32> {
protected:
    void SetUp() override
    {
        randomTables(rng);
        SetBlitters(GetParam());
    }
    // The fixed seed gives a test the same tables, sprites and positions in each run, so a failure
    // can be repeated.
    std::mt19937 rng{1234};
};

}  // namespace

TEST_P(Blitters, EveryDrawerMatchesThePerPixelReferenceAtEveryEdge)
{
    constexpr i32 W = 37, H = 23;
    for (const Drawer& drawer : kDrawers) {
        for (int trial = 0; trial < 300; ++trial) {
            const Bytes image = forge::rleImage(randomSprite(rng));
            const u8* p = pixelsOf(image);
            const i32 w = RleWidth(p), h = RleHeight(p);
            // From wholly off the left or top to wholly off the right or bottom.
            const i32 x = static_cast<i32>(rng() % (W + 2 * w + 8)) - w - 4;
            // Gives -h - 4 to H + h + 3. For h = 20 the remainder is 0 to 70 and y runs from -24
            // to 46. The column works the same way, and its extra width on the right lets a
            // mirrored image, which extends leftwards from x, lie wholly outside.
            const i32 y = static_cast<i32>(rng() % (H + 2 * h + 8)) - h - 4;
            const u32 value = drawer.kind == Kind::Remap ? rng() % 3 : rng() % 256;

            TestScreen expected(W, H, GetParam());
            referenceDraw(expected, p, x, y, drawer, value);
            TestScreen drawn(W, H, GetParam());
            BlitterTable[drawer.slot](p, x, y, value);
            // Comparing whole buffers also catches a pixel written where nothing belongs.
            ASSERT_EQ(drawn.bytes(), expected.bytes())
                << drawer.name << " " << w << "x" << h << " at " << x << "," << y << " value " << value;
        }
    }
}

TEST_P(Blitters, PlaceRowsAsTheLayoutSays)
{
    constexpr i32 W = 20, H = 12;
    const Bytes row = handImage(5, 1, {3, 130, 1, 2, 128});
    const u32 one = GetParam() == 8 ? 1 : PixelTable[1] & 0xFFFF;
    const u32 two = GetParam() == 8 ? 2 : PixelTable[2] & 0xFFFF;
    // The row has its pixels at j = 3 and 4. From x = -4 they fall on columns -1 and 0, so only
    // the second shows; mirrored from 23 they fall on 20 and 19, and again only the second is on
    // the 20-column screen.
    struct Case {
        const char* what;
        BlitterSlot slot;
        i32 x;
        std::vector<std::pair<i32, u32>> pixels;  // columns written on row 4
    } cases[] = {
        {"normal", BLIT_PLAIN, 10, {{13, one}, {14, two}}},
        {"mirrored", BLIT_PLAIN_MIRRORED, 10, {{7, one}, {6, two}}},
        {"normal cut at the left", BLIT_PLAIN, -4, {{0, two}}},
        {"mirrored cut at the right", BLIT_PLAIN_MIRRORED, W + 3, {{W - 1, two}}},
    };
    for (const Case& c : cases) {
        TestScreen before(W, H, GetParam());
        TestScreen screen(W, H, GetParam());
        for (auto [column, value] : c.pixels)
            before.set(column, 4, value);
        BlitterTable[c.slot](pixelsOf(row), c.x, 4, 0);
        EXPECT_EQ(screen.bytes(), before.bytes()) << c.what;
    }

    // Rows above the screen are stepped over: only the third row shows, at row 0.
    const Bytes three = handImage(1, 3, {129, 7, 128, 130, 8, 9, 128, 129, 5, 128});
    TestScreen before(W, H, GetParam());
    TestScreen screen(W, H, GetParam());
    // The second row holds two pixels although the image is one wide, so a drawer must follow the
    // run bytes, not the width, to reach the third row.
    before.set(6, 0, GetParam() == 8 ? 5 : PixelTable[5] & 0xFFFF);
    BlitterTable[BLIT_PLAIN](pixelsOf(three), 6, -2, 0);
    EXPECT_EQ(screen.bytes(), before.bytes());
}

TEST_P(Blitters, MirroredImagesStartAtColumnZeroAndWideImagesStayOnScreen)
{
    const Bytes dot = handImage(1, 1, {129, 7, 128});
    {
        TestScreen before(8, 4, GetParam());
        TestScreen screen(8, 4, GetParam());
        BlitterTable[BLIT_PLAIN_MIRRORED](pixelsOf(dot), -1, 1, 0);
        EXPECT_EQ(screen.bytes(), before.bytes()) << "rejected at x = -1";
        BlitterTable[BLIT_PLAIN_MIRRORED](pixelsOf(dot), 0, 1, 0);
        before.set(0, 1, GetParam() == 8 ? 7 : PixelTable[7] & 0xFFFF);
        EXPECT_EQ(screen.bytes(), before.bytes()) << "drawn at x = 0";
    }

    // 700 pixels over a 640-pixel screen from x = -10: columns 0..639 only.
    forge::SpriteImage wide = forge::solidSprite(700, 1, 3);
    // A run byte covers at most 127 pixels, so this row needs several runs and the cuts at both
    // edges fall inside them.
    const Bytes image = forge::rleImage(wide);
    TestScreen before(640, 2, GetParam());
    TestScreen screen(640, 2, GetParam());
    for (i32 x = 0; x < 640; ++x)
        before.set(x, 0, GetParam() == 8 ? 3 : PixelTable[3] & 0xFFFF);
    BlitterTable[BLIT_PLAIN](pixelsOf(image), -10, 0, 0);
    EXPECT_EQ(screen.bytes(), before.bytes());
}

TEST_P(Blitters, PlayerColoursOfAnUnbuiltTableAreUnchanged)
{
    const Bytes dot = handImage(1, 1, {129, 40, 128});
    // Replaces the random entry, so that table 0 is known to turn colour 40 into 99.
    PlayerRemapTables[40] = 99;
    for (u32 table : {0u, 1u, 3u, 255u}) {
        TestScreen screen(4, 4, GetParam());
        BlitterTable[BLIT_REMAP](pixelsOf(dot), 1, 1, table);
        const u8 colour = table == 0 ? 99 : 40;
        EXPECT_EQ(screen.at(1, 1), GetParam() == 8 ? colour : PixelTable[colour] & 0xFFFF) << table;
    }
}

// Runs the TEST_P tests once for each depth; the generated names end in Bits8 or Bits16.
INSTANTIATE_TEST_SUITE_P(Depths, Blitters, ::testing::Values(8, 16),
                         [](const auto& info) { return "Bits" + std::to_string(info.param); });

TEST(Blitters16, BlendingBlackOverWhiteHalvesEveryChannel)
{
    // This test has no fixture, so it sets the table entries that the blend reads itself.
    HalfMask = 0x7BEF;  // 5-6-5
    PixelTable[0] = 0x0000;
    HalfPixelTable[0] = 0;
    SetBlitters(16);
    const Bytes dot = handImage(1, 1, {129, 0, 128});
    TestScreen screen(2, 2, 16);
    screen.set(0, 0, 0xFFFF);
    BlitterTable[BLIT_BLEND](pixelsOf(dot), 0, 0, 0);
    EXPECT_EQ(screen.at(0, 0), 0x7BEFu);  // 15 of 31, 31 of 63, 15 of 31
}

TEST(Blitters8, UnusedSlotsDrawNothing)
{
    SetBlitters(8);
    const Bytes dot = handImage(1, 1, {129, 7, 128});
    TestScreen before(4, 4, 8);
    TestScreen screen(4, 4, 8);
    // These slots must still hold something callable, as the table is called here without a check.
    for (i32 slot : {2, 5, 11, 16, 17})
        BlitterTable[slot](pixelsOf(dot), 1, 1, 0);
    EXPECT_EQ(screen.bytes(), before.bytes());
}

TEST(RleExpanders, WriteRowsOfTheImageWidth)
{
    const Bytes image = handImage(5, 2, {1, 129, 9, 128, 130, 4, 5, 1, 129, 6, 128});
    // The 0xEE fill proves that unpacking writes the zeros under skips and after the last run. The
    // other two buffers start at 0, which cannot show that, hence the marked buffer further down.
    Bytes unpacked(10, 0xEE), expanded(10, 0), mirrored(10, 0);
    RleUnpackSprite(pixelsOf(image), unpacked.data());
    RleExpandSprite(pixelsOf(image), expanded.data());
    RleExpandSpriteMirrored(pixelsOf(image), mirrored.data());
    EXPECT_EQ(unpacked, (Bytes{0, 9, 0, 0, 0, 4, 5, 0, 6, 0}));
    EXPECT_EQ(expanded, (Bytes{0, 9, 0, 0, 0, 4, 5, 0, 6, 0}));
    // Mirroring reverses a row within the image width: in row 0 the 9 moves from column 1 to
    // column 4 - 1 = 3.
    EXPECT_EQ(mirrored, (Bytes{0, 0, 0, 9, 0, 0, 6, 0, 5, 4}));

    // The expanding forms leave the caller's bytes under skips alone.
    Bytes marked(10, 0xEE);
    RleExpandSprite(pixelsOf(image), marked.data());
    EXPECT_EQ(marked, (Bytes{0xEE, 9, 0xEE, 0xEE, 0xEE, 4, 5, 0xEE, 6, 0xEE}));
}
