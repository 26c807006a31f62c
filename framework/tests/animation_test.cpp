/*
 * Checks how animations are read, written and edited. A sample record is turned into bytes or text
 * by the forge writers, loaded through a memory file, compared with the record and written out
 * again to compare with the input. Damaged copies of the same bytes have to be refused and leave
 * the animation empty. The editing test needs no file; its steps build on one another, so the
 * values expected at each point depend on the calls before it.
 */
#include "engine/little_endian.h"
#include "framework/animation.h"
#include "framework/file.h"
#include "framework/tokenizer.h"
#include "tools/forge/writers/anim_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using forge::AnimRecord;
using forge::Bytes;

// Both layers have three cells in the order image, x, y, flags; the -5 shows whether the sign of a
// position survives.
AnimRecord buttonRecord()
{
    AnimRecord a;
    a.name = "Adone";
    a.fps = 12;
    a.flags = 1;
    a.width = 28;
    a.height = 12;
    a.images = {"donebutton:Idoneup", "donebutton:Idonedown"};
    a.layers = {{3, {{0, 1, 2, 0}, {1, -5, 6, 7}, {0xFFFF, 0, 0, 0}}}, {9, {{1, 0, 0, 0}, {0, 0, 0, 0}, {1, 3, 3, 3}}}};
    return a;
}

bool read(KGfxAnimation& animation, Bytes bytes)
{
    CMemFile file;
    file.Write(bytes.data(), static_cast<u32>(bytes.size()));
    file.SeekTo(0, CFile::Begin);
    return animation.ReadRecord(file);
}

// The ASSERT lines leave this helper when a count differs, before the loops index past an end; the
// calling test runs on. Header flags are not compared, as a record of one frame reads back with 0.
void expectLike(const KGfxAnimation& a, const AnimRecord& r)
{
    EXPECT_EQ(a.m_header.fps, r.fps);
    EXPECT_EQ(a.m_header.width, r.width);
    ASSERT_EQ(a.ImageCount(), static_cast<int>(r.images.size()));
    for (size_t i = 0; i < r.images.size(); ++i)
        EXPECT_EQ(a.m_images[i].name, r.images[i]);
    ASSERT_EQ(a.LayerCount(), static_cast<int>(r.layers.size()));
    ASSERT_EQ(a.FrameCount(), r.frameCount());
    for (size_t l = 0; l < r.layers.size(); ++l) {
        EXPECT_EQ(a.m_layers[l].id, r.layers[l].id);
        for (size_t f = 0; f < r.layers[l].cells.size(); ++f) {
            const KGfxAnimCell c = a.GetCell(static_cast<int>(l), static_cast<int>(f));
            const forge::AnimCell& e = r.layers[l].cells[f];
            EXPECT_EQ(c.image, e.image);
            EXPECT_EQ(c.x, e.x);
            EXPECT_EQ(c.y, e.y);
            EXPECT_EQ(c.flags, e.flags);
        }
    }
}

TEST(Animation, ReadsBothVersionsAndWritesWhatItRead)
{
    const AnimRecord r = buttonRecord();
    KGfxAnimation a;
    ASSERT_TRUE(read(a, forge::writeAnim(r)));
    expectLike(a, r);
    EXPECT_EQ(a.m_name, "Adone");
    EXPECT_EQ(a.m_header.flags, 1);
    // Two layers of three 10-byte cells take 60 bytes, and 4 more make 64.
    EXPECT_EQ(a.m_header.layerDataSize, 2u * 3 * 10 + 4);

    CMemFile out;
    ASSERT_TRUE(a.WriteRecord(out, false));
    EXPECT_EQ(Bytes(out.Data(), out.Data() + out.GetLength()), forge::writeAnim(r));

    KGfxAnimation old;
    ASSERT_TRUE(read(old, forge::writeAnimV1(r)));
    expectLike(old, r);
    EXPECT_EQ(old.m_header.cellSize, 10u);
    EXPECT_EQ(old.m_header.imageEntrySize, 136u);

    // Larger cells keep their extra bytes; a single frame has no flags.
    AnimRecord one = r;
    one.cellSize = 14;
    for (auto& layer : one.layers)
        layer.cells.resize(1);
    KGfxAnimation big;
    ASSERT_TRUE(read(big, forge::writeAnim(one)));
    EXPECT_EQ(big.m_header.cellSize, 14u);
    EXPECT_EQ(big.m_header.flags, 0);
    expectLike(big, one);
}

TEST(Animation, RefusesRecordsWhoseCountsOrNamesDoNotFit)
{
    const Bytes good = forge::writeAnim(buttonRecord());
    const size_t header = 7 + 5;  // magic, version, length byte, "Adone"
    auto patched = [&](size_t at, std::initializer_list<u8> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    // Each case spoils a record that is otherwise accepted. Numbers are little-endian, so 0x00,
    // 0x03 is version 0x300. Counted from header, the layer count is at 2, the frame count at 3,
    // the image count at 5 and the cell size at 11; 0x30 asks for 48 images where the record has
    // two names.
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"magic", patched(0, {'X'})},
        {"version 0x300", patched(4, {0x00, 0x03})},
        {"a name of 200 characters", patched(6, {200})},
        {"cells of 9 bytes", patched(header + 11, {9, 0, 0, 0})},
        {"65535 frames of 255 layers", patched(header + 2, {255, 0xFF, 0xFF})},
        {"more images than names", patched(header + 5, {0x30, 0})},
        {"cut short", Bytes(good.begin(), good.end() - 3)},
    };
    for (const auto& c : cases) {
        KGfxAnimation a;
        // Set before the read: a refused record has to empty the contents but leave this member as
        // it was.
        a.m_managed = 1;
        EXPECT_FALSE(read(a, c.bytes)) << c.what;
        EXPECT_EQ(a.LayerCount(), 0) << c.what;
        EXPECT_EQ(a.ImageCount(), 0) << c.what;
        EXPECT_EQ(a.FrameCount(), 0) << c.what;
        EXPECT_EQ(a.m_managed, 1) << c.what;
    }
}

TEST(Animation, TextFormReadsFramesAndImagesAndWritesThemBack)
{
    // The numbers after Frame are x and y. The @ gives a frame without an image, and a:Ib is the
    // first image named, so it gets index 0.
    std::string text = "Animation donebutton:Adone Layer 3 Frame 1 2 @ Frame 5 6 a:Ib Flags 9 End End";
    CMemFile file(reinterpret_cast<u8*>(text.data()), text.size());
    KGTokenizer tokenizer;
    tokenizer.Attach(file);
    KGfxAnimation a;
    ASSERT_TRUE(a.ReadText(tokenizer));
    ASSERT_EQ(a.LayerCount(), 1);
    EXPECT_EQ(a.m_layers[0].id, 3u);
    ASSERT_EQ(a.FrameCount(), 2);
    const KGfxAnimCell first = a.GetCell(0, 0), second = a.GetCell(0, 1);
    EXPECT_EQ(first.image, ANIM_NO_IMAGE);
    EXPECT_EQ(first.x, 1);
    EXPECT_EQ(first.y, 2);
    EXPECT_EQ(second.image, 0);
    EXPECT_EQ(second.x, 5);
    EXPECT_EQ(second.flags, 9u);
    ASSERT_EQ(a.ImageCount(), 1);
    EXPECT_EQ(a.m_images[0].name, "a:Ib");

    const AnimRecord r = buttonRecord();
    std::string written = forge::writeAnimText(r);
    CMemFile source(reinterpret_cast<u8*>(written.data()), written.size());
    tokenizer.Attach(source);
    KGfxAnimation b;
    ASSERT_TRUE(b.ReadText(tokenizer));
    expectLike(b, r);
    std::ostringstream again;
    b.WriteText(again);
    EXPECT_EQ(again.str(), written);

    std::string other = "Layer 1 End";
    CMemFile wrong(reinterpret_cast<u8*>(other.data()), other.size());
    tokenizer.Attach(wrong);
    KGfxAnimation c;
    EXPECT_FALSE(c.ReadText(tokenizer));
}

TEST(Animation, EditingKeepsLayersFramesAndImagesInStep)
{
    KGfxAnimation a;
    a.SetFrameCount(4);
    EXPECT_EQ(a.AddLayer(7), 0);
    // An index given to AddLayer inserts there, so layer 7 moves to index 1.
    EXPECT_EQ(a.AddLayer(5, 0), 0);
    ASSERT_EQ(a.LayerCount(), 2);
    EXPECT_EQ(a.m_layers[1].id, 7u);
    // Each cell's image number is its frame index, so the numbers read back later show how the
    // frames were moved.
    for (int f = 0; f < 4; ++f)
        a.SetCell(0, f, {static_cast<u16>(f), static_cast<i16>(f), 0, 0});
    EXPECT_EQ(a.GetCell(1, 3).image, ANIM_NO_IMAGE);

    a.MoveFrame(0, 2, 0);  // 0 1 2 3 -> 1 2 0 3
    std::vector<int> order;
    for (int f = 0; f < 4; ++f)
        order.push_back(a.GetCell(0, f).image);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 3}));
    a.RemoveFrame(0, 1);  // later cells move down; the last keeps its own
    order.clear();
    for (int f = 0; f < 4; ++f)
        order.push_back(a.GetCell(0, f).image);
    EXPECT_EQ(order, (std::vector<int>{1, 0, 3, 3}));

    // Growing keeps the old cells and gives the new ones no image; after the cut to 2, frame 2 is
    // out of range and GetFrame returns null.
    a.SetFrameCount(6);
    EXPECT_EQ(a.GetCell(0, 2).image, 3);
    EXPECT_EQ(a.GetCell(0, 5).image, ANIM_NO_IMAGE);
    a.SetFrameCount(2);
    EXPECT_EQ(a.GetFrame(0, 2), nullptr);
    EXPECT_EQ(a.GetFrame(2, 0), nullptr);
    EXPECT_EQ(a.GetFrame(-1, 0), nullptr);

    EXPECT_EQ(a.AddImage("x:Ia"), 0);
    EXPECT_EQ(a.AddImage("x:Ib"), 1);
    EXPECT_EQ(a.AddImage("x:Ic", 0), 0);  // renames entry 0
    EXPECT_EQ(a.ImageCount(), 2);
    EXPECT_EQ(a.m_images[0].name, "x:Ic");
    EXPECT_EQ(a.GetImage(5), nullptr);
    // The entry behind moves down to index 0, and the count in the header follows.
    a.RemoveImage(0);
    EXPECT_EQ(a.m_images[0].name, "x:Ib");
    EXPECT_EQ(a.m_header.imageCount, 1);

    // The second call takes the layer that moved down to index 0; with no layer left the frame
    // count is 0, though it was 2.
    a.RemoveLayer(0);
    a.RemoveLayer(0);
    EXPECT_EQ(a.FrameCount(), 0);
    // The record holds the layer count in one byte, and additions beyond 255 are not taken.
    for (int i = 0; i < 300; ++i)
        a.AddLayer(static_cast<u32>(i));
    EXPECT_EQ(a.LayerCount(), 255);
}

}  // namespace
