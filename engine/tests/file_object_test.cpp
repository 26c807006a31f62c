/*
 * Checks an in-memory file by writing fields, moving the position and reading back, with raw bytes
 * compared to pin the layout.
 */
#include "engine/file_object.h"

#include <gtest/gtest.h>

TEST(MemFile, FieldsAreLittleEndianAndReadsStopAtTheEnd)
{
    MemFile file;
    writeU32(file, 0x04030201);
    writeU16(file, 0x0605);
    writeF64(file, 1.5);
    EXPECT_EQ(file.GetLength(), 14u);
    EXPECT_EQ(file.Bytes()[0], 1);
    EXPECT_EQ(file.Bytes()[5], 6);

    file.Seek(0, File::Begin);
    u32 a = 0;
    u16 b = 0;
    double c = 0;
    EXPECT_TRUE(readU32(file, a) && readU16(file, b) && readF64(file, c));
    EXPECT_EQ(a, 0x04030201u);
    EXPECT_EQ(b, 0x0605);
    EXPECT_EQ(c, 1.5);
    u32 untouched = 77;
    // All 14 bytes are read by now, so this fails and must leave the variable as it was.
    EXPECT_FALSE(readU32(file, untouched));
    EXPECT_EQ(untouched, 77u);

    file.Seek(-3, File::End);
    u8 rest[8];
    // Position 14 - 3 = 11 leaves 3 of the 8 bytes asked for.
    EXPECT_EQ(file.Read(rest, 8), 3u);
    EXPECT_EQ(file.Remaining(), 0u);
}

TEST(MemFile, WritingPastTheEndGrowsItWithZeros)
{
    MemFile file;
    // A seek to before the start stops at 0.
    file.Seek(-5, File::Current);
    EXPECT_EQ(file.GetPosition(), 0u);
    file.Seek(3, File::Begin);
    writeU8(file, 9);
    EXPECT_EQ(file.Bytes(), (std::vector<u8>{0, 0, 0, 9}));
    std::vector<u8> taken = file.Detach();
    EXPECT_EQ(taken.size(), 4u);
    EXPECT_EQ(file.GetLength(), 0u);
    EXPECT_EQ(file.GetPosition(), 0u);
}
