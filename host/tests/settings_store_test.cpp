/*
 * Checks the settings store against real files in a temporary folder, and then the folder that the
 * environment picks for them. A test typically sets values in one store, flushes it, and then
 * compares the file's text or opens a second store on the same path, so that what it checks came
 * from disk and not from memory. Log lines and write steps come back through plain function hooks,
 * which is why they are gathered in globals that must be reset before anything is counted. The
 * store's second argument decides whether it takes changes: with true it accepts them and drops
 * them.
 */
#include "host/settings_store.h"

#include "host/paths.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>

#include <string>
#include <vector>

using host::SettingsStore;
using host::SettingValue;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A global, since the log hook is a plain function with no place for a test's own state. SetUp
// empties it, so a count in a test covers that test's lines alone.
std::vector<std::string> loggedLines;

void captureLog(const char* line)
{
    // Stored as a std::string, so the text is copied and the caller's buffer need not outlive the
    // call.
    loggedLines.push_back(line);
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loggedLines.clear();
        host::setSettingsLogHook(captureLog);
    }
    // The hook is global to the process: left in place, it would go on collecting lines for tests
    // outside this fixture.
    void TearDown() override { host::setSettingsLogHook(nullptr); }

    // Names the path without creating anything. The file appears when a test writes it or a store
    // flushes, so a store may also start with no file at all.
    std::filesystem::path file() const { return dir / "user.settings"; }

    // gtest builds a new fixture object for each test, so no settings file carries over from one
    // test to the next.
    TempDir dir;
};

// The bytes travel as a std::string with its own length, so a value may hold NULs or be empty.
SettingValue binary(std::string bytes)
{
    return {host::SETTING_BINARY, std::move(bytes)};
}

int writes = 0;

void countWrite(host::WriteStep step)
{
    // One write passes through several steps; counting a single kind of them makes the total the
    // number of files written, not of steps.
    if (step == host::WriteStep::Created)
        ++writes;
}

const char* const kKey = "Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\System";

}  // namespace

TEST_F(SettingsStoreTest, KeepsTypedValuesAcrossAWriteAndARead)
{
    std::string awkward = "quote \" backslash \\ tab \t nul ";
    // Appended on its own as a char: inside the literal, the NUL would end the text that the
    // std::string takes from it.
    awkward += '\0';
    awkward += "\x7f high \xe9";
    {
        // This store is gone before the file is read back, so the second one below shares nothing
        // with it but the file.
        SettingsStore store(file(), false);
        // The length 4 is needed: without it the string would stop at the first NUL and hold the
        // single byte 50.
        ASSERT_TRUE(store.set(kKey, "Music Volume", binary(std::string("\x50\0\0\0", 4))));
        ASSERT_TRUE(store.set(kKey, "Empty", binary("")));
        ASSERT_TRUE(store.set("Software\\Other", "Language", {host::SETTING_STRING, awkward}));
        // Four bytes, lowest first: 10 00 00 80 is 0x80000010, written as 2147483664 in the text.
        // The top bit is set to show that the number is treated as unsigned.
        ASSERT_TRUE(store.set("Software\\Other", "Count", {host::SETTING_DWORD, std::string("\x10\0\0\x80", 4)}));
        ASSERT_TRUE(store.createKey("Software\\Empty Key"));
        ASSERT_TRUE(store.flush());
    }
    std::string text = readFile(file());
    // rfind with position 0 can match only at the start, so this says that the text begins with
    // the header.
    EXPECT_EQ(text.rfind("MIRTHWICK SETTINGS 1\n", 0), 0u);
    EXPECT_NE(text.find("[Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\System]\n"), std::string::npos);
    EXPECT_NE(text.find("\"Music Volume\" binary 50 00 00 00\n"), std::string::npos);
    EXPECT_NE(text.find("\"Empty\" binary\n"), std::string::npos);
    EXPECT_NE(text.find("\"Count\" dword 2147483664\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "END\n");

    SettingsStore again(file(), false);
    EXPECT_FALSE(again.damaged());
    auto volume = again.query(kKey, "Music Volume");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->type, host::SETTING_BINARY);
    EXPECT_EQ(volume->data, std::string("\x50\0\0\0", 4));
    // An empty value is still a value: the query finds it, with no bytes, where a missing one
    // gives no result.
    EXPECT_EQ(again.query(kKey, "Empty")->data, "");
    auto language = again.query("Software\\Other", "Language");
    ASSERT_TRUE(language);
    EXPECT_EQ(language->type, host::SETTING_STRING);
    EXPECT_EQ(language->data, awkward);
    EXPECT_EQ(again.query("Software\\Other", "Count")->data, std::string("\x10\0\0\x80", 4));
    EXPECT_TRUE(again.keyExists("Software\\Empty Key"));
    EXPECT_TRUE(loggedLines.empty());
}

TEST_F(SettingsStoreTest, ComparesKeyAndValueNamesWithoutCase)
{
    SettingsStore store(file(), false);
    ASSERT_TRUE(store.set(kKey, "Music Volume", binary("a")));
    ASSERT_TRUE(store.set("software\\DUNMORROW interactive\\jubilorum\\1.0.0\\system", "MUSIC VOLUME", binary("b")));
    // A third spelling, this time with a backslash at the end, which must not count as one more,
    // nameless key.
    auto value = store.query("SOFTWARE\\Dunmorrow Interactive\\Jubilorum\\1.0.0\\System\\", "music volume");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->data, "b");
    ASSERT_TRUE(store.flush());
    std::string text = readFile(file());
    // One key and one value, under the names they were first given.
    EXPECT_NE(text.find("\"Music Volume\" binary 62"), std::string::npos);
    // The second set used these spellings; finding either would mean that it renamed the entry or
    // added another beside it.
    EXPECT_EQ(text.find("MUSIC VOLUME"), std::string::npos);
    EXPECT_EQ(text.find("system]"), std::string::npos);
}

TEST_F(SettingsStoreTest, KnowsKeysAboveTheOnesCreated)
{
    SettingsStore store(file(), false);
    EXPECT_FALSE(store.keyExists("Software\\Dunmorrow Interactive"));
    ASSERT_TRUE(store.createKey(kKey));
    EXPECT_TRUE(store.keyExists("Software\\Dunmorrow Interactive\\Jubilorum\\1.0.0"));
    EXPECT_TRUE(store.keyExists("software\\dunmorrow interactive"));
    // The empty path stands for the root above all keys.
    EXPECT_TRUE(store.keyExists(""));
    EXPECT_FALSE(store.keyExists("Software\\Dunmorrow"));  // a prefix of a name is not a key
    // A missing value under a key that exists and a missing key look the same to the caller: no
    // result.
    EXPECT_FALSE(store.query(kKey, "Missing"));
    EXPECT_FALSE(store.query("Software\\Nothing", "Missing"));
}

// Control bytes in a path are refused, since a line break would split the key's line in the text
// form. A dword must be exactly four bytes, and "abc" is three; type 7 is none the store takes.
TEST_F(SettingsStoreTest, RefusesBadPathsAndMalformedValues)
{
    SettingsStore store(file(), false);
    EXPECT_FALSE(store.createKey("Software\\Bad\nKey"));
    EXPECT_FALSE(store.set("Software\\Bad\x01", "x", binary("")));
    EXPECT_FALSE(store.set(kKey, "Short", {host::SETTING_DWORD, "abc"}));
    EXPECT_FALSE(store.set(kKey, "Odd", {7, "abc"}));
    // The refused set left nothing behind, not even a shortened value.
    EXPECT_FALSE(store.query(kKey, "Short"));
}

TEST_F(SettingsStoreTest, ADamagedFileKeepsTheLinesThatReadAndIsLeftAsItIs)
{
    const std::string head = "MIRTHWICK SETTINGS 1\n";
    // The cases below cut this text at different places. Cut before " 02", the value's line still
    // reads and keeps 01 alone; cut two characters from the end, "EN" is left, which is dropped
    // while the value stays.
    const std::string good = head + "[Software\\A]\n\"V\" binary 01 02\nEND\n";
    // What each file keeps, in the store's text form between head and END.
    const std::vector<std::tuple<const char*, std::string, std::string>> cases = {
        {"not ours", "[Software\\A]\n\"V\" binary 01\nEND\n", "[Software\\A]\n\"V\" binary 01\n"},
        {"cut after a value", good.substr(0, good.find("END")), "[Software\\A]\n\"V\" binary 01 02\n"},
        {"cut inside a value", good.substr(0, good.find(" 02")), "[Software\\A]\n\"V\" binary 01\n"},
        {"cut inside END", good.substr(0, good.size() - 2), "[Software\\A]\n\"V\" binary 01 02\n"},
        {"bad hex", head + "[A]\n\"V\" binary 0g\n\"W\" binary 01\nEND\n", "[A]\n\"W\" binary 01\n"},
        {"value before a key", head + "\"V\" binary 01\n[A]\n\"W\" binary 02\nEND\n", "[A]\n\"W\" binary 02\n"},
        {"text after END", good + "[B]\n", "[Software\\A]\n\"V\" binary 01 02\n[B]\n"},
        {"unknown type", head + "[A]\n\"V\" float 1.5\n\"W\" dword 3\nEND\n", "[A]\n\"W\" dword 3\n"},
        {"bad escape", head + "[A]\n\"V\\q\" binary 01\n\"W\" string \"x\"\nEND\n", "[A]\n\"W\" string \"x\"\n"},
        {"unterminated string", head + "[A]\n\"V\" string \"abc\nEND\n", "[A]\n"},
        {"dword too large", head + "[A]\n\"V\" dword 4294967296\n\"W\" dword 4294967295\nEND\n",
         "[A]\n\"W\" dword 4294967295\n"},
        {"key with a control byte", head + "[A\x01]\n\"V\" binary 01\n[B]\n\"W\" binary 02\nEND\n",
         "[B]\n\"W\" binary 02\n"},
        {"random bytes", std::string("\x89PNG\r\n\x1a\n\0\xff[", 12), ""},
        {"empty file", "", ""},
    };
    // A bad line costs itself only, but a bad key line also costs the values under it, which must
    // not fall to another key. The dword cases sit on the limit: 4294967295 is kept, 4294967296
    // needs a 33rd bit and is dropped.
    for (const auto& [name, text, kept] : cases) {
        SCOPED_TRACE(name);
        writeFile(file(), text);
        // Emptied for each case, so that the size of 1 below means one line per damaged file,
        // however many of its lines are bad.
        loggedLines.clear();
        SettingsStore store(file(), false);
        EXPECT_TRUE(store.damaged());
        // The text form always has its header and END, so even a file of which nothing was kept
        // gives a well-formed, empty store.
        EXPECT_EQ(store.toText(), head + kept + "END\n");
        ASSERT_EQ(loggedLines.size(), 1u);
        EXPECT_NE(loggedLines[0].find("is damaged"), std::string::npos);
        EXPECT_EQ(readFile(file()), text);  // reading never touches it
    }

    // A good file with CR LF line ends and blank lines is not damaged.
    writeFile(file(), "MIRTHWICK SETTINGS 1\r\n\r\n[Software\\A]\r\n\"V\" binary 01 02\r\nEND\r\n");
    EXPECT_FALSE(SettingsStore(file(), false).damaged());
}

TEST_F(SettingsStoreTest, TheFirstWriteOverADamagedFileKeepsItBeside)
{
    const std::filesystem::path kept = file().string() + ".damaged";
    // Damaged because it stops without an END line.
    writeFile(file(), "MIRTHWICK SETTINGS 1\n[A]\n\"V\" binary 01");
    {
        SettingsStore store(file(), false);
        ASSERT_TRUE(store.set(kKey, "Spy", binary("1")));
        ASSERT_TRUE(store.flush());
        // A second write from the same store: by now the file on disk is good, and copying it
        // again would overwrite the damaged original with the store's own text.
        ASSERT_TRUE(store.set(kKey, "Spy", binary("2")));
        ASSERT_TRUE(store.flush());
    }
    EXPECT_EQ(readFile(kept), "MIRTHWICK SETTINGS 1\n[A]\n\"V\" binary 01");
    EXPECT_EQ(SettingsStore(file(), false).query(kKey, "Spy")->data, "2");

    // A file damaged again replaces the copy: one is kept, not a pile.
    writeFile(file(), "garbage");
    SettingsStore store(file(), false);
    ASSERT_TRUE(store.set(kKey, "Spy", binary("3")));
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(readFile(kept), "garbage");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order. The exact list also shows that no temporary
    // file stayed behind.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"user.settings", "user.settings.damaged"}));
}

// Opening a FIFO to read normally blocks until someone writes to it, so a store that simply opened
// the path would hang here instead of failing.
TEST_F(SettingsStoreTest, ASpecialFileIsNeitherWaitedOnNorWrittenOver)
{
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    SettingsStore store(file(), false);
    EXPECT_TRUE(store.damaged());
    ASSERT_EQ(loggedLines.size(), 1u);
    EXPECT_NE(loggedLines[0].find("cannot be read (not a regular file)"), std::string::npos);
    // The change is taken in memory; it is the flush that refuses.
    ASSERT_TRUE(store.set(kKey, "Spy", binary("1")));
    EXPECT_FALSE(store.flush());
    EXPECT_FALSE(store.flush());
    // Still a FIFO, so no regular file was renamed over it.
    EXPECT_TRUE(std::filesystem::is_fifo(file()));
    // The refusal is said once, not at every flush.
    ASSERT_EQ(loggedLines.size(), 2u);
    EXPECT_NE(loggedLines[1].find("not writing over it"), std::string::npos);
}

TEST_F(SettingsStoreTest, ALinkToAMissingFileIsNotWrittenOver)
{
    // The target's folder does not exist either, so the link leads nowhere.
    std::filesystem::create_symlink(dir / "elsewhere" / "user.settings", file());
    SettingsStore store(file(), false);
    EXPECT_TRUE(store.damaged());
    ASSERT_TRUE(store.set(kKey, "Spy", binary("1")));
    EXPECT_FALSE(store.flush());
    // is_symlink looks at the link itself and not its target, so this fails if a file was put in
    // the link's place.
    EXPECT_TRUE(std::filesystem::is_symlink(file()));
    ASSERT_EQ(loggedLines.size(), 2u);
    EXPECT_NE(loggedLines[1].find("(a link to a missing file); not writing over it"), std::string::npos)
        << loggedLines[1];
    // Nothing was there to copy, so no line may claim that a damaged file was kept.
    for (const std::string& line : loggedLines)
        EXPECT_EQ(line.find("kept as"), std::string::npos) << line;
}

TEST_F(SettingsStoreTest, WritesOnlyWhenChangedAndLeavesNoTemporaryFile)
{
    SettingsStore store(dir / "sub" / "user.settings", false);
    // With nothing changed, a flush succeeds without making even the folder; the first real write
    // below creates it.
    ASSERT_TRUE(store.flush());
    EXPECT_FALSE(std::filesystem::exists(dir / "sub"));
    ASSERT_TRUE(store.set(kKey, "Spy", binary("1")));
    ASSERT_TRUE(store.flush());
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "sub"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"user.settings"});

    // Setting a value to what it holds, or flushing again, writes nothing:
    // a run that changes one value writes the file once.
    writes = 0;
    host::setWriteStepHook(countWrite);
    ASSERT_TRUE(store.set(kKey, "Spy", binary("1")));
    ASSERT_TRUE(store.flush());
    ASSERT_TRUE(store.set(kKey, "Spy", binary("2")));
    ASSERT_TRUE(store.flush());
    ASSERT_TRUE(store.flush());
    host::setWriteStepHook(nullptr);
    EXPECT_EQ(writes, 1);
}

TEST_F(SettingsStoreTest, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const std::string old = "MIRTHWICK SETTINGS 1\n[A]\n\"V\" binary 01\nEND\n";
    writeFile(file(), old);
    // The child may write only small files, so the new contents cannot be
    // written in full.
    auto result = testing_support::runInChild([&] {
        // Lines captured in the child's memory would never reach the parent, which looks for the
        // message in the child's output.
        host::setSettingsLogHook(nullptr);  // standard error
        // Going over the file size limit raises SIGXFSZ, which by default kills the process.
        // Ignored, it lets the write fail with an error that the store can handle.
        std::signal(SIGXFSZ, SIG_IGN);
        // 200 bytes are far too few: the 1000-byte value takes at least two hex digits a byte, so
        // over 2000 characters.
        struct rlimit limit = {200, 200};
        setrlimit(RLIMIT_FSIZE, &limit);
        SettingsStore store(file(), false);
        store.set(kKey, "Big", binary(std::string(1000, 'x')));
        // Turned round on purpose: the child exits with 0 when the flush failed, which is what
        // this test expects.
        return store.flush() ? 1 : 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Could not write the settings file"), std::string::npos);
    EXPECT_EQ(readFile(file()), old);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    // The one entry is the old file, so the half-written one was removed.
    EXPECT_EQ(entries, 1u);
}

TEST_F(SettingsStoreTest, AReadOnlyRootIgnoresWrites)
{
    writeFile(file(), "MIRTHWICK SETTINGS 1\n[Software\\A]\n\"Language\" string \"Deutsch\"\nEND\n");
    SettingsStore store(file(), true);
    EXPECT_EQ(store.query("Software\\A", "language")->data, "Deutsch");
    // Changes report success though they are dropped, so a caller that checks results carries on
    // as usual. The queries below show that even the store's memory stays as it was read.
    EXPECT_TRUE(store.createKey("Software\\B"));
    EXPECT_TRUE(store.set("Software\\A", "Language", {host::SETTING_STRING, "English"}));
    EXPECT_FALSE(store.keyExists("Software\\B"));
    EXPECT_EQ(store.query("Software\\A", "Language")->data, "Deutsch");
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(readFile(file()), "MIRTHWICK SETTINGS 1\n[Software\\A]\n\"Language\" string \"Deutsch\"\nEND\n");
}

TEST(SettingsFolder, FollowsXdgConfigHomeThenHome)
{
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied before the first setenv, which may change what the returned pointers point to.
    // Afterwards the pointers serve only to tell unset from empty.
    std::string config = savedConfig ? savedConfig : "";
    std::string home = savedHome ? savedHome : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(host::settingsFolder(), "/cfg/mirthwick");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(host::settingsFolder(), "/home/someone/.config/mirthwick");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(host::settingsFolder(), "/home/someone/.config/mirthwick");
    // So is a relative HOME: the account's home folder stands in.
    unsetenv("HOME");
    // The folder found with no HOME at all is the yardstick: a relative HOME must lead to the same
    // one.
    const std::filesystem::path account = host::settingsFolder();
    EXPECT_TRUE(account.is_absolute()) << account;
    setenv("HOME", "relative", 1);
    EXPECT_EQ(host::settingsFolder(), account);
    // A variable that was unset is unset again rather than left empty, so later tests see the
    // environment as it was.
    savedConfig ? setenv("XDG_CONFIG_HOME", config.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
    savedHome ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}
