/*
 * Builds image records with the forge writers, loads them into KGfxImage or KGfxRLEImage, and
 * checks error codes, header fields and drawn pixels. The records are read in place: an image
 * points into the test's byte buffer, so the buffer has to outlive the image's use of it, and a
 * conversion may rewrite those bytes. Drawing goes to a memory surface that is locked for as long
 * as its Screen lives, and pixels are read back from it. Most drawing checks rely on a new surface
 * holding 0 wherever nothing was drawn.
 */
#include "engine/little_endian.h"
#include "framework/file.h"
#include "framework/image_record.h"
#include "framework/memory_surface.h"
#include "framework/rle_image.h"
#include "tools/forge/writers/kimg_writer.h"

#include <gtest/gtest.h>

namespace {

using forge::Bytes;
using forge::Picture;

// A 4 x 3 picture of distinct colours with a transparent pixel at (1, 1).
Picture smallPicture()
{
    Picture p(4, 3);
    // Even the darkest opaque pixel, red 8 and green 4 at (0, 0), stays above 0 in 5-6-5 form (8
    // >> 3 = 1, 4 >> 2 = 1), so no opaque pixel can pass for an untouched one.
    for (u32 y = 0; y < 3; ++y)
        for (u32 x = 0; x < 4; ++x)
            p.at(x, y) = forge::opaque(static_cast<u8>(40 * x + 8), static_cast<u8>(60 * y + 4), static_cast<u8>(16 * (x + y)));
    p.at(1, 1) = 0;
    return p;
}

// The alpha byte is dropped, so a transparent 0 gives the same value as opaque black.
u16 rgb565(u32 argb) { return static_cast<u16>(forge::kimgPixel(3, static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8), static_cast<u8>(argb))); }

struct Screen {
    KGfxMemorySurface surface;
    explicit Screen(u32 w = 16, u32 h = 12, u32 format = 3)
    {
        // With no buffer passed in, the surface holds memory of its own, sized to w x h; a write
        // outside it is then visible to a memory checker.
        surface.Attach(w, h, format, 0, nullptr);
        surface.Lock();
    }
    u32 at(i32 x, i32 y) { return surface.GetPixel(x, y); }
};

// Every field that decides where bytes are read is checked against the
// record: each of these is refused before the image changes.
TEST(ImageRecord, RefusesRecordsWhoseFieldsDoNotFit)
{
    const Bytes plain = forge::writeKimg(forge::plainKimg(smallPicture(), 3));
    const Bytes rle = forge::writeKimg(forge::rleKimg(smallPicture(), 3));
    const forge::KimgImage indexed = forge::plainKimg(smallPicture(), 1);
    const Bytes paletted = forge::writeKimg(indexed);
    struct Case {
        const char* what;
        Bytes record;
        int expected;
    };
    // Takes the record by value and returns the changed copy, so calls can be nested and the good
    // record stays as it was.
    auto with = [](Bytes b, size_t at, u32 v) {
        storeU32(b.data() + at, v);
        return b;
    };
    auto withByte = [](Bytes b, size_t at, u8 v) {
        b[at] = v;
        return b;
    };
    // The data size is stored at offset 53. Taking one byte off it below leaves the last row
    // without its end code.
    const u32 rleSize = loadU32(rle.data() + 53);
    // The offsets used are 12 for the flags, 16 width, 20 height, 24 format (one byte), 25 pitch,
    // 29 palette count and 53 data size. A good row is 4 * 2 = 8 bytes, so a pitch of 6 is too
    // short, and 4 rows need 32 bytes where 24 are stored. Rows with a pitch of 0 fit into data of
    // any size, so a size check alone would let a height of 0x7FFFFFFF through.
    const Case cases[] = {
        {"magic", withByte(plain, 0, 'X'), KGFX_IMAGE_NOT_KIMG},
        {"version 0x300", with(plain, 4, 0x300), KGFX_IMAGE_BAD_VERSION},
        {"short header", Bytes(plain.begin(), plain.begin() + 40), KGFX_IMAGE_DAMAGED},
        {"data past the record", with(plain, 53, 4000), KGFX_IMAGE_DAMAGED},
        {"pitch shorter than a row", with(plain, 25, 6), KGFX_IMAGE_DAMAGED},
        {"rows past the data", with(plain, 20, 4), KGFX_IMAGE_DAMAGED},
        {"endless empty rows", with(with(with(plain, 16, 0), 25, 0), 20, 0x7FFFFFFF), KGFX_IMAGE_DAMAGED},
        {"no such format", withByte(plain, 24, 10), KGFX_IMAGE_DAMAGED},
        {"a format without pixels", withByte(plain, 24, 0), KGFX_IMAGE_DAMAGED},
        {"neither plain nor run-length", with(plain, 12, 0), KGFX_IMAGE_DAMAGED},
        {"palette past the record", with(paletted, 29, 1000), KGFX_IMAGE_DAMAGED},
        {"rows without their end", with(rle, 53, rleSize - 1), KGFX_IMAGE_DAMAGED},
    };
    for (const Case& c : cases) {
        KGfxImage image;
        // The cases are const, while ReadRecord works on the caller's own bytes, so each case
        // hands over a copy it can write to.
        Bytes record = c.record;
        EXPECT_EQ(image.ReadRecord(record.data(), record.size(), false, true), c.expected) << c.what;
        EXPECT_EQ(image.m_pixels, nullptr) << c.what;
        EXPECT_EQ(image.m_header.width, 0u) << c.what;
    }
    Bytes good = plain;
    KGfxImage image;
    EXPECT_EQ(image.ReadRecord(good.data(), good.size(), false, true), KGFX_IMAGE_OK);
    EXPECT_EQ(image.m_pixels, good.data() + KIMG_DATA_OFFSET);
}


TEST(ImageRecord, ReadsBothVersionsInPlaceAndDrawsThemAlike)
{
    for (bool runLength : {false, true}) {
        forge::KimgImage made = runLength ? forge::rleKimg(smallPicture(), 3) : forge::plainKimg(smallPicture(), 3);
        made.offsetX = 3;
        made.offsetY = 4;
        Bytes v2 = forge::writeKimg(made), v1 = forge::writeKimgV1(made);
        KGfxRLEImage a, b;
        ASSERT_EQ(a.ReadRecord(v2.data(), v2.size(), false, true), KGFX_IMAGE_OK);
        ASSERT_EQ(b.ReadRecord(v1.data(), v1.size(), false, true), KGFX_IMAGE_OK);
        EXPECT_EQ(b.m_header.format, 3);
        // Four pixels of two bytes. The older record ends up with the same format number and pitch
        // as the newer one, which lets one drawing path serve both.
        EXPECT_EQ(b.m_header.pitch, 8u);
        EXPECT_EQ(a.m_pixels, v2.data() + KIMG_DATA_OFFSET);  // borrowed, not copied
        EXPECT_FALSE(a.m_ownsPixels);

        Screen one, two;
        // A width and height of -1 stand for the whole image. The next two arguments are the start
        // inside the image, and the last two switch colour keying on and give the key.
        a.Draw(one.surface, 2, 1, -1, -1, 0, 0, 0, 0);
        b.Draw(two.surface, 2, 1, -1, -1, 0, 0, 0, 0);
        const Picture p = smallPicture();
        EXPECT_EQ(one.at(5, 5), rgb565(p.at(0, 0))) << runLength;  // (2 + 3, 1 + 4)
        // Stored pixel (1, 1) would land here, at (2 + 3 + 1, 1 + 4 + 1); it is transparent, so
        // the surface keeps its 0.
        EXPECT_EQ(one.at(6, 6), 0u) << runLength;
        for (i32 y = 0; y < 12; ++y)
            for (i32 x = 0; x < 16; ++x)
                ASSERT_EQ(one.at(x, y), two.at(x, y)) << runLength << " " << x << "," << y;
    }
    // Old records name their depth in bits: 8 is none of 15, 16 and 24.
    Bytes v1 = forge::writeKimgV1(forge::plainKimg(smallPicture(), 3));
    v1[16] = 8;
    KGfxImage image;
    EXPECT_EQ(image.ReadRecord(v1.data(), v1.size(), false, true), KGFX_IMAGE_DAMAGED);
}

// Drawing cuts the part to the image and the clip rectangle, in drawing
// coordinates, and places it by the view and origin.
TEST(Image, DrawingClipsToTheClipRectangle)
{
    Picture p(10, 10);
    for (u32 y = 0; y < 10; ++y)
        for (u32 x = 0; x < 10; ++x)
            p.at(x, y) = forge::opaque(static_cast<u8>(x * 20), static_cast<u8>(y * 20), 100);
    Bytes record = forge::writeKimg(forge::plainKimg(p, 3));
    KGfxImage image;
    ASSERT_EQ(image.ReadRecord(record.data(), record.size(), false, true), KGFX_IMAGE_OK);

    Screen screen(20, 20);
    KGfxClippedDraw d;
    // Four columns lie left of the surface, so the part starts at source column 4, is 10 - 4 = 6
    // wide and lands on column 0. The partial flag reports that something was cut.
    ASSERT_TRUE(image.ClipToSurface(screen.surface, -4, 0, -1, -1, 0, 0, d));
    EXPECT_EQ(d.sx, 4);
    EXPECT_EQ(d.w, 6);
    EXPECT_EQ(d.x, 0);
    EXPECT_TRUE(d.partial);
    // Twenty columns are asked for from column 5, but the image has only 10 - 5 = 5 left.
    ASSERT_TRUE(image.ClipToSurface(screen.surface, 0, 0, 20, -1, 5, 0, d));
    EXPECT_EQ(d.w, 5);
    ASSERT_TRUE(image.ClipToSurface(screen.surface, 1, 1, -1, -1, 0, 0, d));
    EXPECT_FALSE(d.partial);
    // Column 20 is the first one past the surface, so nothing remains to draw and the call returns
    // false.
    EXPECT_FALSE(image.ClipToSurface(screen.surface, 20, 0, -1, -1, 0, 0, d));
    EXPECT_FALSE(image.ClipToSurface(screen.surface, 0, 0, 4, 4, -6, 0, d));  // wholly before the image

    image.Draw(screen.surface, -4, 0, -1, -1, 0, 0, 0, 0);
    EXPECT_EQ(screen.at(0, 0), rgb565(p.at(4, 0)));
    EXPECT_EQ(screen.at(5, 9), rgb565(p.at(9, 9)));
    EXPECT_EQ(screen.at(6, 0), 0u);

    // A view from (100, 100) shown at surface (5, 5), clipped to its top left.
    Screen placed(20, 20);
    placed.surface.SetOrigin(5, 5);
    placed.surface.SetViewRect(100, 100, 110, 110);
    // The right and bottom edges are exclusive, which leaves 3 columns and 2 rows. A point maps to
    // the surface as point - view corner + origin, so (100, 100) lands on (5, 5) and the last
    // visible pixel (102, 101) on (7, 6).
    placed.surface.SetClipRect(100, 100, 103, 102);
    image.Draw(placed.surface, 100, 100, -1, -1, 0, 0, 0, 0);
    EXPECT_EQ(placed.at(5, 5), rgb565(p.at(0, 0)));
    EXPECT_EQ(placed.at(7, 6), rgb565(p.at(2, 1)));
    EXPECT_EQ(placed.at(8, 5), 0u);
    EXPECT_EQ(placed.at(5, 7), 0u);

    // DrawWhole ignores the clip rectangle but never leaves the surface.
    Screen whole(8, 8);
    whole.surface.SetClipRect(0, 0, 1, 1);
    // The 10 x 10 image starts at (2, 2) on a surface 8 wide and high, so the last pixel (7, 7)
    // shows image pixel (5, 5) and the rest is cut off.
    image.DrawWhole(whole.surface, 2, 2, 0, 0);
    EXPECT_EQ(whole.at(2, 2), rgb565(p.at(0, 0)));
    EXPECT_EQ(whole.at(7, 7), rgb565(p.at(5, 5)));

    // Keyed: pixels of the key's value are left alone.
    Screen keyed(12, 12);
    keyed.surface.SetColor(0x1234);
    keyed.surface.FillRect(0, 0, 12, 12);
    image.Draw(keyed.surface, 0, 0, -1, -1, 0, 0, 1, rgb565(p.at(3, 3)));
    EXPECT_EQ(keyed.at(3, 3), 0x1234u);
    EXPECT_EQ(keyed.at(4, 3), rgb565(p.at(4, 3)));
}

TEST(RleImage, ClippedRowsSkipAndCutTheirRuns)
{
    // 0x02 with two pixels, 0x83, 0x01 with one pixel, end.
    const u16 first = 0x1111, second = 0x2222, third = 0x3333;
    // A code below 0x80 is the number of pixels that follow it, 0x80 plus n skips n pixels, and
    // 0x80 alone ends the row. This row therefore has pixels 0 and 1, a gap from 2 to 4, and pixel
    // 5.
    Bytes codes = {0x02};
    forge::putU16(codes, first);
    forge::putU16(codes, second);
    codes.push_back(0x83);
    codes.push_back(0x01);
    forge::putU16(codes, third);
    codes.push_back(0x80);
    u16 row[6] = {9, 9, 9, 9, 9, 9};
    // Shows pixels 1 to 4 of the row: the first run is entered at its second pixel, the gap writes
    // nothing, and pixel 5 lies past the part. The nines mark what was left alone. The last two
    // arguments are the bytes per row, 6 * 2, and per pixel.
    KGfxRleBlitClipped(codes.data(), reinterpret_cast<u8*>(row), 1, 0, 4, 1, 12, 2);
    EXPECT_EQ(std::vector<u16>(row, row + 6), (std::vector<u16>{second, 9, 9, 9, 9, 9}));
    KGfxRleBlitClipped(codes.data(), reinterpret_cast<u8*>(row), 4, 0, 2, 1, 12, 2);
    EXPECT_EQ(row[1], third);  // pixel 5 of the row lands on column 1
    u16 whole[6] = {};
    KGfxRleBlit(codes.data(), reinterpret_cast<u8*>(whole), 1, 6, 12, 2);
    EXPECT_EQ(std::vector<u16>(whole, whole + 6), (std::vector<u16>{first, second, 0, 0, 0, third}));

    // Drawn partly off every edge of a small surface, an image never writes
    // outside it (the sanitizer watches the owned buffer).
    Bytes record = forge::writeKimg(forge::rleKimg(smallPicture(), 3));
    KGfxRLEImage image;
    ASSERT_EQ(image.ReadRecord(record.data(), record.size(), false, true), KGFX_IMAGE_OK);
    Screen tiny(3, 2);
    // The image is 4 x 3 and the surface 3 x 2, so the offsets run from wholly off the left and
    // top to wholly off the right and bottom, with each partial overlap in between.
    for (i32 x = -5; x <= 4; ++x)
        for (i32 y = -4; y <= 3; ++y) {
            image.Draw(tiny.surface, x, y, -1, -1, 0, 0, 0, 0);
            image.DrawWhole(tiny.surface, x, y, 0, 0);
        }
    Screen at(8, 8);
    // The position says where the image's own (0, 0) would lie, not where the part starts. Stored
    // pixel (1, 1) therefore lands on (1 + 1, 1 + 1) = (2, 2), and the part ends before column 4.
    image.Draw(at.surface, 1, 1, 2, 2, 1, 1, 0, 0);  // from stored pixel (1, 1): transparent, then (2, 1)
    EXPECT_EQ(at.at(2, 2), 0u);
    EXPECT_EQ(at.at(3, 2), rgb565(smallPicture().at(2, 1)));
    EXPECT_EQ(at.at(3, 3), rgb565(smallPicture().at(2, 2)));
    EXPECT_EQ(at.at(4, 2), 0u);
}

// Rows of the picture's four pixels in an image that says it is three wide:
// the image loads, and every draw cuts each row at the third pixel.
TEST(RleImage, RowsWiderThanTheImageLoadAndAreCutWhereTheyAreDrawn)
{
    const Picture p = smallPicture();
    forge::KimgImage made = forge::rleKimg(p, 3);
    // Changes only the header: the row codes still hold four pixels, so the width and the rows
    // disagree on purpose.
    made.width = made.frameWidth = 3;
    Bytes record = forge::writeKimg(made);
    KGfxRLEImage image;
    ASSERT_EQ(image.ReadRecord(record.data(), record.size(), false, true), KGFX_IMAGE_OK);
    ASSERT_EQ(image.m_header.width, 3u);

    // In 5-6-5 form this value has a red part of 2, while the picture's reds become 1, 6, 11 and
    // 16, so no drawn pixel can equal it.
    const u32 sentinel = 0x1234;
    // Compares image columns from firstColumn to 3, leaving out those that fall off the left of
    // the surface. Column 3 has to keep the sentinel because it is cut, and (1, 1) because it is
    // transparent.
    auto expectCut = [&](Screen& s, i32 left, i32 top, i32 firstColumn, const char* what) {
        for (i32 y = 0; y < 3; ++y)
            for (i32 x = firstColumn; x < 4; ++x) {
                const u32 want = x == 3 || (x == 1 && y == 1) ? sentinel : rgb565(p.at(x, y));
                EXPECT_EQ(s.at(left + x, top + y), want) << what << " at " << x << "," << y;
            }
    };
    struct Case {
        const char* what;
        i32 x;
        bool whole;
    };
    for (const Case c : {Case{"Draw", 2, false}, Case{"Draw clipped at the left", -1, false}, Case{"DrawWhole", 2, true},
                         Case{"DrawWhole past the left", -1, true}}) {
        Screen s;
        s.surface.SetColor(sentinel);
        s.surface.FillRect(0, 0, 16, 12);
        if (c.whole)
            image.DrawWhole(s.surface, c.x, 2, 0, 0);
        else
            image.Draw(s.surface, c.x, 2, -1, -1, 0, 0, 0, 0);
        // With x at -1 image column 0 is off the surface, so the comparison starts at column 1,
        // which lands on surface column 0.
        expectCut(s, c.x, 2, c.x < 0 ? -c.x : 0, c.what);
    }

    // At the surface's last pixel the cut rows write nothing past its end
    // (the sanitizer watches the buffer).
    Screen corner(4, 3);
    // Image columns 0 to 2 fill surface columns 1 to 3. A fourth pixel would fall on column 4, and
    // in the last row that is beyond the end of the buffer.
    image.Draw(corner.surface, 1, 0, -1, -1, 0, 0, 0, 0);
    image.DrawWhole(corner.surface, 1, 0, 0, 0);
    EXPECT_EQ(corner.at(3, 2), rgb565(p.at(2, 2)));
}

TEST(Image, ConvertsBetweenFormats)
{
    const Picture p = smallPicture();
    {
        // Run-length 5-6-5 to 5-5-5 keeps its buffer and size.
        Bytes record = forge::writeKimg(forge::rleKimg(p, 3));
        KGfxRLEImage image;
        ASSERT_EQ(image.ReadRecord(record.data(), record.size(), false, true), KGFX_IMAGE_OK);
        const u8* before = image.m_pixels;
        const u32 size = image.m_header.dataSize;
        // Both formats use two bytes a pixel, so the runs keep their length and the values are
        // rewritten where they are, here in the bytes of the record itself.
        EXPECT_TRUE(image.ConvertFormat(2, 0, nullptr));
        EXPECT_EQ(image.m_pixels, before);
        EXPECT_EQ(image.m_header.dataSize, size);
        Screen screen(8, 8, 2);
        image.Draw(screen.surface, 0, 0, -1, -1, 0, 0, 0, 0);
        const u32 c = p.at(2, 0);
        EXPECT_EQ(screen.at(2, 0), forge::kimgPixel(2, static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c)));
        EXPECT_TRUE(image.ConvertFormat(2, 0, nullptr));  // the format it has
        EXPECT_FALSE(image.ConvertFormat(10, 0, nullptr));
    }
    {
        // A plain 5-6-5 image 10 wide to 32 bits: pitch 20 becomes 40 in a
        // buffer of its own.
        Picture wide(10, 2, forge::opaque(255, 128, 8));
        Bytes record = forge::writeKimg(forge::plainKimg(wide, 3));
        KGfxImage image;
        ASSERT_EQ(image.ReadRecord(record.data(), record.size(), false, true), KGFX_IMAGE_OK);
        EXPECT_EQ(image.m_header.pitch, 20u);
        // The pixels double in size, so they no longer fit where they were: the image stops
        // borrowing from the record and owns 2 * 40 = 80 bytes. A pitch argument of 0 leaves the
        // pitch to be worked out from the width.
        EXPECT_TRUE(image.ConvertFormat(6, 0, nullptr));
        EXPECT_EQ(image.m_header.pitch, 40u);
        EXPECT_TRUE(image.m_ownsPixels);
        EXPECT_EQ(image.m_header.dataSize, 80u);
        // Reads the second pixel. Five bits of red turn 255 into 0xF8, while 128 and 8 have no
        // bits below those kept and come through unchanged.
        EXPECT_EQ(loadU32(image.m_pixels + 4), 0x00F88008u);  // each component through its 5 or 6 bits
        // And to 24 bits with red in the low byte: red, green, blue in memory.
        EXPECT_TRUE(image.ConvertFormat(5, 0, nullptr));
        EXPECT_EQ(std::vector<u8>(image.m_pixels, image.m_pixels + 3), (std::vector<u8>{0xF8, 0x80, 0x08}));
        EXPECT_FALSE(image.ConvertFormat(1, 0, nullptr));  // 8 bits without a palette
        const KGfxPaletteEntry palette[2] = {{0, 0, 0, 0}, {255, 128, 8, 0}};
        EXPECT_FALSE(image.ConvertFormat(1, 0, palette, 2));  // direct colour never goes to 8 bits
    }
    for (bool runLength : {false, true}) {
        // 8-bit images convert through their palette; to another palette by
        // the nearest entry.
        forge::KimgImage made = runLength ? forge::rleKimg(p, 1) : forge::plainKimg(p, 1);
        Bytes record = forge::writeKimg(made);
        KGfxRLEImage image;
        ASSERT_EQ(image.ReadRecord(record.data(), record.size(), false, true), KGFX_IMAGE_OK);
        EXPECT_EQ(image.m_header.paletteCount, made.palette.size());
        const u32 c = p.at(3, 2);
        // The last entry is exactly the colour of pixel (3, 2), so the nearest match for that
        // pixel has to be index 2.
        const KGfxPaletteEntry target[3] = {
            {0, 0, 0, 0}, {250, 250, 250, 0}, {static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c), 0}};
        KGfxRLEImage copy;
        // Both images borrow their bytes, so each gets a buffer of its own; otherwise converting
        // one could change the pixels of the other.
        Bytes again = record;
        ASSERT_EQ(copy.ReadRecord(again.data(), again.size(), false, true), KGFX_IMAGE_OK);
        // The same format is left as it is; plain rows with a new pitch are
        // remapped to the nearest entries of the target palette.
        const u8 before = runLength ? copy.m_pixels[1] : copy.m_pixels[0];
        EXPECT_TRUE(copy.ConvertFormat(1, 0, target, 3)) << runLength;
        // In run-length data byte 0 is the count of a run and byte 1 its first pixel, while plain
        // data starts with a pixel.
        EXPECT_EQ(runLength ? copy.m_pixels[1] : copy.m_pixels[0], before);
        if (!runLength) {
            // The rows are 4 bytes long, so asking for a pitch of 8 forces them to be rebuilt, and
            // that is when the target palette is applied.
            EXPECT_TRUE(copy.ConvertFormat(1, 8, target, 3));
            EXPECT_EQ(copy.m_header.pitch, 8u);
            Screen indexed(8, 8, 1);
            copy.Draw(indexed.surface, 0, 0, -1, -1, 0, 0, 0, 0);
            // An 8-bit surface returns the stored index, not a colour.
            EXPECT_EQ(indexed.at(3, 2), 2u);
            EXPECT_EQ(copy.m_header.paletteCount, made.palette.size());  // keeps its own palette
        }

        EXPECT_TRUE(image.ConvertFormat(3, 0, nullptr)) << runLength;
        // Once the pixels hold colours the palette has no use, and the image drops it.
        EXPECT_EQ(image.m_header.paletteCount, 0u);
        Screen screen(8, 8, 3);
        image.Draw(screen.surface, 0, 0, -1, -1, 0, 0, 0, 0);
        EXPECT_EQ(screen.at(3, 2), rgb565(p.at(3, 2))) << runLength;
    }
    {
        // An 8-bit image without a palette cannot become direct colour.
        forge::KimgImage made = forge::plainKimg(p, 1);
        made.palette.clear();
        Bytes record = forge::writeKimg(made);
        KGfxImage image;
        // A missing palette does not stop the image from loading. It only makes the conversion
        // fail, and the image keeps its format then.
        ASSERT_EQ(image.ReadRecord(record.data(), record.size(), false, true), KGFX_IMAGE_OK);
        EXPECT_FALSE(image.ConvertFormat(3, 0, nullptr));
        EXPECT_EQ(image.m_header.format, 1);
    }
}

TEST(Image, CreateCopyWriteAndReadAgain)
{
    KGfxMemorySurface surface;
    ASSERT_TRUE(surface.Attach(5, 3, 3, 0, nullptr));
    surface.Lock();
    surface.SetColor(0xBEEF);
    // Right and bottom are exclusive: this fills columns 1 to 3 of row 1 and nothing else.
    surface.FillRect(1, 1, 4, 2);
    surface.Unlock();

    KGfxImage image;
    ASSERT_TRUE(image.CopyFromSurface(surface));
    // The surface was unlocked before the copy and is unlocked after it, so any lock taken while
    // copying has been given back.
    EXPECT_EQ(surface.m_lockCount, 0u);
    EXPECT_EQ(image.m_header.flags, KGFX_IMAGE_PLAIN);
    // Rows are padded to a multiple of 4 bytes: 5 * 2 = 10 becomes 12, and three such rows make
    // 36.
    EXPECT_EQ(image.m_header.pitch, 12u);
    EXPECT_EQ(image.m_header.dataSize, 36u);
    EXPECT_EQ(image.m_header.frameWidth, 5u);

    const KGfxPaletteEntry palette[2] = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    image.SetPalette(2, palette, true);
    CMemFile file;
    ASSERT_TRUE(image.WriteRecord(file));
    Bytes record(file.Data(), file.Data() + file.GetLength());
    // Two palette entries of 4 bytes follow from the 8. The palette is written although the pixels
    // are direct colour.
    EXPECT_EQ(record.size(), KIMG_DATA_OFFSET + 36u + 8u);
    // The size stored at offset 8 covers header and pixels but not the palette, so it cannot be
    // used as the length of the record.
    EXPECT_EQ(loadU32(record.data() + 8), KIMG_HEADER_SIZE + 36u);

    KGfxImage back;
    ASSERT_EQ(back.ReadRecord(record.data(), record.size(), false, true), KGFX_IMAGE_OK);
    EXPECT_EQ(back.m_header.width, 5u);
    EXPECT_EQ(back.m_header.paletteCount, 2u);
    EXPECT_EQ(back.m_palette[1].green, 5);
    // Row 1 starts at byte 12, and its pixel 1, the first one filled, is 2 bytes further on. Pixel
    // 4, at 8, lies past the filled part.
    EXPECT_EQ(loadU16(back.m_pixels + 12 + 2), 0xBEEF);
    EXPECT_EQ(loadU16(back.m_pixels + 12 + 8), 0);

    KGfxImage header;
    // With the third argument true just the header is taken, so the size is known while the pixel
    // pointer stays null.
    ASSERT_EQ(header.ReadRecord(record.data(), record.size(), true, true), KGFX_IMAGE_OK);
    EXPECT_EQ(header.m_pixels, nullptr);
    EXPECT_EQ(header.m_header.height, 3u);

    KGfxImageHeader h;
    h.flags = KGFX_IMAGE_PLAIN;
    h.width = 3;
    h.height = 2;
    h.format = 1;
    KGfxImage made;
    // Given no pixels, Create allocates them and fills in what the header left open: 3 bytes a row
    // are padded to 4, two rows make 8, and the frame takes the image's size.
    ASSERT_TRUE(made.Create(h, nullptr, false, nullptr, false));
    EXPECT_EQ(made.m_header.pitch, 4u);
    EXPECT_EQ(made.m_header.dataSize, 8u);
    EXPECT_EQ(made.m_header.frameHeight, 2u);
    EXPECT_TRUE(made.m_ownsPixels);
    h.width = 0x7FFFFFFF;  // a pitch that does not fit
    // The failing call has to leave the image as it was, so the size is checked before the old
    // pixels and header are given up.
    EXPECT_FALSE(made.Create(h, nullptr, false, nullptr, false));
    EXPECT_TRUE(made.m_ownsPixels);
    EXPECT_EQ(made.m_header.width, 3u);
}

}  // namespace
