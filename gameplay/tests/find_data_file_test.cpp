/*
 * Checks how FindDataFile resolves a game file's name against real files in temporary folders. The
 * fixture builds a program folder and a separate fallback folder, and points MIRTHWICK_HOME at the
 * first. FallbackDataFolder is a global, so the fixture empties it before and after each test, and
 * a test opts in through useFallback. The tests check the result code together with what the call
 * leaves in the caller's name and path buffers.
 */
#include "gameplay/find_data_file.h"

#include "gameplay/tests/gameplay_testing.h"

#include <cstring>
#include <sys/stat.h>
#include <string>

using gameplay_testing::GameplayTest;

namespace {

class FindDataFileTest : public GameplayTest {
protected:
    // The program folder inside a folder that holds a file beside it.
    testing_support::TempDir root;
    // Must stay declared after root, because its initializer reads root and members are built in
    // declaration order.
    testing_support::ScopedEnv nestedHome{"MIRTHWICK_HOME", (root / "prog").string()};
    testing_support::TempDir fallback;

    FindDataFileTest()
    {
        // Creates prog as well as Data, so it has to run before the files below are written into
        // them.
        std::filesystem::create_directories(root / "prog" / "Data");
        testing_support::writeFile(root / "prog" / "Data" / "Tiles.til", "tiles");
        testing_support::writeFile(root / "outside.til", "x");
        testing_support::writeFile(fallback / "intro.smk", "movie");
        mkfifo((root / "prog" / "Data" / "Fifo.lvl").c_str(), 0600);
        FallbackDataFolder[0] = '\0';
    }
    ~FindDataFileTest() override { FallbackDataFolder[0] = '\0'; }

    void useFallback()
    {
        // The folder is stored with its trailing slash; the size plus one below copies the
        // terminator too.
        std::string folder = fallback.path().string() + "/";
        std::memcpy(FallbackDataFolder, folder.c_str(), folder.size() + 1);
    }
};

TEST_F(FindDataFileTest, FindsNamesInsideTheFoldersOnly)
{
    // A found name is rewritten in place: backslashes become slashes, and "." and "x\.." drop out
    // even though no folder x exists, while the caller's letter case stays. A missing name is left
    // exactly as it was, also for outside.til, which does exist one level above the program
    // folder.
    struct Case {
        const char* name;
        i32 result;
        const char* nameAfter;
    } cases[] = {
        {"data\\tiles.TIL", DATA_FILE_FOUND, "data/tiles.TIL"},
        {".\\Data\\x\\..\\Tiles.til", DATA_FILE_FOUND, "Data/Tiles.til"},
        {"missing.til", DATA_FILE_MISSING, "missing.til"},
        {"..\\outside.til", DATA_FILE_MISSING, "..\\outside.til"},
        {"a\\..\\C:x", DATA_FILE_MISSING, "a\\..\\C:x"},
        // A FIFO (or any file that is not a regular one) is missing.
        {"data\\fifo.lvl", DATA_FILE_MISSING, "data\\fifo.lvl"},
        {"", DATA_FILE_MISSING, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char name[FILE_NAME_MAX + 1];
        char path[FILE_NAME_MAX + 1] = "";
        // The lookup may rewrite its argument, so it gets a writable copy and c.name stays intact.
        std::strcpy(name, c.name);
        EXPECT_EQ(FindDataFile(name, path), c.result);
        EXPECT_STREQ(name, c.nameAfter);
        EXPECT_STREQ(path, "");
    }
}

TEST_F(FindDataFileTest, TheFallbackFolderGivesItsPath)
{
    useFallback();
    std::string expected = fallback.path().string() + "/intro.smk";
    char name[FILE_NAME_MAX + 1] = "intro.smk";
    char path[FILE_NAME_MAX + 1] = "";
    EXPECT_EQ(FindDataFile(name, path), DATA_FILE_IN_FALLBACK);
    EXPECT_EQ(std::string(path), expected);
    EXPECT_EQ(std::string(name), expected);

    // A file of the program's folders still comes first.
    char tiles[FILE_NAME_MAX + 1] = "data/tiles.til";
    EXPECT_EQ(FindDataFile(tiles, path), DATA_FILE_FOUND);

    // A fallback path that does not fit the caller's buffers is not found.
    char small[16] = "intro.smk";
    char smallPath[16] = "";
    // The name and its terminator need only 10 of the 16 bytes, but the temporary folder's path in
    // front of it does not fit. Both buffers must then stay untouched.
    EXPECT_EQ(FindDataFile(small, smallPath, sizeof small), DATA_FILE_MISSING);
    EXPECT_STREQ(small, "intro.smk");
    EXPECT_STREQ(smallPath, "");
}

}  // namespace
