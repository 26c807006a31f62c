/*
 * Runs a CCdPlayer one worker pass at a time and compares the commands that reach a recording
 * drive. The scripted clock parks the worker after a pass, so a test makes a request, calls step
 * to let one more pass run, then calls take, which returns the commands recorded since the last
 * take and empties the list. Requests carry an index one below the drive's track number: index 28
 * plays track 29. The drive makes a track's length from its number, so track 12 ends at 2:24:12 in
 * a play command. The last two tests need no running worker.
 */
#include "gamedata/cd_player.h"

#include "gamedata/tests/cd_test_support.h"
#include "platform/sound.h"
#include "platform/tests/platform_testing.h"

#include <gtest/gtest.h>

#include <algorithm>

using cd_tests::ScriptedClock;
using cd_tests::ScriptedDrive;
using Commands = std::vector<std::string>;

namespace {

// Searching backwards from position 0 can match only at the start of a line, so this tests for a
// prefix; the text after it, such as a measured time, may vary.
bool logHas(const std::vector<std::string>& lines, const std::string& prefix)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// A player over a scripted drive whose worker runs under a scripted clock;
// it is started (the first pass done) and stopped by the fixture.
class CdPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sndMusicOn = 1;
        sndMusicVolume = 128;
        // Must come before Init, so that the worker's first wait is already the scripted one.
        clock.install(player);
    }
    void TearDown() override
    {
        // The stop is asked for before the clock is released: a released clock no longer holds the
        // worker, which would run pass after pass until told to stop. The worker must also be gone
        // before the members are destroyed, because the clock, declared last, goes first and the
        // wait uses it.
        player.Shutdown();
        clock.release();
        player.WaitForWorker();
        player.Close();
    }
    void start()
    {
        player.Init(nullptr);
        ASSERT_TRUE(player.HasWorker());
        clock.waitForPasses(1);
        // Drops the commands of opening the drive, so that a test sees only what it causes itself.
        drive.take();
    }

    // Declared before the player, which keeps using its address and so must be destroyed first.
    ScriptedDrive drive;
    CCdPlayer player{&drive};
    ScriptedClock clock;
};

}  // namespace

TEST_F(CdPlayerTest, OpensReadsTheTableAndIdlesOncePerSecond)
{
    // Calls Init directly, since start() would throw away the opening commands checked here.
    player.Init(nullptr);
    clock.waitForPasses(1);
    EXPECT_EQ(drive.take(), (Commands{"open", "seek 1"}));
    EXPECT_EQ(player.TrackCount(), 29);
    i32 m, s, f;
    ASSERT_TRUE(player.GetTrackLength(29, &m, &s, &f));
    EXPECT_EQ((std::vector<i32>{m, s, f}), (std::vector<i32>{9, 58, 29}));
    EXPECT_FALSE(player.GetTrackLength(30, &m, &s, &f));
    clock.step();
    clock.step();
    EXPECT_EQ(drive.take(), Commands{});  // nothing asked, nothing sent
    // There is one entry for each pass so far, and all must be 1000 milliseconds, whatever their
    // number.
    auto waits = clock.waits();
    EXPECT_EQ(waits, (std::vector<u32>(waits.size(), 1000)));
}

// A drive of ripped files opens a file to learn its length: the player asks
// for a length when it first needs it, and once.
TEST_F(CdPlayerTest, AsksTheDriveForALengthWhenFirstNeeded)
{
    start();
    EXPECT_EQ(drive.takeLengthsAsked(), std::vector<int>{});
    i32 m, s, f;
    ASSERT_TRUE(player.GetTrackLength(12, &m, &s, &f));
    EXPECT_EQ((std::vector<i32>{m, s, f}), (std::vector<i32>{2, 24, 12}));
    ASSERT_TRUE(player.RequestTrack(11, false));
    clock.step();
    // The volume is sent by RequestTrack itself, the rest by the worker's pass. The end time
    // 2:24:12 comes from the length already asked for, which is why the drive is asked only once.
    EXPECT_EQ(drive.take(), (Commands{"volume 4294967295", "seek 11", "type 12", "play 12 to 2:24:12"}));
    ASSERT_TRUE(player.GetTrackLength(12, &m, &s, &f));
    EXPECT_EQ(drive.takeLengthsAsked(), std::vector<int>{12});
}

TEST_F(CdPlayerTest, ARequestPlaysTheNextTrackOnTheWorkersNextPass)
{
    LogCapture log;
    start();
    // Refused requests send nothing, not even a volume: the take below finds just the one from
    // index 28.
    EXPECT_FALSE(player.RequestTrack(0, true));
    EXPECT_FALSE(player.RequestTrack(30, true));
    ASSERT_TRUE(player.RequestTrack(28, true));
    EXPECT_EQ(drive.take(), Commands{"volume 4294967295"});  // 128 of 128 on both channels
    clock.step();
    EXPECT_EQ(drive.take(), (Commands{"seek 28", "type 29", "play 29 to 9:58:29"}));
    EXPECT_EQ(player.PlayState(), 3);
    EXPECT_TRUE(logHas(log.lines(), "Time to play current track: "));

    // A newer request replaces one not yet taken.
    player.RequestTrack(3, true);
    // Both requests send a volume at once, which the take drops. The pass then starts with a stop,
    // as track 29 is still playing, and goes on to index 4 with no sign of index 3.
    player.RequestTrack(4, false);
    drive.take();
    clock.step();
    EXPECT_EQ(drive.take(), (Commands{"stop", "seek 4", "type 5", "play 5 to 5:10:5"}));
}

TEST_F(CdPlayerTest, LoopingReplaysATrackThatHasRunOut)
{
    LogCapture log;
    start();
    player.RequestTrack(5, true);
    clock.step();
    drive.take();

    drive.setPosition({6, {0, 30, 0}});  // halfway
    clock.step();
    EXPECT_EQ(drive.take(), Commands{});
    drive.setPosition({7, {0, 0, 0}});  // the head has moved on to the next track
    clock.step();
    // A replay sends only the play command, without the seek and type check of a new request.
    EXPECT_EQ(drive.take(), (Commands{"play 6 to 6:12:6"}));
    EXPECT_TRUE(logHas(log.lines(), "Time for resetting to current music track: "));

    // Index 28 also counts as run out at 1:12:41.
    player.RequestTrack(28, true);
    clock.step();
    drive.take();
    // The head is still inside track 29 and far from its end at 9:58:29, so only the special rule
    // for this index can cause the replay.
    drive.setPosition({29, {1, 12, 41}});
    clock.step();
    EXPECT_EQ(drive.take(), (Commands{"play 29 to 9:58:29"}));

    player.RequestTrack(5, false);
    clock.step();
    drive.take();
    drive.setPosition({6, {0, 0, 0}});
    clock.step();
    EXPECT_EQ(drive.take(), Commands{});  // no looping asked
}

TEST_F(CdPlayerTest, StopDropsARequestNotYetTaken)
{
    start();
    player.RequestTrack(7, true);
    EXPECT_TRUE(player.Stop());
    clock.step();
    // The volume comes from the request and the stop from Stop; no seek or play follows, though a
    // pass has run since.
    EXPECT_EQ(drive.take(), (Commands{"volume 4294967295", "stop"}));
    EXPECT_TRUE(player.Stop());  // already stopped: nothing sent
    EXPECT_EQ(drive.take(), Commands{});
}

TEST_F(CdPlayerTest, AChangedDiscIsReadAgainBeforePlaying)
{
    LogCapture log;
    start();
    // The worker is parked in its wait, so these fields, which the drive does not lock, can be
    // changed here until step lets it go on.
    drive.discReady = false;  // taken out; a disc of 12 tracks goes in when the drive is reopened
    drive.tracksOnReopen = 12;
    ASSERT_TRUE(player.RequestTrack(2, true));
    drive.take();
    clock.step();
    // The close has to come first, because the scripted drive refuses to open while it is open.
    // The table is then read again, which gives the 12 tracks, before index 2 is played.
    EXPECT_EQ(drive.take(), (Commands{"close", "open", "seek 1", "seek 2", "type 3", "play 3 to 3:6:3"}));
    EXPECT_EQ(player.TrackCount(), 12);
    EXPECT_TRUE(logHas(log.lines(), "Rechecking disc..."));
}

TEST_F(CdPlayerTest, MoreThan32TracksAreCut)
{
    LogCapture log;
    // Set before start, since the track count is taken during the first pass.
    drive.tracks = 40;
    start();
    EXPECT_EQ(player.TrackCount(), 32);
    EXPECT_TRUE(logHas(log.lines(), "Warning: number of music tracks exceeds its maximum(32)."));
}

TEST_F(CdPlayerTest, VolumesUseOneScale)
{
    start();
    sndMusicVolume = 64;
    player.ApplyMusicVolume();
    // Half of the scale, 64 of 128, gives half of 65535 rounded down, 32767, in both the upper and
    // the lower 16 bits, one for each channel.
    EXPECT_EQ(drive.take(), Commands{"volume " + std::to_string((32767u << 16) | 32767u)});
    player.RequestTrack(3, true);
    EXPECT_EQ(drive.take(), Commands{"volume " + std::to_string((32767u << 16) | 32767u)});
}

TEST_F(CdPlayerTest, VolumeZeroEndsTheWorkerAndRaisingItStartsAgain)
{
    start();
    sndMusicVolume = 0;
    player.ApplyMusicVolume();  // waits for the worker, which the stop releases
    EXPECT_FALSE(player.HasWorker());
    EXPECT_EQ(sndMusicOn, 0);
    EXPECT_EQ(drive.take(), (Commands{"close", "volume 305402420"}));  // the drive's first volume put back

    // The clock counts passes across workers, so the new worker's first pass is this count plus
    // one. It is read before the volume is raised, as the new worker may finish a pass at once.
    int passes = clock.passes();
    sndMusicVolume = 128;
    player.ApplyMusicVolume();
    EXPECT_EQ(sndMusicOn, 1);
    ASSERT_TRUE(player.HasWorker());
    clock.waitForPasses(passes + 1);
    Commands commands = drive.take();  // the new worker's first pass may have come before the request
    clock.step();
    for (const std::string& command : drive.take())
        commands.push_back(command);
    // The play command may be in either batch, so the two are joined and searched rather than
    // compared whole.
    EXPECT_NE(std::find(commands.begin(), commands.end(), "play 29 to 9:58:29"), commands.end());
}

TEST_F(CdPlayerTest, ShutdownEndsTheWorker)
{
    start();
    player.Shutdown();
    clock.release();
    player.WaitForWorker();
    EXPECT_FALSE(player.HasWorker());
    EXPECT_TRUE(player.Close());
    // A second Close reports false, as nothing is open any more. TearDown then repeats the whole
    // sequence on the closed player, which must bear it.
    EXPECT_FALSE(player.Close());
}

TEST(CdPlayer, WithoutADriveNoWorkerStartsAndRequestsAreRefused)
{
    LogCapture log;
    ScriptedDrive drive;
    drive.hasDrive = false;
    CCdPlayer player(&drive);
    player.Init(nullptr);
    EXPECT_FALSE(player.HasWorker());
    EXPECT_EQ(player.TrackCount(), 0);
    EXPECT_FALSE(player.RequestTrack(1, true));
    EXPECT_TRUE(logHas(log.lines(), "CCdPlayer::Failed to open audio CD"));
}

// A search by containment accepts part of an entry's name, so "shipa" is found without its
// extension, and the first entry that fits wins. A whole-name search finds "bstagec.lvl" but not
// "bstagec". An empty name finds nothing either way, though it is contained in any text.
TEST(CdLevelTable, FindsByContainmentAndAlternatesByWholeName)
{
    struct Case {
        const char* name;
        bool whole;
        int track;  // 0: no entry
        int alternate;
    } cases[] = {
        {"bridgea.lvl", false, 2, 0}, {"icez.lvl", false, 13, 0}, {"SpaceC.LVL", false, 25, 26},
        {"shipa", false, 10, 0},      {"bstagec.lvl", true, 19, 20}, {"bstagec", true, 0, 0},
        {"nowhere.lvl", false, 0, 0}, {"", false, 0, 0},         {"", true, 0, 0},
        {"a.lvl", false, 2, 0},  // contained in the first entry
    };
    for (const Case& c : cases) {
        const CdLevelTrack* entry = cdFindLevelTrack(c.name, c.whole);
        // No entry counts as 0, so a missing entry and one without an alternate look the same in
        // the second check; the track tells them apart.
        EXPECT_EQ(entry ? entry->track : 0, c.track) << c.name;
        EXPECT_EQ(entry ? entry->alternate : 0, c.alternate) << c.name;
    }
}
