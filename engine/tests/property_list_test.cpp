/*
 * Checks reading, attaching, searching and writing of property blocks, small tables of keyed
 * values and blobs. Read takes a block from a stream and leaves the list owning it, while Attach
 * uses the caller's buffer in place, so Free must treat the two differently. Most tests start from
 * sampleBlock and follow it through one of these paths; the last one damages it and expects both
 * to refuse.
 */
#include "engine/byte_stream.h"
#include "engine/little_endian.h"
#include "engine/property_list.h"
#include "tools/forge/writers/property_block.h"

#include <gtest/gtest.h>

using forge::Bytes;
using forge::Property;

namespace {

// A list read from the stored bytes (owned) and freed with the test.
struct ReadList {
    PropertyList list;
    bool ok;
    explicit ReadList(const Bytes& stored)
    {
        MemoryReader in(stored.data(), stored.size());
        ok = list.Read(in);
    }
    ~ReadList() { list.Free(); }
};

Bytes sampleBlock()
{
    // The keys are passed out of order and blobs sit between plain values, so lookups cannot lean
    // on the order of this call. Key 222 holds all one bits, which intValue reads as -1.
    return forge::propertyBlock({forge::valueProperty(7, 70), forge::blobProperty(3, {1, 2, 3}),
                                 forge::valueProperty(1, 10), forge::blobProperty(9, {9, 8}),
                                 forge::valueProperty(222, 0xFFFFFFFF, 1)});
}

}  // namespace

TEST(PropertyList, FindsEveryKeyAndOnlyThem)
{
    ReadList stored(sampleBlock());
    ASSERT_TRUE(stored.ok);
    for (u16 key : {1, 3, 7, 9, 222}) {
        const PropertyEntry* entry = stored.list.Find(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->key(), key);
    }
    EXPECT_EQ(stored.list.Find(7)->value(), 70u);
    EXPECT_EQ(stored.list.Find(222)->intValue(), -1);
    // Probes below the smallest key, in the gaps, on both sides of the largest and at the top of
    // the u16 range, where a search is likeliest to run off an end.
    for (u16 key : {0, 2, 8, 221, 223, 0xFFFF})
        EXPECT_EQ(stored.list.Find(key), nullptr) << key;
}

TEST(PropertyList, FindInEmptyAndSingleEntryLists)
{
    PropertyList none;
    EXPECT_EQ(none.Find(0), nullptr);

    Bytes empty = {8, 0, 0, 0, 0, 0, 0, 0};  // a block with count 0
    PropertyList attached;
    ASSERT_TRUE(attached.Attach(empty.data(), empty.size()));
    EXPECT_EQ(attached.Find(0), nullptr);

    ReadList one(forge::propertyBlock({forge::valueProperty(5, 55)}));
    ASSERT_NE(one.list.Find(5), nullptr);
    EXPECT_EQ(one.list.Find(4), nullptr);
    EXPECT_EQ(one.list.Find(6), nullptr);
}

TEST(PropertyList, ReadOfZeroSizeIsEmptyAndConsumesFourBytes)
{
    // The trailing 0xAA belongs to whatever follows in the stream, so the reader has to stop in
    // front of it.
    Bytes stored = {0, 0, 0, 0, 0xAA};
    MemoryReader in(stored.data(), stored.size());
    PropertyList list;
    ASSERT_TRUE(list.Read(in));
    EXPECT_EQ(list.block, nullptr);
    EXPECT_EQ(in.position(), 4u);
}

TEST(PropertyList, WriteOfAbsentOrEmptyBlockIsFourZeroBytes)
{
    // Size 8, flags 2 and count 0: with no entries the flags are not kept, and the block is
    // written just like an absent one.
    Bytes empty = {8, 0, 0, 0, 2, 0, 0, 0};
    PropertyList lists[2];
    ASSERT_TRUE(lists[1].Attach(empty.data(), empty.size()));
    for (const PropertyList& list : lists) {
        MemoryWriter out;
        ASSERT_TRUE(list.Write(out));
        EXPECT_EQ(out.bytes(), (std::vector<u8>{0, 0, 0, 0}));
        ReadList back(out.bytes());
        EXPECT_TRUE(back.ok);
        EXPECT_EQ(back.list.block, nullptr);
    }
}

TEST(PropertyList, WriteThenReadPointsBlobsIntoTheNewBlock)
{
    ReadList first(sampleBlock());
    MemoryWriter out;
    ASSERT_TRUE(first.list.Write(out));
    ReadList second(out.bytes());
    ASSERT_TRUE(second.ok);
    EXPECT_NE(second.list.block, first.list.block);
    PropertyBlob blob = second.list.Blob(second.list.Find(3));
    ASSERT_EQ(blob.size, 3u);
    // The blob has to lie inside the second block; a pointer kept from the first list would dangle
    // once that list is freed.
    EXPECT_GE(blob.data, second.list.block);
    EXPECT_LT(blob.data, second.list.block + second.list.Size());
    EXPECT_EQ(Bytes(blob.data, blob.data + 3), (Bytes{1, 2, 3}));
    PropertyBlob other = second.list.Blob(second.list.Find(9));
    EXPECT_EQ(Bytes(other.data, other.data + other.size), (Bytes{9, 8}));
    EXPECT_EQ(second.list.Blob(second.list.Find(7)).data, nullptr);
}

TEST(PropertyList, BlobEntriesWithoutTheFlagKeepTheirValues)
{
    // Reads as size 16, flags 0, count 1, then key 4, type 2 and value 0x1234. With the flag unset
    // the value stays a number and is not turned into a blob position.
    Bytes stored = {16, 0, 0, 0, 0, 0, 1, 0, 4, 0, 2, 0, 0x34, 0x12, 0, 0};  // flags 0, one type-2 entry
    PropertyList list;
    ASSERT_TRUE(list.Attach(stored.data(), stored.size()));
    EXPECT_EQ(list.Find(4)->value(), 0x1234u);
    EXPECT_EQ(list.Blob(list.Find(4)).data, nullptr);
}

TEST(PropertyList, FreeAfterAttachLeavesTheBufferAlone)
{
    Bytes stored = sampleBlock();
    PropertyList list;
    ASSERT_TRUE(list.Attach(stored.data(), stored.size()));
    Bytes before = stored;
    list.Free();
    EXPECT_EQ(list.block, nullptr);
    EXPECT_EQ(stored, before);
}

// Blocks that do not fit their own size are refused by Read and by Attach,
// and leave the list empty.
TEST(PropertyList, RefusesBlocksThatDoNotFit)
{
    const Bytes good = sampleBlock();
    // The last case patches only the low byte of the stored size, so sampleBlock has to stay
    // shorter than 255 bytes. Sizes 1, 3 and 7 are too small for the eight-byte header, and 200
    // entries of eight bytes would need 1608 bytes.
    const u32 size = static_cast<u32>(good.size());
    struct Case {
        const char* what;
        Bytes stored;
    } cases[] = {
        {"size 1", {1, 0, 0, 0}},
        {"size 3", {3, 0, 0, 0, 0, 0, 0, 0}},
        {"size 7", {7, 0, 0, 0, 0, 0, 0, 0}},
        {"count past the size", [&] { Bytes b = good; b[6] = 200; return b; }()},
        {"blob past the size", [&] { Bytes b = good; b[size - 6] = 0x7F; return b; }()},
        {"size past the data", [&] { Bytes b = good; b[0] = static_cast<u8>(size + 1); return b; }()},
    };
    for (const Case& c : cases) {
        ReadList read(c.stored);
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_EQ(read.list.block, nullptr) << c.what;
        Bytes buffer = c.stored;
        PropertyList attached;
        EXPECT_FALSE(attached.Attach(buffer.data(), buffer.size())) << c.what;
        EXPECT_EQ(attached.block, nullptr) << c.what;
    }
}
