/*
 * Checks a store of typed values addressed by section and key, first in memory and then through
 * its text and binary files. Most cases fill a store with Set and compare the one line from
 * describeStore with a literal, so names, order, types and values are checked together. The file
 * tests work in a temporary folder and count what lies in it, to catch leftovers of a save. The
 * folder tests steer where "." leads by setting environment variables before the store loads or
 * saves.
 */
#include "gamedata/data_store.h"
#include "gamedata/tests/describe_store.h"
#include "platform/tests/platform_testing.h"
#include "tests/support/scoped_env.h"
#include "tests/support/testing.h"

#include <algorithm>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using testing_support::readFile;
using testing_support::runInChild;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// Passed to Get as the default. Tests compare its address, not its value, because a miss must
// return this very object, which a stored value equal to -999 could not imitate.
const DataValue none = DataValue::FromInt(-999);

}  // namespace

// Get and Set find sections and keys without regard to A-Z case; FindSection
// and RemoveSection match section names exactly; stored names keep the case
// they were first given.
TEST(DataStore, CaseRules)
{
    struct Case {
        const char* section;
        const char* key;
        bool getFinds;
        bool findSectionFinds;
    };
    const Case cases[] = {
        {"game", "x", true, true},
        {"Game", "X", true, false},
        {"GAME", "x", true, false},
        {"game ", "x", false, false},
        {"gam", "x", false, false},
        {"g\xc1me", "x", false, false},   // bytes above 0x7F are not folded
    };
    // The store is built anew in each round because RemoveSection may empty it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        DataStore store(".", "f");
        store.Set("game", "x", DataValue::FromInt(1));
        // The byte E1 differs from C1 by 0x20, the same distance as between "A" and "a". A fold
        // that also touched high bytes would therefore find this entry under the name with C1.
        store.Set("g\xe1me", "x", DataValue::FromInt(2));
        EXPECT_EQ(&store.Get(c.section, c.key, none) != &none, c.getFinds);
        EXPECT_EQ(store.FindSection(c.section) != nullptr, c.findSectionFinds);
        store.RemoveSection(c.section);
        // The entry may vanish only if the name matched exactly, so the expectation reuses
        // findSectionFinds: removing "Game" finds nothing and leaves "game" in place.
        EXPECT_EQ(&store.Get("game", "x", none) == &none, c.findSectionFinds);
    }
}

TEST(DataStore, SetWithOtherCaseReplacesTheEntryAndKeepsItsNames)
{
    DataStore store(".", "f");
    store.Set("game", "x", DataValue::FromInt(1));
    // The replacement changes the type as well, from int to string, while the section and key keep
    // the spelling of the first Set.
    store.Set("Game", "X", DataValue::FromString("two"));
    EXPECT_EQ(describeStore(store), "game/x=string \"two\"");
    EXPECT_EQ(store.FindSection("Game"), nullptr);
    EXPECT_EQ(store.Get("GAME", "x", none).AsString(), "two");
}

TEST(DataStore, GetOfAMissingEntryReturnsTheDefaultItself)
{
    DataStore store(".", "f");
    EXPECT_EQ(&store.Get("s", "k", none), &none);
    store.Set("s", "k", DataValue::FromInt(3));
    EXPECT_EQ(&store.Get("s", "other", none), &none);
    EXPECT_EQ(&store.Get("t", "k", none), &none);
    i32 section, entry;
    // On failure Locate still writes its outputs, and they tell how far the search got: section 0
    // with entry -1 means the section exists but lacks the key, and section -1 means there is no
    // such section.
    EXPECT_FALSE(store.Locate("s", "other", section, entry));
    EXPECT_EQ(section, 0);
    EXPECT_EQ(entry, -1);
    EXPECT_FALSE(store.Locate("t", "k", section, entry));
    EXPECT_EQ(section, -1);
}

TEST(DataStore, SectionsAndEntriesKeepTheirCreationOrder)
{
    DataStore store(".", "f");
    store.Set("b", "2", DataValue::FromInt(1));
    store.Set("a", "9", DataValue::FromInt(2));
    store.Set("b", "1", DataValue::FromInt(3));
    store.Set("c", "0", DataValue::FromInt(4));
    // Setting an existing key keeps its place, so b/2 stays first although it now holds a bool.
    // Likewise b/1 joins section b ahead of a/9, which was set earlier, because entries are
    // grouped by section.
    store.Set("b", "2", DataValue::FromBool(true));
    EXPECT_EQ(describeStore(store), "b/2=bool true; b/1=int 3; a/9=int 2; c/0=int 4");
    store.RemoveSection("a");
    EXPECT_EQ(describeStore(store), "b/2=bool true; b/1=int 3; c/0=int 4");
    store.Clear();
    EXPECT_EQ(store.Sections().Count(), 0);
    // Clear drops the sections but not the file name, so the store can still be loaded or saved
    // afterwards.
    EXPECT_STREQ(store.GetFile(), "f");
}

TEST(DataStore, AValueFromGetStaysInPlaceWhileOtherEntriesAreAdded)
{
    DataStore store(".", "f");
    store.Set("s", "k", DataValue::FromString("kept"));
    // This reference is held while the store grows, so adding must not move entries that already
    // exist.
    const DataValue& value = store.Get("s", "k", none);
    // Each round creates a new section, s0 to s49, with one entry of its own.
    for (int i = 0; i < 50; ++i)
        store.Set(std::string("s").append(std::to_string(i)), std::string("k").append(std::to_string(i)),
                  DataValue::FromInt(i));
    EXPECT_EQ(value.AsString(), "kept");
    // Replacing writes into the existing entry, found here through the other case, so the old
    // reference now reads 7.
    store.Set("S", "K", DataValue::FromInt(7));
    EXPECT_EQ(value.AsInt(), 7);
}

class DataStoreFiles : public ::testing::Test {
protected:
    TempDir folder;
    // Built from folder, which must stay declared above it, since members are initialised in the
    // order of their declaration.
    std::string dir = folder.path().string();

    // Counts the direct children of the folder, so 1 after a save means that nothing lies beside
    // the saved file.
    size_t entries() const
    {
        auto all = std::filesystem::directory_iterator(folder.path());
        return static_cast<size_t>(std::distance(begin(all), end(all)));
    }
};

TEST_F(DataStoreFiles, BinarySaveAndLoadGiveTheStoreBack)
{
    DataStore saved(dir, "savegame.1");
    saved.Set("app", "NumLocalPlayers", DataValue::FromInt(2));
    // The zero byte in the middle shows that the blob goes by its length of 3 and does not end at
    // the first zero as a C string would.
    saved.Set("app", "Player1Data", DataValue::FromBlob(DataBlob::View("\x01\x00\x02", 3)));
    ASSERT_TRUE(saved.SaveBinary());
    MemFile expected;
    saved.WriteBinary(expected);
    EXPECT_EQ(readFile(folder / "savegame.1"), std::string(expected.Bytes().begin(), expected.Bytes().end()));
    EXPECT_EQ(entries(), 1u) << "no temporary file is left";

    DataStore loaded(dir, "savegame.1");
    // An entry the file does not hold. Loading with true must clear it, or the two descriptions
    // would differ.
    loaded.Set("other", "k", DataValue::FromInt(1));
    ASSERT_TRUE(loaded.LoadBinary(true));
    EXPECT_EQ(describeStore(loaded), describeStore(saved));
}

TEST_F(DataStoreFiles, AFailedSaveLeavesTheOldFileWhole)
{
    const std::string old = "section old\r\n\r\nint a 1\r\n\r\n";
    writeFile(folder / "hscore.log", old);
    // A file-size limit makes every write fail part way, even for root.
    auto result = runInChild([&] {
        // Writing past the limit raises SIGXFSZ, which by default ends the process. With the
        // signal ignored the write returns an error, and the save can report it. All this runs in
        // a child because the limit and the signal setting apply to a whole process.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{32, 32};
        // Exit code 2 means the limit could not be set, apart from 1, which means that a save
        // claimed success.
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        DataStore store(dir, "hscore.log");
        // The name of 100 characters alone is longer than the 32 bytes allowed.
        store.Set("new", "name", DataValue::FromString(std::string(100, 'n')));
        return !store.SaveText() && !store.SaveBinary() ? 0 : 1;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(readFile(folder / "hscore.log"), old);
    EXPECT_EQ(entries(), 1u) << "no temporary file is left";

    // The parent process has no such limit, so this save succeeds and replaces the file as a
    // whole: nothing of section old remains.
    DataStore store(dir, "hscore.log");
    store.Set("new", "b", DataValue::FromInt(2));
    EXPECT_TRUE(store.SaveText());
    EXPECT_EQ(readFile(folder / "hscore.log"), "section new\r\n\r\nint b 2\r\n\r\n");
}

TEST_F(DataStoreFiles, AFailedSaveLogsWhy)
{
    testing_support::TempDir data;
    writeFile(data / "file", "");
    // The user folder is to lie below a path that is a plain file, so it cannot be created. Unlike
    // missing permissions, this stops root as well.
    testing_support::ScopedEnv blocked("XDG_DATA_HOME", (data / "file").string());
    LogCapture log;
    DataStore store(".", "hscore.log");
    store.Set("new", "b", DataValue::FromInt(2));
    EXPECT_FALSE(store.SaveText());
    std::vector<std::string> lines = log.lines();
    // The whole line must match, including the backslash after the dot, which the message uses on
    // every platform.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Warning: .\\hscore.log could not be saved (its folder is missing or cannot be made)"),
              lines.end())
        << log.text();
}

TEST_F(DataStoreFiles, LoadingAMissingOrEmptyFileFailsAndClearsOnlyWhenAsked)
{
    writeFile(folder / "empty", "");
    for (const char* name : {"missing", "empty"}) {
        SCOPED_TRACE(name);
        DataStore store(dir, name);
        store.Set("s", "k", DataValue::FromInt(1));
        // With false, a failed load leaves the entry in place. With true, the store is emptied
        // even though the load fails, so a caller cannot go on with old data.
        EXPECT_FALSE(store.LoadText(false));
        EXPECT_FALSE(store.LoadBinary(false));
        EXPECT_EQ(describeStore(store), "s/k=int 1");
        EXPECT_FALSE(store.LoadText(true));
        EXPECT_EQ(store.Sections().Count(), 0);
    }
}

TEST_F(DataStoreFiles, LoadTextFromReadsAnotherFileOfTheFolderAndKeepsTheName)
{
    writeFile(folder / "levdata.ini", "section counts\r\n\r\nint levels 12\r\n\r\n");
    DataStore store(dir, "ifm.ini");
    store.Set("s", "k", DataValue::FromInt(1));
    EXPECT_TRUE(store.LoadTextFrom("levdata.ini"));
    EXPECT_EQ(describeStore(store), "counts/levels=int 12");
    EXPECT_STREQ(store.GetFile(), "ifm.ini");
    EXPECT_STREQ(store.GetDir(), dir.c_str());
}

// The game's stores name the folder "." and so see one current folder: a file
// shipped in the program folder is read, and a saved one goes to the user
// folder, whose copy is read from then on.
TEST(DataStoreFolders, TheGamesStoresReadTheProgramsDataAndSaveToTheUserFolder)
{
    TempDir program, data;
    testing_support::ScopedEnv home("MIRTHWICK_HOME", program.path().string());
    testing_support::ScopedEnv user("XDG_DATA_HOME", data.path().string());
    // The name on disk is all lower case while the store asks for "LevData.ini", so finding it
    // depends on a search that ignores case.
    writeFile(program / "levdata.ini", "section counts\r\n\r\nint levels 12\r\n\r\n");

    DataStore store(".", "LevData.ini");
    ASSERT_TRUE(store.LoadText(true));
    EXPECT_EQ(describeStore(store), "counts/levels=int 12");
    store.Set("counts", "levels", DataValue::FromInt(13));
    ASSERT_TRUE(store.SaveText());
    // The copy in the user folder takes the spelling of the store that saved it, and the program's
    // own file stays as it was.
    EXPECT_EQ(readFile(data / "mirthwick" / "LevData.ini"), "section counts\r\n\r\nint levels 13\r\n\r\n");
    EXPECT_EQ(readFile(program / "levdata.ini"), "section counts\r\n\r\nint levels 12\r\n\r\n");

    // A third spelling must still reach the saved copy: 13 comes from the user folder, where the
    // program folder would give 12.
    DataStore again(".", "levdata.INI");
    ASSERT_TRUE(again.LoadText(true));
    EXPECT_EQ(describeStore(again), "counts/levels=int 13");
}
