// The game's CD music functions over ripped tracks in the program folder.
#include "gamedata/cd_player.h"
#include "gamedata/global_data.h"

#include "gamedata/tests/cd_test_support.h"
#include "host/ripped_cd.h"
#include "platform/audio_kit.h"
#include "platform/music_engine.h"
#include "platform/sound.h"
#include "platform/tests/child_run.h"
#include "platform/tests/platform_testing.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_override.h"
#include "tools/forge/writers/wav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

using testing_support::ScopedEnv;
using testing_support::TempDir;

namespace {

constexpr int kRate = 22050;

// The level name the CD player reads.
char currentLevel[32] = "";

void setLevel(const char* name)
{
    std::snprintf(currentLevel, sizeof currentLevel, "%s", name);
}

// A program folder whose "Music" folder holds tracks 2 to 29, each a steady
// level of 100 times its number.
class CdMusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(home / "Music");
        for (int track = 2; track <= 29; ++track) {
            char name[32];
            std::snprintf(name, sizeof name, "TRACK%02d.wav", track);
            testing_support::writeFile(home / "Music" / name,
                                       forge::wavFile(forge::levelSamples(static_cast<int16_t>(track * 100), 1.0, kRate), 2, kRate));
        }
        platformHooks.appInfo = &platform_tests::kTestAppInfo;
        sndMusicOn = 1;
        sndMusicVolume = 128;
        gameDataHooks.levelName = currentLevel;
        gameDataHooks.levelNameSize = sizeof currentLevel;
        clock.install(cdPlayer);
        cdPlayer.Init(nullptr);
        ASSERT_TRUE(cdPlayer.HasWorker());
        clock.waitForPasses(1);
    }
    void TearDown() override
    {
        cdPlayer.Shutdown();
        clock.release();
        cdPlayer.WaitForWorker();
        cdPlayer.Close();
    }

    // The track the drive plays after the worker's next pass, told by the
    // level of what it mixes (0 when nothing plays). The decoder's thread has
    // a generous deadline to fill the first block.
    int playingAfterNextPass()
    {
        clock.step();
        auto& cd = dynamic_cast<host::RippedCd&>(cdPlayer.Device());
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (cd.mode() == host::CdMode::Playing && std::chrono::steady_clock::now() < deadline) {
            int16_t block[2 * 64] = {};
            cd.mix(block, 64, kRate);
            if (block[0] != 0)
                return block[0] / 100;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }

    int levelMusic(const char* level)
    {
        setLevel(level);
        PlayLevelMusic();
        return playingAfterNextPass();
    }

    TempDir home;
    ScopedEnv programFolder{"MIRTHWICK_HOME", home.path().string()};
    ScopedEnv config{"XDG_CONFIG_HOME", (home / "config").string()};
    ScopedEnv data{"XDG_DATA_HOME", (home / "data").string()};
    cd_tests::ScriptedClock clock;
    testing_support::ScopedOverride<GameDataHooks, PlatformHooks, u8, i32> keep{gameDataHooks, platformHooks, sndMusicOn,
                                                                             sndMusicVolume};
};

}  // namespace

TEST_F(CdMusicTest, EachLevelAndScreenPlaysItsTrack)
{
    EXPECT_EQ(cdPlayer.TrackCount(), 29);
    EXPECT_EQ(levelMusic("EBridgeA.lvl"), 2);
    EXPECT_EQ(levelMusic("MIceZ.lvl"), 13);
    EXPECT_EQ(levelMusic("HSpaceC.lvl"), 25);
    EXPECT_EQ(levelMusic("Hshipa"), 10);  // no extension: the first entry containing it

    PlayCdTrack(28);  // the menus
    EXPECT_EQ(playingAfterNextPass(), 29);
    PlayCdTrack(27);  // the high scores
    EXPECT_EQ(playingAfterNextPass(), 28);

    setLevel("EBStageC.lvl");
    EXPECT_EQ(GetAlternateLevelTrack(), 19);
    PlayCdTrack(GetAlternateLevelTrack());
    EXPECT_EQ(playingAfterNextPass(), 20);
    setLevel("HSpaceC.lvl");
    EXPECT_EQ(GetAlternateLevelTrack(), 25);
    setLevel("EBridgeA.lvl");
    EXPECT_EQ(GetAlternateLevelTrack(), -1);
}

TEST_F(CdMusicTest, UnknownOrEmptyNamesAndMusicOffLeaveTheMusicAsItIs)
{
    EXPECT_EQ(levelMusic("EKitchA.lvl"), 4);
    for (const char* level : {"EFoo.lvl", "", "E"})
        EXPECT_EQ(levelMusic(level), 4) << level;
    setLevel("");
    EXPECT_EQ(GetAlternateLevelTrack(), -1);

    sndMusicOn = 0;
    PlayCdTrack(5);
    StopCdMusic();
    EXPECT_EQ(levelMusic("EBridgeA.lvl"), 4);
    sndMusicOn = 1;
    StopCdMusic();
    EXPECT_EQ(playingAfterNextPass(), 0);
}

// The sound output may mix on after a player has gone, as it does while the
// program exits; a player takes its tracks out of the mix as it goes, and
// leaves one that another has put in since.
TEST_F(CdMusicTest, APlayerThatIsGoneIsNoLongerMixedIn)
{
    auto source = [] {
        std::pair<SndExtraSource, void*> now;
        audWithEngine([&](AudEngine& e) { now = {e.extraSource, e.extraUser}; });
        return now;
    };
    const auto global = source();
    ASSERT_EQ(global.second, &cdPlayer.Device());
    for (bool replaced : {false, true}) {
        SCOPED_TRACE(replaced);
        {
            CCdPlayer player;
            player.Init(nullptr);
            ASSERT_EQ(source().second, &player.Device());
            if (replaced)
                sndSetExtraSource(global.first, global.second);
            player.Shutdown();
            player.WaitForWorker();
        }
        EXPECT_EQ(source().second, replaced ? global.second : nullptr);
        sndSetExtraSource(global.first, global.second);
    }
}

TEST(CdMusic, NoTrackFilesIsReportedAsNoDrive)
{
    TempDir home;
    std::filesystem::create_directories(home / "music");
    testing_support::writeFile(home / "music" / "notes.txt", "none");
    ScopedEnv programFolder("MIRTHWICK_HOME", home.path().string());
    ScopedEnv config("XDG_CONFIG_HOME", (home / "config").string());
    platformHooks.appInfo = &platform_tests::kTestAppInfo;
    LogCapture log;
    CCdPlayer player;
    player.Init(nullptr);
    EXPECT_FALSE(player.HasWorker());
    EXPECT_FALSE(player.RequestTrack(1, true));
    auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CCdPlayer::Failed to open audio CD"), lines.end());
    // And in plain words what that means here, with the folder it looked in.
    const auto plain = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("CCdPlayer: no ripped CD tracks", 0) == 0;
    });
    ASSERT_NE(plain, lines.end());
    EXPECT_NE(plain->find((home / "music").string()), std::string::npos) << *plain;
    EXPECT_NE(plain->find("no CD music plays"), std::string::npos) << *plain;
}
