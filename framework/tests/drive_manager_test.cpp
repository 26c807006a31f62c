/*
 * Runs the drive manager against real files in the fixture's folders: collecting search folders,
 * resolving names on the disk, mounting packages on demand and dropping idle ones. The manager is
 * shared state reached through Drive(), so the fixture's constructor resets its search paths, name
 * filter and loose-file switch before a test body starts. The tests go in through FindFile and
 * FindPackage, or through KGDataFile::Open, which takes a package:entry name and uses the same
 * mounts.
 */
#include "framework/data_file.h"
#include "framework/drive_manager.h"
#include "framework/drive_package.h"
#include "framework/tests/framework_fixture.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

namespace {

using forge::Bytes;
using framework_testing::FrameworkTest;

class DriveManager : public FrameworkTest {
protected:
    DriveManager()
    {
        Drive().SetSearchPaths({});
        Drive().SetFilter(framework_testing::resolveResourceName);
        // The switch is set by a free function and outlives the fixture.
        // LooseFilesComeBeforePackageEntries leaves it on, so without this line a later test could
        // open a disk file instead of a package entry.
        KGDriveSetLooseFiles(false);
    }
    static std::string Read(KGDataFile& file)
    {
        // Sized by the whole length, so the file must stand at its start; from further on, the
        // tail would stay null characters.
        std::string text(static_cast<size_t>(file.GetLength()), '\0');
        file.Read(text.data(), static_cast<u32>(text.size()));
        return text;
    }
};

TEST_F(DriveManager, FoldersGetABackslashAndAreAddedOnce)
{
    Drive().AddSearchPath("cd\\data");
    // Equal to the first folder once case is ignored and the backslash is added, so the list keeps
    // the first spelling only.
    Drive().AddSearchPath("CD\\Data\\");
    Drive().AddSearchPath(".\\");
    EXPECT_EQ(Drive().SearchPaths(), (std::vector<std::string>{"cd\\data\\", ".\\"}));
    EXPECT_STREQ(Drive().GetSearchPath(1), ".\\");
    EXPECT_EQ(Drive().GetSearchPath(2), nullptr);
}

TEST_F(DriveManager, FindsFilesInTheGamesFoldersThenTheSearchFolders)
{
    std::filesystem::create_directories(ProgramFolder() / "Extra");
    testing_support::writeFile(ProgramFolder() / "Extra" / "Only.res", "x");
    testing_support::writeFile(ProgramFolder() / "top.res", "x");
    std::string path;
    EXPECT_TRUE(Drive().FindFile("TOP.RES", path));
    EXPECT_EQ(path, (ProgramFolder() / "top.res").string());
    EXPECT_FALSE(Drive().FindFile("only.res", path));
    // The failed lookup clears the path, which still held top.res from the search before.
    EXPECT_TRUE(path.empty());
    // Given as "extra", yet the path found below has the spelling on the disk, Extra/Only.res.
    Drive().AddSearchPath((ProgramFolder() / "extra").string().c_str());
    EXPECT_TRUE(Drive().FindFile("only.res", path));
    EXPECT_EQ(path, (ProgramFolder() / "Extra" / "Only.res").string());

    // Names from data stay inside the folder they are looked up in.
    testing_support::writeFile(ProgramFolder().parent_path() / "outside.res", "x");
    // outside.res and top.res exist, so those refusals come from the form of the name; the last
    // name is a folder, not a file.
    for (const char* name : {"..\\outside.res", "extra\\..\\..\\outside.res", "/etc/passwd", "C:\\top.res", "extra"})
        EXPECT_FALSE(Drive().FindFile(name, path)) << name;
    std::filesystem::remove(ProgramFolder().parent_path() / "outside.res");
}

TEST_F(DriveManager, MountsEachPackageOnceAndOnlyValidOnes)
{
    WriteProgramFile("pics.res", forge::writePackage({{"Iface", Bytes{'f'}}}));
    // The signature is right, but the directory offset reads 0xFFFF, or 65535, in a file of 12
    // bytes.
    WriteProgramFile("broken.res", Bytes{'D', 'D', 'R', 'V', 0xFF, 0xFF, 0, 0, 9, 0, 0, 0});
    KGDrivePackage* pics = Drive().FindPackage("pics:Iface");
    ASSERT_NE(pics, nullptr);
    // Only the part before the colon picks the package: pics holds no Iother, and the same mount
    // still comes back.
    EXPECT_EQ(Drive().FindPackage("PICS:Iother"), pics);
    EXPECT_EQ(Drive().MountCount(), 1u);
    EXPECT_EQ(Drive().FindPackage("broken:Ix"), nullptr);
    EXPECT_EQ(Drive().FindPackage("missing:Ix"), nullptr);
    EXPECT_EQ(Drive().FindPackage("no colon"), nullptr);  // refused, no default package
    EXPECT_EQ(Drive().MountCount(), 1u);
    Drive().m_defaultPackage = "pics.res";
    EXPECT_EQ(Drive().FindPackage("no colon"), pics);
    EXPECT_EQ(Drive().FindPackage("..\\pics:Ix"), nullptr);

    KGDataFile file;
    ASSERT_TRUE(file.Open("pics:Iface", CFile::modeRead));
    EXPECT_TRUE(file.InPackage());
    EXPECT_EQ(Read(file), "f");
    KGDataFile none;
    EXPECT_FALSE(none.Open("pics:Inone", CFile::modeRead));
    EXPECT_FALSE(none.IsOpen());
}

TEST_F(DriveManager, IdlePackagesAreDroppedWhenTheLimitIsReached)
{
    // Static, so that the clock's lambda can read it without a capture.
    static std::time_t now = 1000;
    Drive().m_clock = [] { return now; };
    for (int i = 0; i < 22; ++i)
        WriteProgramFile(std::string("p").append(std::to_string(i)).append(".res"),
                         forge::writePackage({{"Ia", Bytes{'a'}}}));
    KGDataFile held;
    for (int i = 0; i < 20; ++i)
        ASSERT_NE(Drive().FindPackage(std::string("p").append(std::to_string(i)).append(":Ia").c_str()), nullptr);
    ASSERT_TRUE(held.Open("p0:Ia", CFile::modeRead));
    EXPECT_EQ(Drive().MountCount(), 20u);
    // p1 is used again at 1100 and p20 is asked for at 1350. By then p2 to p19 have been idle for
    // 350 s, p1 for only 250 s, and p0 has an open file. That leaves p0, p1 and the new p20.
    now += 100;
    Drive().FindPackage("p1:Ia");  // used lately
    now += 250;
    ASSERT_NE(Drive().FindPackage("p20:Ia"), nullptr);
    // Idle more than 300 s and nothing open: all but p0 (open) and p1.
    EXPECT_EQ(Drive().MountCount(), 3u);
    EXPECT_EQ(Read(held), "a");
}

TEST_F(DriveManager, LooseFilesComeBeforePackageEntries)
{
    WriteProgramFile("menu.res", forge::writePackage({{"Itext", Bytes{'p', 'k', 'g'}}}));
    testing_support::writeFile(ProgramFolder() / "menu:Itext", "disk");
    KGDataFile file;
    ASSERT_TRUE(file.Open("menu:Itext", CFile::modeRead));
    EXPECT_EQ(Read(file), "pkg");
    KGDriveSetLooseFiles(true);
    ASSERT_TRUE(file.Open("menu:Itext", CFile::modeRead));
    EXPECT_FALSE(file.InPackage());
    EXPECT_EQ(Read(file), "disk");
    KGDataFile outside;
    EXPECT_FALSE(outside.Open("../menu:Itext", CFile::modeRead));
}

TEST_F(DriveManager, CreatingAnEntryMakesItsPackageInTheFirstSearchFolder)
{
    Drive().AddSearchPath((UserFolder() / "mirthwick").string().c_str());
    std::filesystem::create_directories(UserFolder() / "mirthwick");
    {
        KGDataFile file;
        ASSERT_TRUE(file.Open("saved:Inote", CFile::modeCreate | CFile::modeWrite));
        EXPECT_TRUE(file.InPackage());
        file.Write("hello", 5);
    }
    // Forces the next Open to mount the package again from the disk, so the text must really have
    // been written there.
    Drive().UnmountAll();
    KGDataFile file;
    ASSERT_TRUE(file.Open("saved:Inote", CFile::modeRead));
    EXPECT_EQ(Read(file), "hello");

    // A package mounted for reading opens again writable for a new entry.
    file.Close();
    KGDataFile second;
    ASSERT_TRUE(second.Open("saved:Isecond", CFile::modeCreate | CFile::modeWrite));
    second.Write("2", 1);
    second.Close();
    KGDataFile first;
    ASSERT_TRUE(first.Open("saved:Inote", CFile::modeRead));
    EXPECT_EQ(Read(first), "hello");
}

}  // namespace
