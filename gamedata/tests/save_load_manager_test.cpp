#include "gamedata/global_data.h"
#include "gamedata/save_load_manager.h"
#include "gamedata/tests/describe_store.h"
#include "host/dialog.h"
#include "host/paths.h"
#include "platform/tests/platform_testing.h"
#include "tests/support/file_trouble.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/data_store_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

i32 player = 1, players = 1, difficulty = 1;
char level[32] = "";

class SaveSlotTest : public ::testing::Test {
protected:
    testing_support::ScopedOverride<GameDataHooks> keep{gameDataHooks};
    testing_support::TempDir program, data;
    testing_support::ScopedEnv home{"MIRTHWICK_HOME", program.path().string()};
    testing_support::ScopedEnv user{"XDG_DATA_HOME", data.path().string()};
    std::vector<std::string> messages;

    SaveSlotTest()
    {
        player = 1;
        players = 2;
        std::strcpy(level, "MIceB.lvl");
        gameDataHooks = {&player, &players, &difficulty, level, sizeof level, [] { return false; }};
        host::setDialogSink([this](const host::DialogRequest& request) {
            messages.push_back(request.text);
            return request.closeResult;
        });
        CreateGlobalDataManagers();
        CreateSaveLoadManager();
        GetPlayerGlobalData(1)->Set("player", "lives", DataValue::FromInt(3));
        GetPlayerGlobalData(1)->Set("game", "levelName", DataValue::FromString("MIceB"));
        const u8 bytes[] = {1, 2, 3};
        GetPlayerGlobalData(2)->Set("player", "data", DataValue::FromBlob(DataBlob::View(bytes, 3)));
        GetPlayerGlobalData(2)->Set("game", "over", DataValue::FromBool(true));
    }

    ~SaveSlotTest() override
    {
        DestroySaveLoadManager();
        DestroyGlobalDataManagers();
        host::setDialogSink({});
    }

    std::string describePlayers() { return describeStore(*GetPlayerGlobalData(1)) + "|" + describeStore(*GetPlayerGlobalData(2)); }
    std::filesystem::path slotFile(i32 slot) const { return data / "mirthwick" / SlotFileName(slot); }

    // The index as the build before wrote it, without the slot's check, read
    // at a new start.
    void forgetCheck(i32 slot)
    {
        const std::filesystem::path indexFile = data / "mirthwick" / "savegame.log";
        std::string index = testing_support::readFile(indexFile);
        const size_t check = index.find("int Check" + std::to_string(slot) + " ");
        ASSERT_NE(check, std::string::npos) << index;
        index.erase(check, index.find('\n', check) + 1 - check);
        testing_support::writeFile(indexFile, index);
        DestroySaveLoadManager();
        CreateSaveLoadManager();
    }
};

TEST_F(SaveSlotTest, ASavedGameLoadsBackIntoEveryPlayersStore)
{
    SaveLoadManager& slots = *GetSaveLoadManager();
    EXPECT_EQ(slots.GetSlotName(4), "");
    EXPECT_EQ(slots.GetLastSavedSlot(), 0);
    player = 2;
    ASSERT_EQ(slots.SaveGame(4, "Second try"), 1);
    EXPECT_EQ(player, 2);
    std::string saved = describePlayers();

    GetPlayerGlobalData(1)->Clear();
    GetPlayerGlobalData(2)->Set("game", "over", DataValue::FromBool(false));
    player = players = 1;
    ASSERT_EQ(slots.LoadGame(4), 1);
    EXPECT_EQ(describePlayers(), saved);
    EXPECT_EQ(players, 2);
    EXPECT_EQ(player, 2);

    // The index is read back at the next start.
    DestroySaveLoadManager();
    CreateSaveLoadManager();
    EXPECT_EQ(GetSaveLoadManager()->GetSlotLevel(4), "MIceB.lvl");
    EXPECT_EQ(GetSaveLoadManager()->GetSlotName(4), "Second try");
    EXPECT_EQ(GetSaveLoadManager()->GetLastSavedSlot(), 4);
}

TEST_F(SaveSlotTest, AOnePlayerSaveHoldsOnlyItsEntries)
{
    players = 1;
    ASSERT_EQ(GetSaveLoadManager()->SaveGame(1, "One"), 1);
    DataStore slot(data.path().string() + "/mirthwick", "savegame.1");
    ASSERT_TRUE(slot.LoadBinary(true));
    ASSERT_EQ(slot.Sections().Count(), 1);
    EXPECT_EQ(slot.Sections().GetAt(0)->entries.Count(), 3);
    EXPECT_EQ(slot.Get("app", "Player1Data", DataValue()).Type(), DataType::Blob);
}

TEST_F(SaveSlotTest, ASaveThatCannotBeWrittenFailsAndKeepsTheOldFile)
{
    ASSERT_EQ(GetSaveLoadManager()->SaveGame(2, "Old"), 1);
    std::string old = testing_support::readFile(slotFile(2));
    {
        // A user folder that cannot be made: nothing can be written.
        testing_support::writeFile(program / "file", "x");
        testing_support::ScopedEnv blocked("XDG_DATA_HOME", (program / "file").string());
        EXPECT_EQ(GetSaveLoadManager()->SaveGame(2, "New"), 0);
    }
    EXPECT_EQ(testing_support::readFile(slotFile(2)), old);
    EXPECT_EQ(GetSaveLoadManager()->GetSlotName(2), "Old");
}

namespace {

int stepsToKill = 0;

void killAtStep(host::WriteStep)
{
    if (--stepsToKill == 0)
        std::raise(SIGKILL);
}

}  // namespace

TEST_F(SaveSlotTest, ASaveKilledAtAnyStepLeavesTheSlotAndItsIndexEntryInAgreement)
{
    players = 1;
    ASSERT_EQ(GetSaveLoadManager()->SaveGame(1, "Old"), 1);
    // Three files are written (the index naming the save, the slot, the
    // final index), five steps each; the slot's rename is step 9.
    for (int step = 1; step <= 16; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(GetSaveLoadManager()->SaveGame(1, "Old"), 1);
        stepsToKill = step;
        auto result = testing_support::runInChild([] {
            GetPlayerGlobalData(1)->Set("player", "lives", DataValue::FromInt(7));
            std::strcpy(level, "MIceC.lvl");
            host::setWriteStepHook(killAtStep);
            return GetSaveLoadManager()->SaveGame(1, "New") == 1 ? 0 : 1;
        });
        const bool killed = step <= 15;
        EXPECT_EQ(result.signal, killed ? SIGKILL : 0) << result.output;

        // The next start repairs the index; nothing of the save is left.
        DestroySaveLoadManager();
        EXPECT_EQ(host::removeStaleTemporaryFiles((data / "mirthwick").string()), killed && step % 5 != 4 && step % 5 != 0);
        CreateSaveLoadManager();
        SaveLoadManager& slots = *GetSaveLoadManager();
        const bool newGame = step >= 9;
        EXPECT_EQ(slots.GetSlotName(1), newGame ? "New" : "Old");
        EXPECT_EQ(slots.GetSlotLevel(1), newGame ? "MIceC.lvl" : "MIceB.lvl");
        EXPECT_EQ(slots.Index().FindSection("saving"), nullptr);
        ASSERT_EQ(slots.LoadGame(1), 1);
        EXPECT_EQ(GetPlayerGlobalData(1)->Get("player", "lives", DataValue()).AsInt(), newGame ? 7 : 3);
        GetPlayerGlobalData(1)->Set("player", "lives", DataValue::FromInt(3));
        std::strcpy(level, "MIceB.lvl");
        // The repair was written: a second start finds nothing to do.
        DestroySaveLoadManager();
        CreateSaveLoadManager();
        EXPECT_FALSE(GetSaveLoadManager()->RepairIndex());
        EXPECT_EQ(GetSaveLoadManager()->GetSlotName(1), newGame ? "New" : "Old");
    }
}

TEST_F(SaveSlotTest, DamagedSlotFilesAreRefusedAndTheGameStaysAsItWas)
{
    ASSERT_EQ(GetSaveLoadManager()->SaveGame(3, "Good"), 1);
    const std::string good = testing_support::readFile(slotFile(3));
    std::string player1;
    {
        MemFile file;
        GetPlayerGlobalData(1)->WriteBinary(file);
        player1.assign(file.Bytes().begin(), file.Bytes().end());
    }
    auto blob = [](const std::string& bytes) {
        return DataValue::FromBlob(DataBlob::View(bytes.data(), static_cast<i32>(bytes.size())));
    };
    const std::string damaged = player1.substr(0, player1.size() - 2);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"short", good.substr(0, good.size() / 2)},
        {"second player missing",
         forge::writeStoreBinary({{"app", {{"NumLocalPlayers", DataValue::FromInt(2)}, {"Player1Data", blob(player1)}}}})},
        {"an int where a store belongs",
         forge::writeStoreBinary({{"app", {{"Player1Data", DataValue::FromInt(5)}}}})},
        {"a damaged store", forge::writeStoreBinary({{"app", {{"Player1Data", blob(damaged)}}}})},
        {"an empty store", forge::writeStoreBinary({{"app", {{"Player1Data", blob("")}}}})},
    };
    const std::string before = describePlayers();
    // With the check of what was saved, and without, as a slot of the build
    // before has it.
    for (const bool checked : {true, false}) {
        if (!checked)
            forgetCheck(3);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (checked ? "" : ", no check"));
            testing_support::writeFile(slotFile(3), c.bytes);
            player = 2;
            players = 2;
            messages.clear();
            EXPECT_EQ(GetSaveLoadManager()->LoadGame(3), 0);
            EXPECT_EQ(describePlayers(), before);
            EXPECT_EQ(player, 2);
            EXPECT_EQ(messages.size(), 1u);
        }
    }
    EXPECT_EQ(GetSaveLoadManager()->LoadGame(9), 0);  // no such slot
    EXPECT_EQ(describePlayers(), before);
}

// One changed byte anywhere in a slot file refuses the slot, also after a
// restart: the index keeps the check of what was saved.
TEST_F(SaveSlotTest, ASlotWithAChangedByteIsRefused)
{
    players = 1;
    ASSERT_EQ(GetSaveLoadManager()->SaveGame(12, "Deck"), 1);
    const std::string saved = testing_support::readFile(slotFile(12));
    DestroySaveLoadManager();
    CreateSaveLoadManager();
    // A load that went through would show in the store.
    GetPlayerGlobalData(1)->Set("player", "lives", DataValue::FromInt(9));
    const std::string before = describePlayers();
    for (size_t at = 0; at < saved.size(); ++at) {
        std::string changed = saved;
        changed[at] = static_cast<char>(changed[at] ^ (1 << (at % 8)));
        testing_support::writeFile(slotFile(12), changed);
        messages.clear();
        EXPECT_EQ(GetSaveLoadManager()->LoadGame(12), 0) << "byte " << at;
        EXPECT_EQ(messages, std::vector<std::string>{"Saved game 12 cannot be loaded"}) << "byte " << at;
        ASSERT_EQ(describePlayers(), before) << "byte " << at;
    }
    testing_support::writeFile(slotFile(12), saved);
    ASSERT_EQ(GetSaveLoadManager()->LoadGame(12), 1);
    EXPECT_EQ(GetPlayerGlobalData(1)->Get("player", "lives", DataValue()).AsInt(), 3);
}

// A slot that the build before saved has no check in the index: it loads
// as it reads, and its next save gets one.
TEST_F(SaveSlotTest, ASlotSavedWithoutACheckStillLoads)
{
    players = 1;
    ASSERT_EQ(GetSaveLoadManager()->SaveGame(4, "Old"), 1);
    const std::filesystem::path indexFile = data / "mirthwick" / "savegame.log";
    {
        LogCapture log;
        forgetCheck(4);
        EXPECT_EQ(log.text().find("Warning"), std::string::npos) << log.text();
    }
    GetPlayerGlobalData(1)->Set("player", "lives", DataValue::FromInt(9));
    ASSERT_EQ(GetSaveLoadManager()->LoadGame(4), 1);
    EXPECT_EQ(GetPlayerGlobalData(1)->Get("player", "lives", DataValue()).AsInt(), 3);
    ASSERT_EQ(GetSaveLoadManager()->SaveGame(4, "New"), 1);
    EXPECT_NE(testing_support::readFile(indexFile).find("int Check4 "), std::string::npos);
}

// Saves in slots 12 and 3 (slot 3 last), in levels MIceB and MIceC; the
// index that they leave.
std::string saveTwoGames(const std::filesystem::path& data)
{
    players = 1;
    GetPlayerGlobalData(1)->Set("game", "levelName", DataValue::FromString("MIceB.lvl"));
    EXPECT_EQ(GetSaveLoadManager()->SaveGame(12, "Deck"), 1);
    std::strcpy(level, "MIceC.lvl");
    GetPlayerGlobalData(1)->Set("game", "levelName", DataValue::FromString("MIceC.lvl"));
    EXPECT_EQ(GetSaveLoadManager()->SaveGame(3, "Ice cave"), 1);
    return testing_support::readFile(data / "mirthwick" / "savegame.log");
}

// A damaged index is said, kept once as ".damaged", and made again: what
// read well stays, line by line, so that damage in one line costs no name
// in another, and the slots on the disk come back, named after their
// levels where their names are lost. No save is lost and none is written
// over.
TEST_F(SaveSlotTest, ADamagedIndexIsKeptAndMadeAgainFromTheSavedGames)
{
    const std::string index = saveTwoGames(data.path());
    const std::filesystem::path indexFile = data / "mirthwick" / "savegame.log";
    std::string noise(300, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>((i * 7919 + 13) % 251 + 1);
    std::string zeroed = index;
    zeroed[index.find("Game12")] = '\0';
    std::string levelLost = index;
    levelLost[index.find("Level3")] = '\0';
    // A lost quote runs the name on into the lines that follow.
    std::string unquoted = index;
    unquoted.erase(unquoted.find("Deck\"") + 4, 1);
    struct Case {
        const char* what;
        std::string bytes;
        const char* problem;
        const char* name12;  // slot 12's name after the start
        const char* name3;
    };
    const Case cases[] = {
        {"random bytes", noise, "", "MIceB", "MIceC"},
        {"cut inside a name", index.substr(0, index.find("Ice cave") + 3), "ends inside a quoted word", "Deck", "Ice"},
        {"a zero byte", zeroed, "holds a zero byte", "MIceB", "Ice cave"},
        {"a quote lost", unquoted, "holds an entry of no type", "Deck", "Ice cave"},
        {"a level's line lost", levelLost, "holds a zero byte", "Deck", "Ice cave"},
        {"bytes added", index + "\x01\x02 \xfe\xff junk", "holds an entry of no type", "Deck", "Ice cave"},
        {"a section of no index", index + "section other\r\n\r\nint x 1\r\n", "holds entries that no index holds",
         "Deck", "Ice cave"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::writeFile(indexFile, c.bytes);
        std::filesystem::remove(indexFile.string() + ".damaged");
        DestroySaveLoadManager();
        LogCapture log;
        CreateSaveLoadManager();
        const std::string logged = log.text();
        EXPECT_NE(logged.find(std::string("Warning: savegame.log is damaged (") + c.problem), std::string::npos) << logged;
        EXPECT_EQ(testing_support::readFile(indexFile.string() + ".damaged"), c.bytes);
        SaveLoadManager& slots = *GetSaveLoadManager();
        EXPECT_EQ(slots.GetSlotLevel(12), "MIceB.lvl");
        EXPECT_EQ(slots.GetSlotLevel(3), "MIceC.lvl");
        EXPECT_EQ(slots.GetSlotName(12), c.name12);
        EXPECT_EQ(slots.GetSlotName(3), c.name3);

        // The index made again was written, and reads well at the next start.
        DestroySaveLoadManager();
        LogCapture again;
        CreateSaveLoadManager();
        EXPECT_EQ(again.text().find("Warning"), std::string::npos);
        EXPECT_EQ(GetSaveLoadManager()->GetSlotName(12), c.name12);
        EXPECT_EQ(testing_support::readFile(indexFile.string() + ".damaged"), c.bytes) << "kept once";
    }
}

// What a damaged index keeps of a slot (level, name and check) goes with
// the slot's file: an entry whose game is gone from the disk is dropped.
TEST_F(SaveSlotTest, ADamagedIndexKeepsNoEntryWhoseSlotFileIsGone)
{
    const std::string index = saveTwoGames(data.path());
    const std::filesystem::path indexFile = data / "mirthwick" / "savegame.log";
    std::filesystem::remove(slotFile(3));
    testing_support::writeFile(indexFile, index + "\x01\x02 \xfe\xff junk");
    DestroySaveLoadManager();
    CreateSaveLoadManager();
    SaveLoadManager& slots = *GetSaveLoadManager();
    EXPECT_EQ(slots.GetSlotLevel(12), "MIceB.lvl");
    EXPECT_EQ(slots.GetSlotName(12), "Deck");
    EXPECT_EQ(slots.GetSlotLevel(3), "");
    EXPECT_EQ(slots.GetSlotName(3), "");
    const std::string kept = testing_support::readFile(indexFile);
    EXPECT_EQ(kept.find("Level3"), std::string::npos) << kept;
    EXPECT_EQ(kept.find("Check3"), std::string::npos) << kept;
    EXPECT_NE(kept.find("Check12"), std::string::npos) << kept;
}

// An index that lost entries without a trace (cut at an entry's end, empty,
// or gone) gets its slots back from the disk; a slot file that cannot be
// read as a game is left alone, and no save is written over it.
TEST_F(SaveSlotTest, SlotsThatTheIndexDoesNotKnowAreListedAgainAndNeverWrittenOver)
{
    const std::string index = saveTwoGames(data.path());
    const std::filesystem::path indexFile = data / "mirthwick" / "savegame.log";
    for (const std::string& bytes : {index.substr(0, index.find("string Level3")), std::string(), std::string("-")}) {
        SCOPED_TRACE(bytes);
        if (bytes == "-")
            std::filesystem::remove(indexFile);
        else
            testing_support::writeFile(indexFile, bytes);
        DestroySaveLoadManager();
        LogCapture log;
        CreateSaveLoadManager();
        // An emptied index is said as other damage is.
        EXPECT_EQ(log.text().find("Warning: savegame.log is empty") != std::string::npos, bytes.empty()) << log.text();
        EXPECT_EQ(GetSaveLoadManager()->GetSlotLevel(3), "MIceC.lvl");
        EXPECT_EQ(GetSaveLoadManager()->GetSlotName(3), "MIceC");
        EXPECT_EQ(GetSaveLoadManager()->GetSlotLevel(12), "MIceB.lvl");
        EXPECT_FALSE(std::filesystem::exists(indexFile.string() + ".damaged"));
    }

    testing_support::writeFile(slotFile(7), "not a saved game");
    DestroySaveLoadManager();
    LogCapture log;
    CreateSaveLoadManager();
    EXPECT_EQ(GetSaveLoadManager()->SaveGame(7, "Over it"), 0);
    EXPECT_NE(GetSaveLoadManager()->SaveFailure().find("savegame.7 is there but is no saved game the index knows"),
              std::string::npos)
        << GetSaveLoadManager()->SaveFailure();
    const std::string logged = log.text();
    EXPECT_NE(logged.find("Warning: savegame.7 holds no saved game that can be read; it is left as it is"),
              std::string::npos)
        << logged;
    EXPECT_EQ(testing_support::readFile(slotFile(7)), "not a saved game");
    EXPECT_EQ(GetSaveLoadManager()->GetSlotName(7), "");
    EXPECT_EQ(GetSaveLoadManager()->SaveGame(8, "Elsewhere"), 1);
}

// A slot whose entry is made again from its file, or whose check a damaged
// index lost, gets the check of its bytes: a later change of the file is
// refused as for any saved game.
TEST_F(SaveSlotTest, AnEntryMadeAgainGetsItsCheck)
{
    const std::string index = saveTwoGames(data.path());
    const std::filesystem::path indexFile = data / "mirthwick" / "savegame.log";
    std::string checkDamaged = index;
    checkDamaged[index.find("Check3") + 2] = '\x01';
    const std::string saved = testing_support::readFile(slotFile(3));
    for (const std::string& bytes : {std::string(), checkDamaged}) {
        SCOPED_TRACE(bytes);
        testing_support::writeFile(indexFile, bytes);
        DestroySaveLoadManager();
        CreateSaveLoadManager();
        EXPECT_NE(testing_support::readFile(indexFile).find("int Check3 "), std::string::npos)
            << testing_support::readFile(indexFile);
        for (size_t at = 0; at < saved.size(); ++at) {
            std::string changed = saved;
            changed[at] = static_cast<char>(changed[at] ^ (1 << (at % 8)));
            testing_support::writeFile(slotFile(3), changed);
            EXPECT_EQ(GetSaveLoadManager()->LoadGame(3), 0) << "byte " << at;
        }
        testing_support::writeFile(slotFile(3), saved);
        EXPECT_EQ(GetSaveLoadManager()->LoadGame(3), 1);
        std::filesystem::remove(indexFile.string() + ".damaged");
    }
}

// An index that cannot be read is left alone: its games are listed from
// the disk, and no save is made in that run.
TEST_F(SaveSlotTest, AnIndexThatCannotBeReadIsLeftAlone)
{
    // A file without read permission stops root too.
    testing_support::PermissionsForRoot asAnyUser;
    saveTwoGames(data.path());
    const std::filesystem::path indexFile = data / "mirthwick" / "savegame.log";
    for (const testing_support::UnreadableKind& kind : testing_support::unreadableKinds()) {
        SCOPED_TRACE(kind.what);
        std::filesystem::remove_all(indexFile);
        kind.make(indexFile);
        const std::string before = testing_support::describeEntry(indexFile);
        DestroySaveLoadManager();
        CreateSaveLoadManager();
        EXPECT_EQ(GetSaveLoadManager()->GetSlotLevel(3), "MIceC.lvl");
        ASSERT_EQ(GetSaveLoadManager()->LoadGame(3), 1);
        EXPECT_EQ(GetSaveLoadManager()->SaveGame(4, "New"), 0);
        EXPECT_FALSE(GetSaveLoadManager()->SaveFailure().empty());
        EXPECT_FALSE(std::filesystem::exists(slotFile(4)));
        EXPECT_EQ(testing_support::describeEntry(indexFile), before);
    }
}

TEST_F(SaveSlotTest, PlayerCountsOutOfRangeAreKeptToTwo)
{
    MemFile file;
    GetPlayerGlobalData(1)->WriteBinary(file);
    std::string store(file.Bytes().begin(), file.Bytes().end());
    std::filesystem::create_directories(data / "mirthwick");
    DataValue blob = DataValue::FromBlob(DataBlob::View(store.data(), static_cast<i32>(store.size())));
    testing_support::writeFile(slotFile(5), forge::writeStoreBinary({{"app",
                                                                      {{"NumLocalPlayers", DataValue::FromInt(5)},
                                                                       {"CurrentPlayer", DataValue::FromInt(7)},
                                                                       {"Player1Data", blob},
                                                                       {"Player2Data", blob}}}}));
    ASSERT_EQ(GetSaveLoadManager()->LoadGame(5), 1);
    EXPECT_EQ(players, 2);
    EXPECT_EQ(player, 2);
    EXPECT_EQ(describeStore(*GetPlayerGlobalData(2)), describeStore(*GetPlayerGlobalData(1)));
}

TEST(GlobalData, TheCurrentPlayerPicksTheStore)
{
    i32 current = 0, count = 1, diff = 1;
    char name[4] = "";
    testing_support::ScopedOverride keep(gameDataHooks);
    gameDataHooks = {&current, &count, &diff, name, sizeof name, [] { return false; }};
    CreateGlobalDataManagers();
    EXPECT_EQ(GetGlobalData(), GetPlayerGlobalData(1));
    current = 2;
    EXPECT_EQ(GetGlobalData(), GetPlayerGlobalData(2));
    EXPECT_NE(GetPlayerGlobalData(1), GetPlayerGlobalData(2));
    EXPECT_EQ(GetPlayerGlobalData(3), nullptr);
    DestroyGlobalDataManagers();
}

TEST(EventRecords, ShortOrDamagedRecordsAreRefusedWhole)
{
    std::vector<u8> record = {1, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x15, 0, 0, 0, 0, 0, 0, 0};
    EventRecords records;
    EXPECT_TRUE(records.Parse(record.data(), record.size(), 1));
    EXPECT_FALSE(records.Parse(record.data(), record.size() - 1, 1));
    EXPECT_FALSE(records.Parse(record.data(), record.size(), 2));
    EXPECT_FALSE(records.Parse(record.data(), record.size(), -1));
    std::vector<u8> longName = record;
    longName[8] = 0xff;  // a file name longer than the records
    EXPECT_FALSE(records.Parse(longName.data(), longName.size(), 1));
    std::vector<u8> badProperties = record;
    badProperties[20] = 3;  // a property block smaller than its head
    EXPECT_FALSE(records.Parse(badProperties.data(), badProperties.size(), 1));
}

}  // namespace
