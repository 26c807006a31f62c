/*
 * Checks packages both through KGDrivePackage and as raw bytes: a 12-byte header, the entries'
 * data, then a directory of 148-byte records followed by the count once more. Packages come from
 * Create, AddEntry and Close, or from the forge writer, and are then opened and read by name. A
 * KGDataFile is a window on one entry: it works only while its package is open, and while one is
 * writing no other entry can be added. Closing the package writes the new directory, so tests that
 * inspect a finished file close it first.
 */
#include "engine/little_endian.h"
#include "framework/data_file.h"
#include "framework/drive_package.h"
#include "framework/tests/framework_fixture.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

namespace {

using forge::Bytes;
using framework_testing::FrameworkTest;
using testing_support::readFile;

class DrivePackage : public FrameworkTest {
protected:
    std::string Path(const std::string& name) const { return ProgramFile(name).string(); }

    // Adds an entry holding the text, written in one go.
    static void Add(KGDrivePackage& package, const char* name, const std::string& text)
    {
        KGDataFile file;
        // A failed ASSERT_TRUE returns from this helper only; the calling test runs on.
        ASSERT_TRUE(package.AddEntry(name, file));
        file.Write(text.data(), static_cast<u32>(text.size()));
        // Ends the writing of this entry. The package takes one writer at a time, so the next Add
        // would be refused without it.
        file.Close();
    }

    static std::string ReadEntry(KGDrivePackage& package, const char* name)
    {
        KGDataFile file;
        if (!package.OpenByName(name, file))
            return "<none>";
        std::string text(static_cast<size_t>(file.GetLength()), '\0');
        file.Read(text.data(), static_cast<u32>(text.size()));
        return text;
    }
};

TEST_F(DrivePackage, AFreshPackageIsItsHeader)
{
    KGDrivePackage package;
    ASSERT_TRUE(package.Create(Path("fresh.res").c_str()));
    package.Close();
    // The signature, a directory offset of 12 (right behind the header) and a count of 0. An empty
    // package has no trailing count. The length is passed because the string holds null
    // characters.
    EXPECT_EQ(readFile(Path("fresh.res")), std::string("DDRV\x0C\0\0\0\0\0\0\0", 12));
}

// Entries b, A and c: the data lies where each one was added, the directory
// behind it, sorted without regard to letter case.
TEST_F(DrivePackage, EntriesAreStoredInOrderBehindASortedDirectory)
{
    // Both 32-bit halves are non-zero and differ, so a dropped or swapped half would show.
    const u64 when = 0x01D0000012345678ull;
    {
        KGDrivePackage package;
        ASSERT_TRUE(package.Create(Path("three.res").c_str()));
        for (const char* name : {"b", "A", "c"}) {
            KGDataFile file;
            ASSERT_TRUE(package.AddEntry(name, file, &when));
            const std::string text = std::string(name) + "-data";
            file.Write(text.data(), static_cast<u32>(text.size()));
        }
        package.Close();
    }
    const std::string bytes = readFile(Path("three.res"));
    const u8* p = reinterpret_cast<const u8*>(bytes.data());
    const u32 directory = loadU32(p + 4);
    // Three entries of 6 bytes, such as "b-data", lie behind the 12-byte header, so the directory
    // starts at 30.
    EXPECT_EQ(directory, 12u + 3 * 6);
    EXPECT_EQ(loadU32(p + 8), 3u);
    // 30 + 444 + 4 = 478 bytes. This must stop the test on failure, because the loop below reads
    // through pointers at these offsets.
    ASSERT_EQ(bytes.size(), directory + 3 * 148 + 4);
    // Listed in directory order, while the offsets follow the order of adding: b at 12, A at 18, c
    // at 24.
    const struct {
        const char* name;
        u32 offset;
    } expected[] = {{"A", 18}, {"b", 12}, {"c", 24}};
    for (int i = 0; i < 3; ++i) {
        // Within a record, the time stands at 4 and 8 (low half first), the data offset at 12, the
        // size at 16 and the name from 20 to the end.
        const u8* e = p + directory + 148 * i;
        EXPECT_STREQ(reinterpret_cast<const char*>(e + 20), expected[i].name);
        EXPECT_EQ(loadU32(e + 12), expected[i].offset);
        EXPECT_EQ(loadU32(e + 16), 6u);
        // The high half is widened before the shift; shifting a 32-bit value by 32 is undefined.
        EXPECT_EQ(loadU32(e + 4) | u64{loadU32(e + 8)} << 32, when);
    }
    EXPECT_EQ(loadU32(p + directory + 3 * 148), 3u);

    KGDrivePackage package;
    ASSERT_TRUE(package.Open(Path("three.res").c_str(), KGDRIVE_MODE_READ));
    EXPECT_EQ(ReadEntry(package, "a"), "A-data");
    EXPECT_EQ(ReadEntry(package, "C"), "c-data");
    EXPECT_EQ(ReadEntry(package, "d"), "<none>");
    EXPECT_EQ(package.GetEntry(3), nullptr);
}

TEST_F(DrivePackage, EntriesReadAndSeekOnlyInsideThemselves)
{
    WriteProgramFile("seek.res", forge::writePackage({{"first", Bytes(10, 1)}, {"big", Bytes(120, 7)}, {"hidden", Bytes(4, 2), 1}}));
    KGDrivePackage package;
    ASSERT_TRUE(package.Open(Path("seek.res").c_str(), KGDRIVE_MODE_READ));
    KGDataFile file;
    ASSERT_TRUE(package.OpenByName("BIG", file));
    EXPECT_EQ(package.GetOpenCount(), 1u);
    EXPECT_EQ(file.SeekTo(90, CFile::Begin), 90);
    u8 buffer[100];
    // From position 90 of 120 only 30 bytes are left, so a request for 100 is cut short. At the
    // end a read gives 0 and does not throw.
    EXPECT_EQ(file.Read(buffer, 100), 30u);
    EXPECT_EQ(file.Read(buffer, 100), 0u);
    // The rows build on each other: a seek that succeeds moves the position for the next row, a
    // refused one leaves it. The first lands on 110, so 5 from the current position gives 115, and
    // 6 more would be 121, past the end. Position 120 itself, just behind the last byte, is
    // allowed.
    const struct {
        i64 offset;
        CFile::SeekFrom from;
        i64 result;
    } seeks[] = {{-10, CFile::End, 110}, {121, CFile::Begin, -1}, {-1, CFile::Begin, -1}, {5, CFile::Current, 115},
                 {6, CFile::Current, -1}, {-116, CFile::Current, -1}, {1, CFile::End, -1}, {-121, CFile::End, -1},
                 {120, CFile::Begin, 120}};
    for (const auto& s : seeks) {
        const u64 before = file.GetPosition();
        const i64 got = file.SeekTo(s.offset, s.from);
        EXPECT_EQ(got, s.result) << s.offset << " from " << s.from;
        if (got < 0) {
            EXPECT_EQ(file.GetPosition(), before);
        }
    }
    EXPECT_THROW(file.Write(buffer, 1), CFileException);  // opened for reading

    KGDataFile hidden;
    EXPECT_FALSE(package.OpenByName("hidden", hidden));  // flags not 0
    // The package holds three entries, so index 7 is out of range.
    EXPECT_FALSE(package.OpenEntry(7, hidden));
    KGDataFile other;
    EXPECT_FALSE(package.AddEntry("new", other));  // read-only

    package.Close();
    // Closing the package also closes the files still open on it; the KGDataFile object lives on,
    // but each use of it below throws.
    EXPECT_FALSE(file.IsOpen());
    // Caught by hand rather than with EXPECT_THROW, so that the error code can be checked too.
    try {
        file.Read(buffer, 1);
        ADD_FAILURE() << "a closed file reads";
    } catch (const CFileException& error) {
        EXPECT_EQ(error.m_lOsError, CFileException::kInvalidHandle);
    }
    EXPECT_THROW(file.GetLength(), CFileException);
}

TEST_F(DrivePackage, WritingLocksTheEntryAndKeepsItsFurthestByte)
{
    KGDrivePackage package;
    ASSERT_TRUE(package.Create(Path("write.res").c_str()));
    Add(package, "a", "old");
    KGDataFile writer;
    ASSERT_TRUE(package.AddEntry("A", writer));  // the same entry, anew
    KGDataFile reader, second;
    // An entry being written cannot be opened for reading either.
    EXPECT_FALSE(package.OpenByName("a", reader));
    EXPECT_FALSE(package.AddEntry("b", second));  // one entry is written at a time
    writer.Write("0123456789", 10);
    EXPECT_EQ(writer.SeekTo(2, CFile::Begin), 2);
    writer.Write("ab", 2);  // seeking back does not cut the entry
    // The position is now 4, but the length stays at the furthest byte written, 10.
    EXPECT_EQ(writer.GetLength(), 10u);
    writer.Close();
    // Must land behind all ten bytes of a. If a ended at its last position, 4, this text could
    // overwrite its tail, which the next read would show.
    Add(package, "b", "after");
    EXPECT_EQ(ReadEntry(package, "a"), "01ab456789");
    // Adding "A" replaced "a" instead of making a third entry.
    EXPECT_EQ(package.GetEntryCount(), 2u);
    package.Close();

    KGDrivePackage again;
    ASSERT_TRUE(again.Open(Path("write.res").c_str(), KGDRIVE_MODE_READ));
    EXPECT_EQ(ReadEntry(again, "a"), "01ab456789");
    EXPECT_EQ(ReadEntry(again, "b"), "after");
}

// New entries go behind the directory on the disk, which stays valid until
// Close has written the new one: a package interrupted before Close still
// reads as it was.
TEST_F(DrivePackage, AnInterruptedAdditionLeavesThePackageAsItWas)
{
    WriteProgramFile("keep.res", forge::writePackage({{"one", Bytes{'1'}}, {"two", Bytes{'2', '2'}}}));
    const std::string before = readFile(Path("keep.res"));
    {
        KGDrivePackage package;
        ASSERT_TRUE(package.Open(Path("keep.res").c_str(), KGDRIVE_MODE_READ | KGDRIVE_MODE_WRITE));
        KGDataFile file;
        ASSERT_TRUE(package.AddEntry("three", file));
        // The old directory takes 2 * 148 + 4 = 300 bytes, so 500 bytes written at its start would
        // wipe it out completely.
        const std::string text(500, '3');
        file.Write(text.data(), static_cast<u32>(text.size()));

        // What a reader sees now, before Close:
        KGDrivePackage meanwhile;
        ASSERT_TRUE(meanwhile.Open(Path("keep.res").c_str(), KGDRIVE_MODE_READ));
        EXPECT_EQ(meanwhile.GetEntryCount(), 2u);
        EXPECT_EQ(ReadEntry(meanwhile, "two"), "22");
        // The header is part of this prefix, so it still points to the old directory; the new data
        // only made the file longer.
        EXPECT_EQ(readFile(Path("keep.res")).substr(0, before.size()), before);
        file.Close();
        package.Close();
    }
    KGDrivePackage after;
    ASSERT_TRUE(after.Open(Path("keep.res").c_str(), KGDRIVE_MODE_READ));
    EXPECT_EQ(after.GetEntryCount(), 3u);
    EXPECT_EQ(ReadEntry(after, "one"), "1");
    EXPECT_EQ(ReadEntry(after, "three"), std::string(500, '3'));
}

TEST_F(DrivePackage, RefusesDirectoriesThatDoNotFitTheFile)
{
    const Bytes good = forge::writePackage({{"entry", Bytes(20, 5)}});
    const u32 directory = loadU32(good.data() + 4);
    // Changes one 32-bit field in a copy of the good package, so that each case has a single
    // fault. Offset 4 is the directory's place and 8 the count; directory + 12 and + 16 are the
    // entry's offset and size.
    auto with = [&](size_t at, u32 v) {
        Bytes b = good;
        storeU32(b.data() + at, v);
        return b;
    };
    Bytes unterminated = good;
    // Fills all 128 bytes of the name field, leaving no room for a terminator.
    std::fill(unterminated.begin() + directory + 20, unterminated.begin() + directory + 148, 'x');
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"not DDRV", Bytes{'D', 'D', 'R', 'X', 12, 0, 0, 0, 0, 0, 0, 0}},
        {"short header", Bytes{'D', 'D', 'R', 'V', 12}},
        {"more entries than the file holds", with(8, 1000)},
        {"a directory past the end", with(4, 5000)},
        {"a directory inside the header", with(4, 4)},
        {"an entry past the end", with(directory + 16, 5000)},
        {"an entry that starts in the header", with(directory + 12, 0)},
        {"an unterminated name", unterminated},
    };
    for (const auto& c : cases) {
        WriteProgramFile("bad.res", c.bytes);
        // A new object for each case, so that the checks for a closed, empty package cannot be met
        // by state left from the case before.
        KGDrivePackage package;
        EXPECT_FALSE(package.Open(Path("bad.res").c_str(), KGDRIVE_MODE_READ)) << c.what;
        EXPECT_FALSE(package.IsOpen()) << c.what;
        EXPECT_EQ(package.GetEntryCount(), 0u) << c.what;
    }
    KGDrivePackage missing;
    EXPECT_FALSE(missing.Open(Path("missing.res").c_str(), KGDRIVE_MODE_READ));
}

// A package may start anywhere in its file: offsets count from there.
TEST_F(DrivePackage, APackageInsideALargerFileReadsFromItsBase)
{
    Bytes bytes(7, 0xEE);
    forge::putBytes(bytes, forge::writePackage({{"inner", Bytes{'h', 'i'}}}));
    CMemFile memory(bytes.data(), bytes.size());
    // ReadDirectory takes the current position as the package's base, so the seek has to come
    // first. With a base of 7, a stored offset of 12 means byte 19 of the memory.
    memory.SeekTo(7, CFile::Begin);
    KGDrivePackage package;
    ASSERT_TRUE(package.ReadDirectory(memory, KGDRIVE_MODE_READ));
    EXPECT_EQ(ReadEntry(package, "inner"), "hi");
}

}  // namespace
