#include "engine/base_object.h"
#include "engine/level_data.h"
#include "engine/name_table.h"
#include "gamedata/global_data.h"
#include "gamedata/level_manager.h"
#include "gamedata/save_load_manager.h"
#include "gameplay/command_line.h"
#include "gameplay/event_map.h"
#include "gameplay/event_spawner.h"
#include "gameplay/frontend_services.h"
#include "gameplay/game_loop.h"
#include "gameplay/hud.h"
#include "gameplay/level_session.h"
#include "gameplay/level_snapshot.h"
#include "gameplay/multiplayer_services.h"
#include "gameplay/object_table.h"
#include "gameplay/player.h"
#include "gameplay/player_state.h"
#include "gamedata/tests/describe_store.h"
#include "gameplay/tests/gameplay_testing.h"
#include "gameplay/tests/object_table_fixture.h"
#include "host/dialog.h"
#include "platform/log.h"
#include "platform/exit_code.h"
#include "platform/startup.h"
#include "tests/support/scoped_override.h"
#include "tools/forge/writers/library_writer.h"
#include "tools/forge/writers/rle_encoder.h"
#include "tools/forge/writers/sample_files.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What the front end was asked to show, in order.
std::vector<std::string> Screens;
// One step for each level the game loop runs, in order.
std::vector<std::function<void()>> LevelScript;
size_t NextStep = 0;
std::vector<std::string> Played;  // "player:level" of each level run

void runScriptedLevel()
{
    Played.push_back(std::to_string(CurrentPlayer) + ":" + CurrentLevelName);
    // The player's level counters follow the level's world.
    LocalPlayer.m_levelIndex = LevelManager::GetWorld(CurrentLevelName);
    if (NextStep < LevelScript.size())
        LevelScript[NextStep++]();
    else
        QuitReason = QUIT_PROGRAM;
}

// The level exit: the next level, then the level is complete.
void exitTo(const char* next)
{
    std::strcpy(CurrentLevelName, next);
    QuitReason = QUIT_LEVEL_COMPLETE;
}

// The last life of the player whose turn it is is lost.
void loseLastLife()
{
    GetGlobalData()->Set("game", "over", DataValue::FromBool(true));
    HotSeatChange = 1;
    QuitReason = QUIT_LEVEL_COMPLETE;
}

// The bonus entrance: the level is stored, and the whole store with it as
// the store to return to.
void storeOldLevel()
{
    GetSaveLoadManager()->StorePlayerGame();
    MemFile file;
    GetGlobalData()->WriteBinary(file);
    GetGlobalData()->Set("player", "oldLevel",
                         DataValue::FromBlob(DataBlob::View(file.Bytes().data(), static_cast<i32>(file.Bytes().size()))));
}

// The message of a stored game that cannot be rebuilt in the level.
std::string notRestored(const char* level)
{
    return std::string("The stored game in ") + level + " cannot be restored; the level starts from its beginning";
}

// How many of the messages said that a stored game could not be restored.
long notRestoredSaid(const std::vector<std::string>& messages)
{
    return std::count_if(messages.begin(), messages.end(),
                         [](const std::string& m) { return m.find("cannot be restored") != std::string::npos; });
}

// The lives of the player whose turn it is, at each of his deaths.
std::vector<std::string> Deaths;

// The player whose turn it is dies, and his death plays to its end.
void die()
{
    Deaths.push_back(std::to_string(CurrentPlayer) + ":" + std::to_string(LocalPlayer.m_lives));
    LocalPlayer.m_health = 0;
    for (i32 tick = 0; tick < 2000 && QuitReason == QUIT_PLAYING; ++tick)
        UpdatePlayerState(0);
}

class LevelSessionTest : public gameplay_testing::GameplayTest {
protected:
    std::vector<std::string> messages;
    testing_support::ScopedOverride<FrontEndServices, GameDataHooks, LoaderHooks, ObjectServices, void (*)()> keep{
        frontEndServices, gameDataHooks, loaderHooks, objectServices, RunLevelHook};

    void SetUp() override
    {
        startTestPool();
        host::setDialogSink([this](const host::DialogRequest& request) {
            messages.push_back(request.text);
            return request.closeResult;
        });
        forge::writeSampleFiles(program.path());
        const std::string level = testing_support::readFile(program / "Sample.lvl");
        for (const char* name : {"EBridgeA", "MBridgeA", "HBridgeA", "MBridgeB", "MDiningA", "MDiningX", "MDiningB"})
            putProgramFile(std::string(name) + ".lvl", level);
        putHudLibraries();
        gameDataHooks = LevelSessionDataHooks();
        // As at start-up: unloading a level then also lets go of its object table.
        loaderHooks = ObjectTableLoaderHooks();
        CreateGlobalDataManagers();
        CreateSaveLoadManager();
        CreateLevelManager();
        frontEndServices.ShowWaitScreen = [] {};
        frontEndServices.HideWaitScreen = [] {};
        frontEndServices.EnterMenuVideoMode = [] { return true; };
        frontEndServices.LeaveMenuVideoMode = [] {};
        frontEndServices.GuiDone = [] { return true; };
        frontEndServices.EnterScoreboard = [] { Screens.push_back("scoreboard"); };
        frontEndServices.ShowEnding = [] { Screens.push_back("ending"); };
        frontEndServices.ShowFinalScoreboard = [](i32) { Screens.push_back("final scoreboard"); };
        RunLevelHook = runScriptedLevel;
        Screens.clear();
        LevelScript.clear();
        Played.clear();
        Deaths.clear();
        NextStep = 0;
        LocalPlayer.m_bonusState = LocalPlayer.m_detourState = 0;
        HotSeatChange = 0;
        LoadSlot = 0;
        CurrentLevelName[0] = '\0';
        NumLocalPlayers = 1;
        CurrentPlayer = 1;
    }

    void TearDown() override
    {
        ReleaseHudImages();
        UnloadLevel();
        CommandLineLevel[0] = 0;
        CurrentLevelName[0] = '\0';
        std::destroy_at(&LocalPlayer);
        std::construct_at(&LocalPlayer);
        DestroyLevelManager();
        DestroySaveLoadManager();
        DestroyGlobalDataManagers();
        host::setDialogSink({});
        memShutdown();
        GameplayTest::TearDown();
    }

    // The heads-up display's libraries, which every level loads: without
    // them no level would start.
    void putHudLibraries()
    {
        const std::pair<const char*, std::vector<const char*>> libraries[] = {
            {"ingamelocal", {"ingame_internet_bkgr", "poster", "oskar", "filmcan"}},
            {"ingameinternet", {"ingame_internet_bkgr", "rcan", "gcan", "ycan", "bcan", "chkrflag", "tob", "lum", "pim"}},
            {"ingameshared", {"playrone", "playrtwo", "tob", "lum", "pim", "smfont", "smcomma", "smcolon"}},
            {"bossMeter", {"bossmeter"}},
            {"font18", {"font18"}},
            {"10ptgz", {"font18"}},
        };
        for (const auto& [name, animations] : libraries) {
            forge::Library library;
            library.images = {forge::solidSprite(4, 4, 7)};
            for (const char* animation : animations)
                library.animations.push_back({animation, 10, 1, {forge::LibraryFrame{}}});
            const forge::Bytes bytes = forge::writeLibrary(library);
            putProgramFile(std::string(name) + ".res", std::string(bytes.begin(), bytes.end()));
        }
    }

    void play(std::vector<std::function<void()>> script)
    {
        LevelScript = std::move(script);
        PlayGame();
    }
};

TEST_F(LevelSessionTest, ANewGameStartsOnTheDifficultysFirstLevel)
{
    const std::pair<i32, const char*> cases[] = {{0, "1:EBridgeA"}, {1, "1:MBridgeA"}, {2, "1:HBridgeA"}};
    for (auto [difficulty, first] : cases) {
        Difficulty = difficulty;
        CurrentLevelName[0] = '\0';
        Played.clear();
        NextStep = 0;
        play({[] { QuitReason = QUIT_TO_MENU; }});
        ASSERT_EQ(Played, std::vector<std::string>{first});
        EXPECT_EQ(GetGlobalData()->Get("game", "levelName", DataValue()).AsString(), first + 2);
        EXPECT_EQ(GetGlobalData()->Get("player", "checkpoint", DataValue()).Type(), DataType::Blob);
        EXPECT_EQ(QuitReason, QUIT_TO_MENU);
    }
}

TEST_F(LevelSessionTest, AGameRunsThroughAWorldChangeToTheEnding)
{
    play({[] { exitTo("MBridgeB"); },
          [] {
              EXPECT_TRUE(Screens.empty());  // the same world: no scoreboard
              exitTo("MDiningA");
          },
          [] {
              EXPECT_EQ(Screens, std::vector<std::string>{"scoreboard"});
              exitTo("END");
          }});
    EXPECT_EQ(Played, (std::vector<std::string>{"1:MBridgeA", "1:MBridgeB", "1:MDiningA"}));
    EXPECT_EQ(Screens, (std::vector<std::string>{"scoreboard", "scoreboard", "ending", "final scoreboard"}));
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
    EXPECT_STREQ(CurrentLevelName, "");
    EXPECT_TRUE(GetGlobalData()->Get("game", "over", DataValue()).AsBool());
}

TEST_F(LevelSessionTest, ALevelOfNoWorldEndsTheGameWithoutAScoreboard)
{
    putProgramFile("MCustom.lvl", testing_support::readFile(program / "Sample.lvl"));
    std::strcpy(CommandLineLevel, "MCustom");  // a new game starts on the named level
    play({[] { exitTo("end"); }});
    EXPECT_EQ(Screens, (std::vector<std::string>{"ending", "final scoreboard"}));
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
}

TEST_F(LevelSessionTest, ALevelOfNoWorldLeadsIntoAWorldWithoutAScoreboard)
{
    putProgramFile("MCustom.lvl", testing_support::readFile(program / "Sample.lvl"));
    std::strcpy(CommandLineLevel, "MCustom");
    play({[] { exitTo("MDiningA"); },
          [] {
              EXPECT_TRUE(Screens.empty());
              QuitReason = QUIT_TO_MENU;
          }});
    EXPECT_EQ(Played, (std::vector<std::string>{"1:MCustom", "1:MDiningA"}));
    EXPECT_TRUE(Screens.empty());
}

// A network session as the level session sees it: open, seated, and
// counting the levels the player finished.
struct MatchSession : MultiplayerSession {
    MatchSession()
    {
        m_inSession = 1;
        m_localSlot = 0;
    }
    void FinishLevel() override { ++finished; }
    static inline int finished = 0;
};

// What the host starts while each board shows: a level's name, or "" for
// the end of the match; none left, and the board is left without a start.
std::vector<std::string> HostStarts;

class MatchLevelSessionTest : public LevelSessionTest {
protected:
    testing_support::ScopedOverride<MultiplayerServices> keepServices{multiplayerServices};

    void SetUp() override
    {
        LevelSessionTest::SetUp();
        for (const char* name : {"NDomesA", "NKitchA", "NDiningA"})
            putProgramFile(std::string(name) + ".lvl", testing_support::readFile(program / "Sample.lvl"));
        GetMPlay()->Leave();
        multiplayerServices.MakeSession = [] { return static_cast<MultiplayerSession*>(new MatchSession); };
        MatchSession::finished = 0;
        HostStarts.clear();
        frontEndServices.EnterScoreboard = [] {
            Screens.push_back("scoreboard");
            if (HostStarts.empty())
                return;
            std::strcpy(CurrentLevelName, HostStarts.front().c_str());
            if (HostStarts.front().empty())
                QuitReason = QUIT_GAME_OVER;
            HostStarts.erase(HostStarts.begin());
        };
        std::strcpy(CurrentLevelName, "NDomesA");
    }

    void TearDown() override
    {
        GetMPlay()->Leave();
        LevelSessionTest::TearDown();
    }
};

// Each level of a match is followed by its board, whatever world either
// level is in, and the next level is the one the host starts, never the
// level file's successor.
TEST_F(MatchLevelSessionTest, EveryLevelOfAMatchEndsOnABoardAndTheHostNamesTheNext)
{
    HostStarts = {"NKitchA", ""};
    play({[] { exitTo("DiningA"); }, [] { exitTo("NDiningA"); }});
    EXPECT_EQ(Played, (std::vector<std::string>{"1:NDomesA", "1:NKitchA"}));
    EXPECT_EQ(Screens, (std::vector<std::string>{"scoreboard", "scoreboard", "final scoreboard"}));
    EXPECT_EQ(MatchSession::finished, 2);
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
}

TEST_F(MatchLevelSessionTest, ABoardLeftWithoutTheHostsStartLeavesTheMatch)
{
    play({[] { exitTo("NDiningA"); }});
    EXPECT_EQ(Played, std::vector<std::string>{"1:NDomesA"});
    EXPECT_EQ(Screens, std::vector<std::string>{"scoreboard"});
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
}

TEST_F(LevelSessionTest, ABonusLevelReturnsToTheLevelItWasEnteredFromWithTheScoreKept)
{
    std::strcpy(CommandLineLevel, "MDiningA");
    play({[] {
              LocalPlayer.m_levelScore[1] = 100;
              GameTicks = 777;
              storeOldLevel();
              exitTo("MDiningX");
          },
          [] {
              EXPECT_EQ(LocalPlayer.m_bonusState, 1);
              EXPECT_EQ(LocalPlayer.m_bonusTime, 3000);
              EXPECT_EQ(GameTicks, 0u);
              LocalPlayer.m_levelScore[1] += 50;
              LocalPlayer.m_lives = 5;
              LocalPlayer.m_bonusState = 2;
              exitTo("MDiningA");
          },
          [] {
              EXPECT_EQ(LocalPlayer.m_bonusState, 3);
              EXPECT_EQ(GameTicks, 777u);  // the stored level came back
              EXPECT_EQ(LocalPlayer.m_levelScore[1], 150);
              EXPECT_EQ(LocalPlayer.m_lives, 5);
              EXPECT_EQ(GetGlobalData()->Get("player", "oldLevel", DataValue()).AsBlob().size, 0);
              QuitReason = QUIT_TO_MENU;
          }});
    EXPECT_EQ(Played, (std::vector<std::string>{"1:MDiningA", "1:MDiningX", "1:MDiningA"}));
    EXPECT_TRUE(Screens.empty());
}

// A game saved in a bonus room and loaded again: leaving the room returns
// to where the player went in, and the level after that is played from its
// own start, not from the stored one.
TEST_F(LevelSessionTest, AGameLoadedInABonusRoomReturnsFromItAndGoesOn)
{
    std::strcpy(CommandLineLevel, "MDiningA");
    play({[] {
              GameTicks = 777;
              storeOldLevel();
              exitTo("MDiningX");
          },
          [] {
              GameTicks = 55;
              GetSaveLoadManager()->StorePlayerGame();
              ASSERT_EQ(GetSaveLoadManager()->SaveGame(3, "Pantry"), 1);
              QuitReason = QUIT_TO_MENU;
          }});
    Played.clear();
    NextStep = 0;
    LoadSlot = 3;
    play({[] {
              EXPECT_EQ(GameTicks, 55u);
              EXPECT_EQ(LocalPlayer.m_bonusState, 1);
              LocalPlayer.m_bonusState = 2;  // as the room's exit leaves it
              exitTo("MDiningA");
          },
          [] {
              EXPECT_EQ(GameTicks, 777u) << "the level was not the stored one";
              EXPECT_EQ(LocalPlayer.m_bonusState, 3);
              exitTo("MDiningB");
          },
          [] {
              EXPECT_EQ(GameTicks, 0u) << "the level after the return was rebuilt from the stored one";
              QuitReason = QUIT_TO_MENU;
          }});
    EXPECT_EQ(Played, (std::vector<std::string>{"1:MDiningX", "1:MDiningA", "1:MDiningB"}));
    EXPECT_EQ(notRestoredSaid(messages), 0);
}

// A return whose store is unreadable, or reads but does not rebuild the
// level, is said; the player's store stays as it was, and the level he came
// back to plays from its start.
TEST_F(LevelSessionTest, AReturnThatCannotBeRestoredIsSaidAndKeepsTheStore)
{
    const u8 junk[] = {9, 0, 0, 0, 1};
    static DataBlob oldLevel;
    {
        // A store that reads, but whose snapshot is not whole.
        DataStore store(".", "");
        store.Set("switch", "door", DataValue::FromInt(1));
        store.Set("game", "levelName", DataValue::FromString("MDiningA"));
        MemFile file;
        store.WriteBinary(file);
        const DataBlob view = DataBlob::View(file.Bytes().data(), static_cast<i32>(file.Bytes().size()));
        oldLevel = view;  // a copy owns its bytes
    }
    for (const DataBlob& stored : {DataBlob::View(junk, 5), oldLevel, DataBlob()}) {
        SCOPED_TRACE(stored.size);
        static DataBlob blob;
        blob = stored;
        Played.clear();
        NextStep = 0;
        messages.clear();
        std::strcpy(CommandLineLevel, "MDiningX");
        play({[] {
                  LocalPlayer.m_levelScore[1] = 40;
                  GetGlobalData()->Set("player", "oldLevel", DataValue::FromBlob(blob));
                  LocalPlayer.m_bonusState = 2;
                  exitTo("MDiningA");
              },
              [] {
                  EXPECT_EQ(LocalPlayer.m_bonusState, 3);
                  EXPECT_EQ(LocalPlayer.m_levelScore[1], 40);
                  i32 section, entry;
                  EXPECT_FALSE(GetGlobalData()->Locate("switch", "door", section, entry))
                      << "the store was replaced by the one that did not restore";
                  const DataBlob& kept = GetGlobalData()->Get("player", "oldLevel", DataValue()).AsBlob();
                  EXPECT_TRUE(kept == blob) << kept.size << " bytes kept of " << blob.size;
                  QuitReason = QUIT_TO_MENU;
              }});
        EXPECT_EQ(Played, (std::vector<std::string>{"1:MDiningX", "1:MDiningA"}));
        EXPECT_EQ(notRestoredSaid(messages), 1);
        EXPECT_NE(std::find(messages.begin(), messages.end(), notRestored("MDiningA")), messages.end());
    }
}

TEST_F(LevelSessionTest, TheTurnPassesWhenAPlayerLosesHisLastLife)
{
    NumLocalPlayers = 2;
    play({loseLastLife,
          [] {
              EXPECT_EQ(HotSeatChange, 0);
              loseLastLife();
          }});
    EXPECT_EQ(Played, (std::vector<std::string>{"1:MBridgeA", "2:MBridgeA"}));
    EXPECT_EQ(Screens, std::vector<std::string>{"final scoreboard"});
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
}

// Each death passes the turn; each player goes on at his own level with his
// own lives, and a player out of lives is not played again.
TEST_F(LevelSessionTest, TwoPlayersTakeTurnsAtEachDeathUntilBothAreOut)
{
    NumLocalPlayers = 2;
    play({die, [] { exitTo("MBridgeB"); }, die, die, die, die, die});
    EXPECT_EQ(Played, (std::vector<std::string>{"1:MBridgeA", "2:MBridgeA", "2:MBridgeB", "1:MBridgeA", "2:MBridgeB",
                                                "1:MBridgeA", "2:MBridgeB"}));
    EXPECT_EQ(Deaths, (std::vector<std::string>{"1:3", "2:3", "1:2", "2:2", "1:1", "2:1"}));
    EXPECT_EQ(Screens, std::vector<std::string>{"final scoreboard"});
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
    EXPECT_EQ(HotSeatChange, 0);
}

TEST_F(LevelSessionTest, ThePlayerWhoseGameGoesOnKeepsTheTurn)
{
    NumLocalPlayers = 2;
    play({[] {
              GetPlayerGlobalData(2)->Set("game", "over", DataValue::FromBool(true));
              HotSeatChange = 1;
              exitTo("MBridgeB");
          },
          [] { QuitReason = QUIT_TO_MENU; }});
    EXPECT_EQ(Played, (std::vector<std::string>{"1:MBridgeA", "1:MBridgeB"}));
}

// A two-player game saved and loaded again: when the turn passes, the
// waiting player goes on with his own game, in his own level, even where
// the turn passes without a death (a game over, the ending).
TEST_F(LevelSessionTest, AfterALoadTheTurnPassesToTheWaitingPlayersOwnGame)
{
    NumLocalPlayers = 2;
    play({die,
          [] { exitTo("MBridgeB"); },
          [] {
              GameTicks = 4321;
              GetSaveLoadManager()->StorePlayerGame();
              ASSERT_EQ(GetSaveLoadManager()->SaveGame(2, "Two"), 1);
              QuitReason = QUIT_TO_MENU;
          }});
    ASSERT_EQ(Played, (std::vector<std::string>{"1:MBridgeA", "2:MBridgeA", "2:MBridgeB"}));
    Played.clear();
    NextStep = 0;
    NumLocalPlayers = 1;  // as the main menu leaves it; the slot says two
    LoadSlot = 2;
    play({[] {
              EXPECT_EQ(GameTicks, 4321u);
              EXPECT_EQ(GetPlayerGlobalData(1)->Get("game", "levelName", DataValue()).AsString(), "MBridgeA");
              loseLastLife();
          },
          [] {
              EXPECT_EQ(LocalPlayer.m_lives, 2) << "the first player's own lives";
              QuitReason = QUIT_TO_MENU;
          }});
    EXPECT_EQ(Played, (std::vector<std::string>{"2:MBridgeB", "1:MBridgeA"}));
    EXPECT_EQ(notRestoredSaid(messages), 0);
}

// The turn passes to a player whose stored game does not rebuild his
// level: that is said, his store keeps what it holds, and he plays his
// level from its start.
TEST_F(LevelSessionTest, ATurnWhoseGameCannotBeRestoredIsSaid)
{
    NumLocalPlayers = 2;
    play({[] {
              GlobalDataManager& second = *GetPlayerGlobalData(2);
              second.Set("game", "levelName", DataValue::FromString("MBridgeB"));
              second.Set("game", "NumEvents", DataValue::FromString("damaged"));
              second.Set("switch", "door", DataValue::FromInt(1));
              HotSeatChange = 1;
              QuitReason = QUIT_LEVEL_COMPLETE;
          },
          [] {
              EXPECT_EQ(GetGlobalData()->Get("switch", "door", DataValue()).AsInt(), 1);
              QuitReason = QUIT_TO_MENU;
          }});
    EXPECT_EQ(Played, (std::vector<std::string>{"1:MBridgeA", "2:MBridgeB"}));
    EXPECT_EQ(notRestoredSaid(messages), 1);
    EXPECT_NE(std::find(messages.begin(), messages.end(), notRestored("MBridgeB")), messages.end());
    EXPECT_EQ(HotSeatChange, 0);
}

TEST_F(LevelSessionTest, NextLevelNamesThatWouldLeaveTheFolderAreRefused)
{
    for (const char* name : {"..\\MBridgeA", "sub\\..\\MBridgeA", "/tmp/MBridgeA", "C:\\MBridgeA"}) {
        SCOPED_TRACE(name);
        Played.clear();
        messages.clear();
        NextStep = 0;
        CurrentLevelName[0] = '\0';
        static std::string next;
        next = name;
        play({[] { exitTo(next.c_str()); }});
        EXPECT_EQ(Played.size(), 1u);
        EXPECT_EQ(QuitReason, QUIT_PROGRAM);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), "Level file " + next + ".lvl not found");
        EXPECT_EQ(winExitCode(), kExitError);
        winSetExitCode(0);
    }
}

// A level or tile set that does not load is not played, and the run ends
// as a failure with a message that names the file.
TEST_F(LevelSessionTest, ALevelOrTileSetThatDoesNotLoadIsNotPlayed)
{
    const std::string level = testing_support::readFile(program / "MBridgeA.lvl");
    const std::string tiles = testing_support::readFile(program / "Sample.til");
    const std::string objects = testing_support::readFile(program / "Sample.bres");
    struct Case {
        std::string file, bytes, message;
    };
    for (const Case& c :
         {Case{"MBridgeA.lvl", "LEVL broken", "Level file MBridgeA.lvl could not be loaded"},
          Case{"Sample.til", tiles.substr(0, tiles.size() / 2), "Tile set Sample could not be loaded from Sample.til"},
          Case{"Sample.bres", objects.substr(0, objects.size() / 2),
               "Level file MBridgeA.lvl could not be loaded: its base-object file Sample.bres is damaged"}}) {
        SCOPED_TRACE(c.file);
        putProgramFile("MBridgeA.lvl", level);
        putProgramFile("Sample.til", tiles);
        putProgramFile("Sample.bres", objects);
        putProgramFile(c.file, c.bytes);
        winSetExitCode(0);
        messages.clear();
        NextStep = 0;
        CurrentLevelName[0] = '\0';
        play({});
        EXPECT_TRUE(Played.empty());
        EXPECT_EQ(QuitReason, QUIT_PROGRAM);
        EXPECT_EQ(winExitCode(), kExitError);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back(), c.message);
    }
    winSetExitCode(0);
}

TEST_F(LevelSessionTest, ASavedGameIsPlayedFromItsSlot)
{
    play({[] {
        GameTicks = 4321;
        GetSaveLoadManager()->StorePlayerGame();
        ASSERT_EQ(GetSaveLoadManager()->SaveGame(2, "Mine"), 1);
        QuitReason = QUIT_TO_MENU;
    }});
    NextStep = 0;
    Played.clear();
    LoadSlot = 2;
    CurrentLevelName[0] = '\0';
    play({[] {
        EXPECT_EQ(GameTicks, 4321u);
        QuitReason = QUIT_TO_MENU;
    }});
    EXPECT_EQ(Played, std::vector<std::string>{"1:MBridgeA"});
    EXPECT_EQ(LoadSlot, 0);

    // A damaged slot goes back to the menu without playing.
    testing_support::writeFile(userFolder / "savegame.2", "damaged");
    Played.clear();
    NextStep = 0;
    LoadSlot = 2;
    messages.clear();
    play({});
    EXPECT_TRUE(Played.empty());
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Saved game 2 cannot be loaded");
}

// A slot that reads as a saved game but holds no whole snapshot would start
// its level from the beginning: it is refused as a damaged slot is.
TEST_F(LevelSessionTest, ASavedGameWithoutAWholeSnapshotIsRefused)
{
    play({[] {
        GetSaveLoadManager()->StorePlayerGame();
        GetGlobalData()->Set("game", "NumEvents", DataValue::FromString("damaged"));
        ASSERT_EQ(GetSaveLoadManager()->SaveGame(2, "Mine"), 1);
        QuitReason = QUIT_TO_MENU;
    }});
    NextStep = 0;
    Played.clear();
    LoadSlot = 2;
    CurrentLevelName[0] = '\0';
    messages.clear();
    play({});
    EXPECT_TRUE(Played.empty());
    EXPECT_EQ(QuitReason, QUIT_TO_MENU);
    EXPECT_EQ(LoadSlot, 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Saved game 2 cannot be loaded");
}

// The player's base object and animation were the last level's: a Lummo
// start must not read the name of a base object that went with it.
TEST_F(LevelSessionTest, TheNextLevelFindsNoPointerIntoTheLastOne)
{
    std::strcpy(CurrentLevelName, "MBridgeA");
    ASSERT_TRUE(LoadLevelFiles());
    LocalPlayer.m_baseObject = FindBaseObject("Sample\\Crate");
    ASSERT_NE(LocalPlayer.m_baseObject, nullptr);
    ASSERT_TRUE(LocalPlayer.SetAnimation(1));
    ASSERT_TRUE(LoadLevelFiles());
    EXPECT_EQ(LocalPlayer.m_baseObject, nullptr);
    EXPECT_EQ(LocalPlayer.m_animation, nullptr);
    EXPECT_EQ(LocalPlayer.m_frame, nullptr);
    SetPlayerCharacter(0, CHARACTER_LUMMO);
    EXPECT_EQ(LocalPlayer.m_character, CHARACTER_LUMMO);
}

TEST_F(LevelSessionTest, AMissingOrUnsafeMusicFileIsNotLoaded)
{
    putProgramFile("music/tune.am", "song");
    EXPECT_FALSE(LoadMusicFile("music\\missing.am"));
    EXPECT_FALSE(LoadMusicFile("..\\music\\tune.am"));
    EXPECT_FALSE(LoadMusicFile("music\\..\\music\\tune.am"));
    EXPECT_STREQ(CurrentMusicName(), "");
}

// The snapshot of a loaded level: objects come back at their spawn place,
// the anvil does not, and every event cell gets back its value.
class SnapshotTest : public LevelSessionTest {
protected:
    void TearDown() override
    {
        AINameTable = {};
        LevelSessionTest::TearDown();
    }
};

void flyAsAnvil(i32) {}

std::vector<u32> eventValues()
{
    std::vector<u32> values;
    for (u32 y = 0; y < EventMapHeight; ++y)
        for (u32 x = 0; x < EventMapWidth; ++x)
            values.push_back(EventMap[y][x].base ? EventMap[y][x].value : 0xdead);
    return values;
}

TEST_F(SnapshotTest, AStoredLevelComesBackAsItWas)
{
    AINameTable = {};
    for (i32 code = 1; code <= 40; ++code)
        AINameTable.Add(code == 1 ? "AIBox" : ("AI" + std::to_string(code)).c_str(), object_testing::recordTick);
    AINameTable.Add("AIAnvil", flyAsAnvil);
    objectServices.ConstructGameObject = object_testing::buildPlainObject;
    std::strcpy(CurrentLevelName, "MBridgeA");
    ASSERT_TRUE(LoadLevelFiles());
    InitLevelObjects();
    BaseObject* crate = FindBaseObject("Sample\\Crate");
    ASSERT_TRUE(crate);
    ASSERT_EQ(crate->aiCode, 1u);
    i32 first = CreateObjectFromBase(100 << 16, 64 << 16, crate, kCreatedFromEventMap);
    // A thrown anvil is made from another base object and given the anvil's AI.
    const i32 anvil = CreateObjectFromBase(10 << 16, 10 << 16, crate, 0);
    ASSERT_TRUE(anvil);
    ObjectAt(anvil)->m_aiFunction = flyAsAnvil;
    i32 second = CreateObjectFromBase(300 << 16, 32 << 16, crate, 0);
    ASSERT_TRUE(first && second);
    DeleteGameObject(first);
    EventMap[3][2].value |= kEventSpawned;
    const std::vector<u32> events = eventValues();
    GameTicks = 99;
    const std::string freed = "Object" + std::to_string(first);
    GetGlobalData()->Set(freed, "BaseObject", DataValue::FromString("Crate"));  // from an earlier snapshot
    ASSERT_EQ(StoreLevelSnapshot(), 1);
    EXPECT_EQ(GetGlobalData()->FindSection(freed), nullptr);

    for (u32 y = 0; y < EventMapHeight; ++y)
        for (u32 x = 0; x < EventMapWidth; ++x)
            EventMap[y][x].value = 0;
    CreateObjectFromBase(0, 0, crate, 0);
    GameTicks = 5;
    ASSERT_EQ(RestoreLevelSnapshot(), 1);
    EXPECT_EQ(eventValues(), events);
    EXPECT_EQ(GameTicks, 99u);
    std::vector<std::string> live;
    for (i32 slot = 1; slot < HighestObject; ++slot)
        if (GameObject* object = ObjectAt(slot); object->m_aiFunction)
            live.push_back(std::string(object->m_baseObject->name->name) + "@" + std::to_string(object->m_spawnX >> 16));
    EXPECT_EQ(live, std::vector<std::string>{"Crate@300"});

    // A damaged event record leaves the level as it is.
    const u8 junk[] = {1, 2, 3};
    GetGlobalData()->Set("game", "EventFile", DataValue::FromBlob(DataBlob::View(junk, 3)));
    EventMap[3][2].value = 1234;
    EXPECT_EQ(RestoreLevelSnapshot(), 0);
    EXPECT_EQ(EventMap[3][2].value, 1234u);
}

}  // namespace
