#include "host/paths.h"

#include "tests/support/scoped_env.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runInChild;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

class PathsTest : public ::testing::Test {
protected:
    TempDir program;
    TempDir data;
    ScopedEnv home{"MIRTHWICK_HOME", program.path().string()};
    ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    fs::path user = data / "mirthwick";

    static size_t entries(const fs::path& folder)
    {
        return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
    }
};

}  // namespace

TEST_F(PathsTest, FoldersComeFromTheEnvironmentOrTheirDefaults)
{
    EXPECT_EQ(host::programFolder(), program.path().string());
    EXPECT_EQ(host::userFolder(), user.string());
    {
        ScopedEnv slash("MIRTHWICK_HOME", program.path().string() + "//");
        EXPECT_EQ(host::programFolder(), program.path().string());
    }
    {
        ScopedEnv noHome("MIRTHWICK_HOME", nullptr);
        std::string exe = host::executablePath();
        EXPECT_EQ(fs::path(exe).filename(), "host_tests");
        EXPECT_EQ(host::programFolder(), fs::path(exe).parent_path().string());
    }
    ScopedEnv fakeHome("HOME", "/home/someone");
    for (const char* value : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnv dataHome("XDG_DATA_HOME", value);
        EXPECT_EQ(host::userFolder(), "/home/someone/.local/share/mirthwick");
    }
}

TEST_F(PathsTest, ExactNamesWinOverOnesThatDifferInCase)
{
    fs::create_directories(program / "Sub");
    writeFile(program / "Sub" / "b.txt", "b");
    writeFile(program / "Sub" / "B.txt", "B");
    writeFile(program / "Sub" / "c.TXT", "c");
    std::string sub = (program / "Sub").string();
    EXPECT_EQ(host::findPath("sub\\B.txt"), sub + "/B.txt");
    EXPECT_EQ(host::findPath("SUB/b.txt"), sub + "/b.txt");
    // Without an exact match the first in byte order is taken, every time.
    EXPECT_EQ(host::findPath("sub/b.TXT"), sub + "/B.txt");
    EXPECT_EQ(host::findPath("Sub\\C.txt"), sub + "/c.TXT");
    EXPECT_EQ(host::findPath("sub/c.txt/x"), "");
    EXPECT_EQ(host::findPath("nothing"), "");
    EXPECT_EQ(host::findPath(""), "");
    EXPECT_EQ(host::pathForWriting("SUB\\C.Txt"), (user / "SUB" / "C.Txt").string())
        << "a file in the program folder is never written";
}

TEST_F(PathsTest, NamesFromDataAreConfinedToTheFolder)
{
    std::string root = program.path().string();
    struct Case {
        std::string name;
        std::optional<std::string> confined;
    };
    const Case cases[] = {
        {"levels\\bridge1.lvl", "levels/bridge1.lvl"},
        {"Tiles.til", "Tiles.til"},
        {".\\levels\\\\x.lvl", "levels/x.lvl"},
        {"levels\\..\\music\\a.am", "music/a.am"},
        {"..\\secret", std::nullopt},
        {"levels\\..\\..\\secret", std::nullopt},
        {"a/b/../../..", std::nullopt},
        {"\\etc\\passwd", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"C:\\game\\x.lvl", std::nullopt},
        {"c:x.lvl", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"levels\\..", std::nullopt},
        {std::string("a\0b", 3), std::nullopt},
        {root + "/levels/x.lvl", "levels/x.lvl"},
        {root + "\\Levels\\..\\y.lvl", "y.lvl"},
        {root + "/../" + program.path().filename().string() + "/z", "z"},
        {root + "/../other/z", std::nullopt},
        {root + "x/z", std::nullopt},
        {root, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::confineToFolder(c.name), c.confined) << c.name;
}

TEST_F(PathsTest, AtomicWritesReplaceTheFileWhole)
{
    EXPECT_TRUE(host::writeFileAtomically("Hscore.log", "first"));
    EXPECT_EQ(readFile(user / "Hscore.log"), "first");

    fs::permissions(user / "Hscore.log", fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(host::writeFileAtomically("HSCORE.LOG", "second"));
    EXPECT_EQ(readFile(user / "Hscore.log"), "second");
    EXPECT_EQ(fs::status(user / "Hscore.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(user), 1u) << "no temporary file is left";

    fs::path absolute = program / "abs.bin";
    EXPECT_TRUE(host::writeFileAtomically(absolute.string(), std::string("a\0b", 3)));
    EXPECT_EQ(readFile(absolute), std::string("a\0b", 3));
    EXPECT_FALSE(host::writeFileAtomically((program / "missing" / "x").string(), "x"));
    EXPECT_FALSE(fs::exists(program / "missing"));
}

TEST_F(PathsTest, AFailedAtomicWriteLeavesTheOldFile)
{
    ASSERT_TRUE(host::writeFileAtomically("savegame.1", "old contents"));
    // A file-size limit makes the write fail part way, even for root.
    auto result = runInChild([] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{8, 8};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        return host::writeFileAtomically("savegame.1", std::string(1000, 'n')) ? 1 : 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(readFile(user / "savegame.1"), "old contents");
    EXPECT_EQ(entries(user), 1u) << "no temporary file is left";
}
