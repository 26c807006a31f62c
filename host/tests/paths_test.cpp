/*
 * Checks how names become paths in a read-only program folder and a writable user folder, and how
 * files there are replaced, cleaned up and set aside when damaged. Each test runs on a fresh pair
 * of temporary folders that the environment variables point to, so the functions under test find
 * them without arguments. Failing and killed writers run in a child process, and the parent then
 * looks at what they left on disk. The write-step hook and its two globals are the only state the
 * tests share.
 */
#include "host/paths.h"

#include "tests/support/scoped_env.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <unistd.h>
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

// Members are initialised in the order they are declared: the folders must come before the
// variables and the path that are built from them. The user folder is only named here, not made,
// so tests that put files there directly create it first.
class PathsTest : public ::testing::Test {
protected:
    TempDir program;
    TempDir data;
    ScopedEnv home{"MIRTHWICK_HOME", program.path().string()};
    ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    fs::path user = data / "mirthwick";

    // Counts direct entries only, so a subfolder counts as one whatever it holds. A missing folder
    // throws.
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
    {
        ScopedEnv fakeHome("HOME", "/home/someone");
        // Unset, empty and relative values all fall back to the folder under HOME. The cast gives
        // the braced list a single element type, which a bare nullptr would prevent.
        for (const char* value : {static_cast<const char*>(nullptr), "", "relative/data"}) {
            ScopedEnv dataHome("XDG_DATA_HOME", value);
            EXPECT_EQ(host::userFolder(), "/home/someone/.local/share/mirthwick");
        }
    }
    // A HOME that is not absolute is ignored like an unset one: the account's
    // home folder stands in.
    ScopedEnv noData("XDG_DATA_HOME", nullptr);
    // What homeFolder gives with HOME unset is the yardstick for the values below. No shell
    // expands "~/x" here, so it counts as relative too.
    std::string accountHome;
    {
        ScopedEnv noHome("HOME", nullptr);
        accountHome = host::homeFolder();
    }
    ASSERT_EQ(accountHome.front(), '/');
    for (const char* value : {"", "relative", "./home", "~/x"}) {
        ScopedEnv relativeHome("HOME", value);
        EXPECT_EQ(host::homeFolder(), accountHome) << value;
        EXPECT_EQ(host::userFolder(), accountHome + "/.local/share/mirthwick") << value;
    }
}

TEST_F(PathsTest, ExactNamesWinOverOnesThatDifferInCase)
{
    // Needs a file system that tells b.txt from B.txt. The folder part of a name is matched
    // regardless of case as well, so "SUB/b.txt" goes into Sub and then takes the exact b.txt.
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
    // The match for c.txt is a file, so the path cannot go on below it.
    EXPECT_EQ(host::findPath("sub/c.txt/x"), "");
    EXPECT_EQ(host::findPath("nothing"), "");
    EXPECT_EQ(host::findPath(""), "");
    // The user folder has no entry to match, so the caller's spelling is kept and the separators
    // alone change.
    EXPECT_EQ(host::pathForWriting("SUB\\C.Txt"), (user / "SUB" / "C.Txt").string())
        << "a file in the program folder is never written";
}

TEST_F(PathsTest, NamesInAnotherCaseFollowTheFolderAsItChanges)
{
    // A folder left alone for a while, whose entries may be kept between
    // look-ups: each entry made or removed is seen at the next look-up.
    const fs::path old = program / "Old";
    fs::create_directories(old);
    writeFile(old / "Alpha.dat", "a");
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    // An hour-old time makes the folder look settled, the state in which a remembered listing
    // would be trusted.
    fs::last_write_time(old, longAgo);
    EXPECT_EQ(host::findPath("old/ALPHA.DAT"), (old / "Alpha.dat").string());
    EXPECT_EQ(host::findPath("old/BETA.DAT"), "");

    writeFile(old / "Beta.dat", "b");
    EXPECT_EQ(host::findPath("old/BETA.DAT"), (old / "Beta.dat").string());
    // The folder's time now goes backwards, to 61 minutes ago. A look-up that expected times only
    // to grow could fall back on the listing without Beta.dat.
    fs::last_write_time(old, longAgo - std::chrono::minutes(1));
    EXPECT_EQ(host::findPath("old/beta.dat"), (old / "Beta.dat").string());

    fs::remove(old / "Alpha.dat");
    EXPECT_EQ(host::findPath("old/ALPHA.DAT"), "");
    fs::last_write_time(old, longAgo - std::chrono::minutes(2));
    EXPECT_EQ(host::findPath("old/ALPHA.DAT"), "");
    // The same name returns in another spelling, so the answer must carry the new one and not the
    // removed Alpha.dat.
    writeFile(old / "ALPHA.dat", "A");
    EXPECT_EQ(host::findPath("old/alpha.DAT"), (old / "ALPHA.dat").string());
}

TEST_F(PathsTest, NamesFromDataAreConfinedToTheFolder)
{
    std::string root = program.path().string();
    struct Case {
        std::string name;
        std::optional<std::string> confined;
    };
    // Dot parts are resolved before the checks: "levels\..\music\a.am" becomes "music/a.am", while
    // "a/b/../../.." climbs three levels after going down two and is refused. A drive prefix
    // counts only at the start of the resolved name, so "a/../C:x" is refused but "levels/c:x"
    // passes. Names that resolve to the folder itself name no file. An absolute name is accepted
    // if it ends up inside the program folder; root + "x/z" merely shares its first characters, so
    // whole path parts must be compared.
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
        {"a/../C:x", std::nullopt},
        {"levels\\..\\d:\\x.lvl", std::nullopt},
        {"levels/c:x", "levels/c:x"},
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
    // A relative name lands in the user folder, which this first write has to make.
    EXPECT_TRUE(host::writeFileAtomically("Hscore.log", "first"));
    EXPECT_EQ(readFile(user / "Hscore.log"), "first");

    // The replacement is a new file renamed over the old one, so the old permissions survive only
    // if they are carried over.
    fs::permissions(user / "Hscore.log", fs::perms::owner_read | fs::perms::owner_write);
    // The other spelling must find Hscore.log; a second file beside it would make the entry count
    // below 2.
    EXPECT_TRUE(host::writeFileAtomically("HSCORE.LOG", "second"));
    EXPECT_EQ(readFile(user / "Hscore.log"), "second");
    EXPECT_EQ(fs::status(user / "Hscore.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(entries(user), 1u) << "no temporary file is left";

    fs::path absolute = program / "abs.bin";
    EXPECT_TRUE(host::writeFileAtomically(absolute.string(), std::string("a\0b", 3)));
    EXPECT_EQ(readFile(absolute), std::string("a\0b", 3));
    // A missing parent folder makes the write fail and is not created on the way.
    EXPECT_FALSE(host::writeFileAtomically((program / "missing" / "x").string(), "x"));
    EXPECT_FALSE(fs::exists(program / "missing"));
}

TEST_F(PathsTest, AFailedAtomicWriteLeavesTheOldFile)
{
    ASSERT_TRUE(host::writeFileAtomically("savegame.1", "old contents"));
    // A file-size limit makes the write fail part way, even for root.
    auto result = runInChild([] {
        // By default this signal ends the process; ignored, it lets the write return an error that
        // can be reported.
        std::signal(SIGXFSZ, SIG_IGN);
        // Only 8 of the 1000 bytes fit. The limit is set in the child so that the parent's own
        // writes stay unaffected.
        rlimit limit{8, 8};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        std::string error;
        // Exit code 1 means the write succeeded against the limit, 2 that the limit could not be
        // set.
        if (host::writeFileAtomically("savegame.1", std::string(1000, 'n'), &error))
            return 1;
        std::printf("%s\n", error.c_str());
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("cannot write it: File too large"), std::string::npos) << result.output;
    EXPECT_EQ(readFile(user / "savegame.1"), "old contents");
    EXPECT_EQ(entries(user), 1u) << "no temporary file is left";

    std::string error;
    EXPECT_FALSE(host::writeFileAtomically("missing/x", "x", &error));
    EXPECT_EQ(error, "its folder is missing or cannot be made");
}

namespace {

// The hook receives nothing but the step, so its settings and results live in globals. killAt must
// be set before the child starts.
host::WriteStep killAt;
int writesStarted;

// SIGKILL cannot be caught, so no destructor or error path gets to tidy up the temporary file.
void killAtStep(host::WriteStep step)
{
    if (step == killAt)
        std::raise(SIGKILL);
}

// A write that is skipped never reaches Created, so this counts the real ones.
void countWrites(host::WriteStep step)
{
    if (step == host::WriteStep::Created)
        ++writesStarted;
}

}  // namespace

TEST_F(PathsTest, AWriterKilledAtAnyStepLeavesTheOldFileOrTheNewOneAndNoTemporaryAfterTheCleanUp)
{
    using host::WriteStep;
    // The rename is the turning point: a writer killed before it leaves the old contents, one
    // killed after it the new.
    const struct {
        WriteStep step;
        const char* kept;
    } cases[] = {
        {WriteStep::Created, "old contents"},
        {WriteStep::Written, "old contents"},
        {WriteStep::Flushed, "old contents"},
        {WriteStep::Renamed, "new contents"},
        {WriteStep::FolderFlushed, "new contents"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        // Puts the old contents back, since a round killed after the rename leaves the new ones.
        ASSERT_TRUE(host::writeFileAtomically("savegame.1", "old contents"));
        killAt = c.step;
        auto result = runInChild([] {
            host::setWriteStepHook(killAtStep);
            host::writeFileAtomically("savegame.1", "new contents");
            // Reached only if the hook never fired; the signal check below then fails.
            return 1;
        });
        ASSERT_EQ(result.signal, SIGKILL) << result.output;
        EXPECT_EQ(readFile(user / "savegame.1"), c.kept);
        // The killed writer is gone: its temporary file is removed.
        bool beforeRename = c.step < WriteStep::Renamed;
        // The comparison relies on the order of the steps. The rename uses up the temporary file,
        // so from then on there is none to remove.
        EXPECT_EQ(host::removeStaleTemporaryFiles(user.string()), beforeRename ? 1 : 0);
        EXPECT_EQ(entries(user), 1u);
    }
}

TEST_F(PathsTest, TheCleanUpKeepsTheTemporaryFilesOfLiveProcessesAndOtherFiles)
{
    fs::create_directories(user / "levels");
    // This process is alive, so a file carrying its id must stay. The other kept names belong to
    // process 1 or miss part of the pattern: a numeric id, a second number, the leading dot or the
    // ending.
    const std::string own = ".mw-" + std::to_string(getpid()) + "-3.tmp";
    // Process 1 always runs; a process id this large is never given out.
    for (const char* name : {".mw-1-0.tmp", ".mw-x-1.tmp", ".mw-4-.tmp", "mw-999999999-1.tmp", ".mw-999999999-1"})
        writeFile(user / name, "keep");
    writeFile(user / own, "keep");
    writeFile(user / ".mw-999999999-1.tmp", "stale");
    writeFile(user / "levels" / ".mw-999999999-2.tmp", "stale");
    // One stale file lies in the folder and one in levels, so the clean-up has to go into
    // subfolders.
    EXPECT_EQ(host::removeStaleTemporaryFiles(user.string()), 2);
    EXPECT_FALSE(fs::exists(user / ".mw-999999999-1.tmp"));
    EXPECT_FALSE(fs::exists(user / "levels" / ".mw-999999999-2.tmp"));
    // Five kept names, this process's own file and the levels folder make 7.
    EXPECT_EQ(entries(user), 7u);
    EXPECT_EQ(host::removeStaleTemporaryFiles((data / "missing").string()), 0);
}

TEST_F(PathsTest, AFileThatHoldsTheBytesAlreadyIsNotWrittenAgain)
{
    ASSERT_TRUE(host::writeFileAtomically("Mirthwick.cfg", "same"));
    writesStarted = 0;
    host::setWriteStepHook(countWrites);
    EXPECT_TRUE(host::writeFileAtomically("Mirthwick.cfg", "same"));
    EXPECT_EQ(writesStarted, 0);
    // One text is longer and the next shorter than what is stored, so comparing just the common
    // part would miss both changes.
    EXPECT_TRUE(host::writeFileAtomically("Mirthwick.cfg", "same!"));
    EXPECT_TRUE(host::writeFileAtomically("Mirthwick.cfg", "sam"));
    EXPECT_EQ(writesStarted, 2);
    // The hook outlives the test unless it is taken out, and would go on counting later writes.
    host::setWriteStepHook(nullptr);
    EXPECT_EQ(readFile(user / "Mirthwick.cfg"), "sam");
}

TEST_F(PathsTest, ADamagedFileIsKeptOnceBesideItself)
{
    fs::create_directories(user);
    writeFile(user / "x.cfg", "first damage");
    EXPECT_TRUE(host::keepDamagedCopy((user / "x.cfg").string()));
    writeFile(user / "x.cfg", "second damage");
    EXPECT_TRUE(host::keepDamagedCopy((user / "x.cfg").string()));
    // The later damage replaces the earlier copy, so copies do not pile up: x.cfg and its one copy
    // make 2 entries.
    EXPECT_EQ(readFile(user / "x.cfg.damaged"), "second damage");
    EXPECT_EQ(entries(user), 2u);
    EXPECT_TRUE(host::keepDamagedCopy((user / "none.cfg").string())) << "nothing to keep";

    // Opening a fifo for reading can block until a writer comes, so the kind of file has to be
    // checked first.
    ASSERT_EQ(mkfifo((user / "fifo.cfg").c_str(), 0600), 0);
    std::string error;
    EXPECT_FALSE(host::keepDamagedCopy((user / "fifo.cfg").string(), &error));
    EXPECT_EQ(error, "not a regular file");

    // A link to a file that is not there has no bytes to copy: that is said,
    // and neither the link nor a copy is touched.
    fs::create_symlink(user / "gone.cfg", user / "link.cfg");
    EXPECT_FALSE(host::keepDamagedCopy((user / "link.cfg").string(), &error));
    EXPECT_EQ(error, "a link to a missing file");
    EXPECT_TRUE(fs::is_symlink(user / "link.cfg"));
    // symlink_status looks at the name itself; a plain exists would follow a copied dangling link
    // and wrongly report nothing there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(user / "link.cfg.damaged")));
}

TEST_F(PathsTest, AnUnusableUserFolderIsReported)
{
    std::string error;
    EXPECT_TRUE(host::userFolderWritable(&error));
    EXPECT_TRUE(fs::is_directory(user));
    EXPECT_EQ(entries(user), 0u) << "the probe is removed";

    // A regular file stands where the data home should be, so no folder can be made below it.
    writeFile(data / "file", "");
    ScopedEnv xdgFile("XDG_DATA_HOME", (data / "file").string());
    EXPECT_FALSE(host::userFolderWritable(&error));
    // Only the start is compared, as the system's own reason follows it.
    EXPECT_EQ(error.rfind("cannot be made: ", 0), 0u) << error;
}
