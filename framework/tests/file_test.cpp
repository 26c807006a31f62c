/*
 * Checks that disk files and memory files keep the same basic rules for reading, writing and
 * seeking, and how each reports an operation it cannot carry out.
 */
#include "framework/file.h"
#include "framework/tests/framework_fixture.h"

#include <gtest/gtest.h>

namespace {

using framework_testing::FrameworkTest;

class Files : public FrameworkTest {};

// Relative names are found in the user folder, then the program folder,
// without regard to letter case; what is created goes to the user folder.
TEST_F(Files, DiskFilesFindTheGamesFoldersAndRaiseOnFailure)
{
    std::filesystem::create_directories(ProgramFolder() / "Data");
    testing_support::writeFile(ProgramFolder() / "Data" / "Shipped.txt", "abc");
    CFile file;
    ASSERT_TRUE(file.Open("data\\SHIPPED.TXT", CFile::modeRead));
    EXPECT_EQ(file.GetLength(), 3u);
    char got[3];
    EXPECT_EQ(file.Read(got, 3), 3u);
    EXPECT_THROW(file.Write("x", 1), CFileException);
    file.Close();
    EXPECT_THROW(file.Read(got, 1), CFileException);

    CFileException error;
    // With an exception object passed in, the cause is stored there and Open returns false.
    EXPECT_FALSE(file.Open("missing.txt", CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);

    ASSERT_TRUE(file.Open("made.txt", CFile::modeCreate | CFile::modeReadWrite));
    file.Write("hello", 5);
    // Writing left the position at 5, so the read needs this seek; from 1, three bytes give "ell".
    EXPECT_EQ(file.SeekTo(1, CFile::Begin), 1);
    EXPECT_EQ(file.Read(got, 3), 3u);
    EXPECT_EQ(std::string(got, 3), "ell");
    file.Close();
    EXPECT_EQ(testing_support::readFile(UserFolder() / "mirthwick" / "made.txt"), "hello");
}

TEST_F(Files, MemoryFilesGrowOrStayInTheirBuffer)
{
    CMemFile own;
    // Seeking past the end is allowed here; the write then fills the gap with zeros, so the length
    // is 3 + 2.
    own.SeekTo(3, CFile::Begin);
    own.Write("ab", 2);
    EXPECT_EQ(own.GetLength(), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(own.Data()), 5), std::string("\0\0\0ab", 5));
    // Six back from an end at 5 would be position -1.
    EXPECT_THROW(own.SeekTo(-6, CFile::End), CFileException);

    u8 buffer[4] = {1, 2, 3, 4};
    CMemFile borrowed(buffer, sizeof buffer);
    u8 got[8];
    EXPECT_EQ(borrowed.Read(got, 8), 4u);
    borrowed.SeekTo(2, CFile::Begin);
    borrowed.Write("\x09", 1);
    EXPECT_EQ(buffer[2], 9);
    // The position is 3 in a buffer of 4, so one byte would fit but three do not.
    EXPECT_THROW(borrowed.Write("xyz", 3), CFileException);  // never grows a caller's buffer
    EXPECT_EQ(borrowed.Detach(), buffer);
    EXPECT_EQ(borrowed.GetLength(), 0u);
}

}  // namespace
