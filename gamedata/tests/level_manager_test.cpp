/*
 * Checks the rules derived from a level's file name, such as its world, kind, gravity and bonus
 * time, and the counts per level read from levdata.ini. The fixture points gameDataHooks at
 * variables of this file, so a test changes the difficulty or session by plain assignment. Tests
 * of the counts first aim the program and user folders at temporary ones and write the file, then
 * create the manager, query it and destroy it. Damaged files are judged by both the log and the
 * counts that survive.
 */
#include "gamedata/global_data.h"
#include "gamedata/level_manager.h"
#include "platform/file.h"
#include "platform/log.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/data_store_file.h"

#include <gtest/gtest.h>

namespace {

// The hooks hold the addresses of these variables, so they live at namespace scope and outlast
// each test.
i32 difficulty = 1;
bool session = false;
i32 player = 1, players = 1;
char level[32] = "";

class LevelRulesTest : public ::testing::Test {
protected:
    // As a member it is constructed before the constructor body overwrites gameDataHooks, so it
    // still sees the earlier hooks.
    testing_support::ScopedOverride<GameDataHooks> keep{gameDataHooks};

    LevelRulesTest()
    {
        // Tests leave these changed, for example with the difficulty at 7, so both are set back
        // before each one.
        difficulty = 1;
        session = false;
        // The lambda reads session when it is called, so a test can switch it after the hooks are
        // in place.
        gameDataHooks = {&player, &players, &difficulty, level, sizeof level, [] { return session; }};
    }
};

TEST_F(LevelRulesTest, NamesGiveTheirBaseWorldAndKind)
{
    struct Case {
        const char* name;
        const char* base;
        i32 world;
        bool bonus, detour;
        i32 gravity;
    };
    // The base name drops the folder, the first letter and the extension, then goes to lower case:
    // "levels\EBRIDGEA.LVL" gives "bridgea". The first letter goes whatever it is, so
    // "NoSuchLevel.lvl" gives "osuchlevel". A final z is not enough for a detour, as shipz shows.
    // Gravity hangs on the level and not on its world: spaceb and setsa share world 3, but only
    // spaceb has 0x800, a quarter of the usual 0x2000.
    const Case cases[] = {
        {"EBridgeA.lvl", "bridgea", 0, false, false, 0x2000},
        {"levels\\EBRIDGEA.LVL", "bridgea", 0, false, false, 0x2000},
        {"HDiningX.lvl", "diningx", 1, true, false, 0x2000},
        {"MIceZ.lvl", "icez", 2, false, true, 0x2000},
        {"EShipZ.lvl", "shipz", -1, false, false, 0x2000},
        {"ESpaceB.lvl", "spaceb", 3, false, false, 0x800},
        {"ESetsA", "setsa", 3, false, false, 0x2000},
        {"NoSuchLevel.lvl", "osuchlevel", -1, false, false, 0x2000},
        {"", "", -1, false, false, 0x2000},
        {"levels\\", "", -1, false, false, 0x2000},
        {"E", "", -1, false, false, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LevelManager::GetBaseName(c.name), c.base);
        EXPECT_EQ(LevelManager::GetWorld(c.name), c.world);
        EXPECT_EQ(LevelManager::IsBonusLevel(c.name), c.bonus);
        EXPECT_EQ(LevelManager::IsDetourLevel(c.name), c.detour);
        EXPECT_EQ(LevelManager::GetGravity(c.name), c.gravity);
    }
}

TEST_F(LevelRulesTest, BonusTimeFollowsTheDifficultyLetterAfterAnyFolder)
{
    EXPECT_EQ(LevelManager::GetBonusTime("HDiningX.lvl"), 45000);
    EXPECT_EQ(LevelManager::GetBonusTime("EIceX.lvl"), 90000);
    EXPECT_EQ(LevelManager::GetBonusTime("MIceX.lvl"), 60000);
    // The letter is looked for after the folder and in either case, so "e" counts here and not the
    // "l" of "levels".
    EXPECT_EQ(LevelManager::GetBonusTime("levels\\eIceX.lvl"), 90000);
    // An ordinary level has no bonus time, and while the session hook returns true a bonus level
    // has none either.
    EXPECT_EQ(LevelManager::GetBonusTime("EIceA.lvl"), 0);
    session = true;
    EXPECT_EQ(LevelManager::GetBonusTime("EIceX.lvl"), 0);
}

TEST_F(LevelRulesTest, WorldsGiveFirstLevelsNamesAndCharacters)
{
    EXPECT_EQ(LevelManager::GetFirstLevel(0), "mbridgea");
    EXPECT_EQ(LevelManager::GetFirstLevel(3), "msetsb");
    // World numbers outside 0 to 3 give "END" at both ends of the range.
    EXPECT_EQ(LevelManager::GetFirstLevel(4), "END");
    EXPECT_EQ(LevelManager::GetFirstLevel(-1), "END");
    difficulty = 3;
    EXPECT_EQ(LevelManager::GetFirstLevel(0), "nbridgea");
    // No letter belongs to difficulty 7, so the name comes back without a prefix.
    difficulty = 7;
    EXPECT_EQ(LevelManager::GetFirstLevel(2), "icea");

    EXPECT_STREQ(GetWorldName(1), "First Class");
    EXPECT_STREQ(GetWorldName(-1), "");
    EXPECT_STREQ(GetWorldName(4), "");
    EXPECT_EQ(GetWorldCharacter(2), 1);
    EXPECT_EQ(GetWorldCharacter(-1), -1);
}

TEST_F(LevelRulesTest, CountsComeFromTheDifficultysSections)
{
    testing_support::TempDir program, data;
    testing_support::ScopedEnv home("MIRTHWICK_HOME", program.path().string());
    testing_support::ScopedEnv user("XDG_DATA_HOME", data.path().string());
    testing_support::writeFile(program / "levdata.ini",
                               forge::writeStoreText({
                                   {"mlevel0", {{"Posters", DataValue::FromInt(3)}, {"Oskars", DataValue::FromInt(2)}}},
                                   {"nlevel11", {{"FilmCans", DataValue::FromInt(9)}}},
                               }));
    // The file and both folders must be in place by now, because the manager reads levdata.ini as
    // it is created.
    CreateLevelManager();
    const LevelManager& rules = *GetLevelManager();
    EXPECT_EQ(rules.GetPosters(0), 3);
    EXPECT_EQ(rules.GetOskars(0), 2);
    // A missing key, a missing section and a negative level all count as 0.
    EXPECT_EQ(rules.GetFilmCans(0), 0);
    EXPECT_EQ(rules.GetPosters(12), 0);
    EXPECT_EQ(rules.GetPosters(-1), 0);
    // The difficulty is looked up on each call, not at creation, so the same manager now reads the
    // sections starting with "n". Level 0 then gives 0, as the file has no nlevel0.
    difficulty = 3;
    EXPECT_EQ(rules.GetFilmCans(11), 9);
    EXPECT_EQ(rules.GetPosters(0), 0);
    DestroyLevelManager();
    EXPECT_EQ(GetLevelManager(), nullptr);
}

// A file cut short ends inside a level's section: the log says so, and the
// counts that are there still count.
TEST_F(LevelRulesTest, AFileCutShortIsSaidInTheLog)
{
    testing_support::TempDir program, data, logs;
    testing_support::ScopedEnv home("MIRTHWICK_HOME", program.path().string());
    testing_support::ScopedEnv user("XDG_DATA_HOME", data.path().string());
    const std::string whole = forge::writeStoreText({
        {"mlevel0", {{"Posters", DataValue::FromInt(3)}, {"Oskars", DataValue::FromInt(2)}, {"FilmCans", DataValue::FromInt(7)}}},
        {"mlevel1", {{"Posters", DataValue::FromInt(4)}, {"Oskars", DataValue::FromInt(5)}, {"FilmCans", DataValue::FromInt(6)}}},
    });
    // The inner find skips to mlevel1, so the outer one meets the Oskars of that section and not
    // those of mlevel0. The text then ends right before that word, with Posters already written.
    const std::string cut = whole.substr(0, whole.find("Oskars", whole.find("mlevel1")));
    for (const bool isCut : {false, true}) {
        testing_support::writeFile(program / "levdata.ini", isCut ? cut : whole);
        const std::string log = (logs / "test.log").string();
        logSetFile(fileCreate(log.c_str()));
        // Nothing but the creation runs between the two logSetFile calls, so the messages read
        // below come from it.
        CreateLevelManager();
        logSetFile(nullptr);
        const std::string said = testing_support::readFile(log);
        // Section mlevel0 lies wholly before the cut, so its counts are the same in both rounds.
        EXPECT_EQ(GetLevelManager()->GetFilmCans(0), 7);
        if (!isCut) {
            EXPECT_EQ(said.find("levdata.ini"), std::string::npos) << said;
        } else {
            EXPECT_NE(said.find("levdata.ini is damaged or ends early: section mlevel1 has no Oskars"), std::string::npos)
                << said;
            EXPECT_EQ(GetLevelManager()->GetPosters(1), 4);
        }
        DestroyLevelManager();
    }
}

// An emptied file, or one cut between two sections or inside a word, gives
// its missing counts as 0 and says so in the log; a whole one says nothing.
TEST_F(LevelRulesTest, AnEmptiedOrCutFileIsSaidInTheLog)
{
    testing_support::TempDir program, data, logs;
    testing_support::ScopedEnv home("MIRTHWICK_HOME", program.path().string());
    testing_support::ScopedEnv user("XDG_DATA_HOME", data.path().string());
    forge::StoreContents sections;
    // Builds two levels for each of the four difficulty letters. FilmCans is the level number plus
    // 1, so level 0 has 1 and a real count cannot be mistaken for the 0 of a missing one.
    for (const char* letter : {"e", "m", "h", "n"})
        for (int level = 0; level < 2; ++level)
            sections.push_back({std::string(letter) + "level" + std::to_string(level),
                                {{"Posters", DataValue::FromInt(3)},
                                 {"Oskars", DataValue::FromInt(2)},
                                 {"FilmCans", DataValue::FromInt(level + 1)}}});
    const std::string whole = forge::writeStoreText(sections);
    // An empty said means that the log may not mention levdata.ini at all, while other messages
    // are allowed.
    const struct {
        const char* what;
        std::string text, said;
    } cases[] = {
        {"whole", whole, ""},
        {"emptied", "", "levdata.ini is empty; every level's counts are 0"},
        {"cut between sections", whole.substr(0, whole.find("section nlevel1")),
         "levdata.ini is damaged or ends early: it has no section nlevel1; its counts are 0"},
        {"cut inside a word", whole.substr(0, whole.find("section nlevel1")) + "section \"nlev",
         "levdata.ini is damaged (ends inside a quoted word); the counts it lacks are 0"},
    };
    // Section nlevel1 comes last, so both cuts leave all the sections before it whole. The last
    // case then adds a quoted word that is never closed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::writeFile(program / "levdata.ini", c.text);
        const std::string log = (logs / "test.log").string();
        logSetFile(fileCreate(log.c_str()));
        CreateLevelManager();
        logSetFile(nullptr);
        const std::string said = testing_support::readFile(log);
        if (c.said.empty())
            EXPECT_EQ(said.find("levdata.ini"), std::string::npos) << said;
        else
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // Difficulty 3 reads from nlevel0, the last section before the cuts. Its FilmCans of 1
        // must survive both of them, and only the emptied file gives 0.
        difficulty = 3;
        EXPECT_EQ(GetLevelManager()->GetFilmCans(0), c.text.empty() ? 0 : 1);
        // Set back before the next round, so that each manager is created under the same
        // difficulty.
        difficulty = 1;
        DestroyLevelManager();
    }
}

}  // namespace
