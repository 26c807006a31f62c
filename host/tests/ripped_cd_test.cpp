#include "host/ripped_cd.h"

#include "host/audio_decoder.h"
#include "host/tests/tone_files.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/wav.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using host::CdMode;
using host::CdPosition;
using host::CdTime;
using host::RippedCd;
using testing_support::TempDir;

namespace {

constexpr int kRate = 22050;

// How long a test waits for the decoder's thread at most: generous, since a
// sanitizer build on a busy machine may leave it waiting long for a core.
constexpr auto kDecoderDeadline = std::chrono::seconds(60);

// Mixes the playing track in blocks until it ends (or the deadline passes)
// and returns what was added, frame by frame.
std::vector<int16_t> mixToEnd(RippedCd& cd, int rate = kRate)
{
    std::vector<int16_t> all;
    auto deadline = std::chrono::steady_clock::now() + kDecoderDeadline;
    while (cd.mode() == CdMode::Playing && std::chrono::steady_clock::now() < deadline) {
        std::vector<int16_t> block(2 * 512, 0);
        cd.mix(block.data(), 512, rate);
        // The track fills a block only as far as the decoder has got; the
        // silent rest of the block did not play.
        size_t played = block.size();
        while (played >= 2 && block[played - 1] == 0 && block[played - 2] == 0)
            played -= 2;
        all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(played));
        if (played == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return all;
}

double rms(const std::vector<int16_t>& samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / double(to - from));
}

class RippedCdTest : public ::testing::Test {
protected:
    // The tests mix every track they play. The drive's clock stands still,
    // so that however long a busy machine keeps a test from its next mix,
    // the drive never takes the pause for an output gone silent (the test of
    // that gives its own clock).
    void SetUp() override { cd.setClock([] { return 0.0; }); }

    // The drive is made last and so closed first: its decoder may still log.
    TempDir dir;
    std::vector<std::string> log;
    RippedCd cd{[this] { return dir.path().string(); }, [this](const std::string& line) { log.push_back(line); }};
};

}  // namespace

TEST(RippedTrackNames, NumberedFilesOfAnyCaseAndSeparator)
{
    struct Case {
        const char* name;
        int track;
    } cases[] = {
        {"track02.ogg", 2}, {"Track2.FLAC", 2}, {"TRACK_02.wav", 2}, {"track-10.mp3", 10}, {"track 7.opus", 7},
        {"track099.ogg", 99}, {"track.ogg", 0}, {"track00.ogg", 0}, {"track2", 0}, {"track2.", 0},
        {"tracks2.ogg", 0}, {"mytrack2.ogg", 0}, {"track1234.ogg", 0}, {"track2b.ogg", 0}, {"track_.ogg", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(host::rippedTrackNumber(c.name), c.track) << c.name;
}

TEST_F(RippedCdTest, NoTrackFilesIsNoDrive)
{
    testing_support::writeFile(dir / "readme.txt", "no music here");
    EXPECT_FALSE(cd.open());
    EXPECT_FALSE(cd.isOpen());
    EXPECT_EQ(cd.mode(), CdMode::NotReady);
    EXPECT_EQ(cd.trackCount(), -1);
}

TEST_F(RippedCdTest, ReadsTracksOfEachFormatAndSkipsOnesThatDoNotDecode)
{
    ASSERT_TRUE(host_tests::writeTone((dir / "track02.wav").string(), kRate, 0.5, 8000, 441));
    ASSERT_TRUE(host_tests::writeTone((dir / "Track3.FLAC").string(), kRate, 0.4, 8000, 441));
    bool haveOgg = host_tests::writeTone((dir / "TRACK_04.ogg").string(), kRate, 0.6, 8000, 441);
    testing_support::writeFile(dir / "track05.ogg", std::string(300, '\x5a'));

    ASSERT_TRUE(cd.open());
    EXPECT_FALSE(cd.open());  // already open
    cd.mix(nullptr, 0, kRate);  // the audio output runs before any track plays
    EXPECT_EQ(cd.trackCount(), haveOgg ? 4 : 3);
    EXPECT_FALSE(cd.isAudioTrack(1));
    EXPECT_TRUE(cd.isAudioTrack(2));
    EXPECT_FALSE(cd.isAudioTrack(5));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("track05.ogg cannot be decoded"), std::string::npos) << log[0];

    CdTime length;
    ASSERT_TRUE(cd.trackLength(2, &length));
    EXPECT_EQ(length.minutes * 60 * 75 + length.seconds * 75 + length.frames, 37);  // 0.5 s
    ASSERT_TRUE(cd.trackLength(3, &length));
    EXPECT_EQ(length.seconds * 75 + length.frames, 30);
    EXPECT_FALSE(cd.trackLength(6, &length));
    EXPECT_FALSE(cd.play(1, {0, 2, 0}));  // a data track

    for (int track = 2; track <= cd.trackCount(); ++track) {
        ASSERT_TRUE(cd.trackLength(track, &length));
        ASSERT_TRUE(cd.play(track, length)) << track;
        EXPECT_EQ(cd.mode(), CdMode::Playing);
        std::vector<int16_t> played = mixToEnd(cd);
        double seconds = double(played.size() / 2) / kRate;
        EXPECT_NEAR(seconds, (length.seconds * 75 + length.frames) / 75.0, 0.03) << track;
        // A sine of peak 8000 has an RMS of about 5657, lossy or not.
        EXPECT_NEAR(rms(played, played.size() / 4, played.size() * 3 / 4), 5657, 400) << track;
        EXPECT_EQ(cd.mode(), CdMode::Stopped);
        CdPosition position;
        ASSERT_TRUE(cd.position(&position));
        EXPECT_EQ(position.track, track + 1);  // the head waits at the next track
        EXPECT_EQ(position.time.seconds + position.time.frames, 0);
    }
}

// Only the last track's file is opened with the drive, to know where the
// disc ends, and only when its header cannot tell (these cannot); any other
// is opened when first asked about, and of two files for one track the first
// by name that decodes plays.
TEST_F(RippedCdTest, OpensATrackFileOnlyWhenFirstAskedAbout)
{
    testing_support::writeFile(dir / "track02.ogg", std::string(300, '\x5a'));
    ASSERT_TRUE(host_tests::writeTone((dir / "track03.wav").string(), kRate, 0.4, 8000, 441));
    ASSERT_TRUE(host_tests::writeTone((dir / "track04.wav").string(), kRate, 0.5, 8000, 441));
    testing_support::writeFile(dir / "track04.flac", std::string(300, '\x5a'));
    testing_support::writeFile(dir / "track05.wav", "RIFF, and no more");

    ASSERT_TRUE(cd.open());
    EXPECT_EQ(cd.trackCount(), 4);
    ASSERT_EQ(log.size(), 2u);  // the last file, then the first of track 4
    EXPECT_NE(log[0].find("track05.wav cannot be decoded"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("track04.flac cannot be decoded"), std::string::npos) << log[1];
    CdTime length;
    ASSERT_TRUE(cd.trackLength(4, &length));
    EXPECT_EQ(length.seconds * 75 + length.frames, 37);

    EXPECT_FALSE(cd.isAudioTrack(2));
    ASSERT_EQ(log.size(), 3u);
    EXPECT_NE(log[2].find("track02.ogg cannot be decoded"), std::string::npos) << log[2];
    ASSERT_TRUE(cd.trackLength(2, &length));
    EXPECT_EQ(length.seconds * 75 + length.frames, 0);
    EXPECT_FALSE(cd.play(2, {0, 1, 0}));
    EXPECT_EQ(log.size(), 3u);  // learnt once

    ASSERT_TRUE(cd.play(3, {0, 0, 30}));  // first asked by the play
    EXPECT_EQ(log.size(), 3u);
    ASSERT_TRUE(cd.trackLength(3, &length));
    EXPECT_EQ(length.seconds * 75 + length.frames, 30);
}

// A last file whose header tells that it is audio ends the disc unopened:
// it is opened, as any other, when first asked about.
TEST_F(RippedCdTest, EndsTheDiscAtALastFileWhoseHeaderTellsWithoutOpeningIt)
{
    ASSERT_TRUE(host_tests::writeTone((dir / "track02.wav").string(), kRate, 0.4, 8000, 441));
    ASSERT_TRUE(host_tests::writeTone((dir / "track03.wav").string(), kRate, 0.5, 8000, 441));
    ASSERT_TRUE(cd.open());
    EXPECT_EQ(cd.trackCount(), 3);
    EXPECT_TRUE(log.empty());
    // Had the drive opened the file with the disc, what it learnt then would
    // stand; it learns now what the file has become.
    testing_support::writeFile(dir / "track03.wav", "RIFF, and no more");
    EXPECT_FALSE(cd.isAudioTrack(3));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("track03.wav cannot be decoded"), std::string::npos) << log[0];
    EXPECT_EQ(cd.trackCount(), 3);  // the disc still ends where it was found to
    EXPECT_TRUE(cd.isAudioTrack(2));
}

TEST_F(RippedCdTest, PlaysARangeAtTheVolumeAndResamples)
{
    ASSERT_TRUE(host_tests::writeTone((dir / "track01.wav").string(), 44100, 1.0, 10000, 300));
    ASSERT_TRUE(cd.open());
    cd.mix(nullptr, 0, kRate);
    cd.setVolume(0x8000FFFF);  // left full, right about half
    ASSERT_TRUE(cd.play(1, {0, 0, 15}));  // the first fifth of a second
    std::vector<int16_t> played = mixToEnd(cd, kRate);
    EXPECT_NEAR(double(played.size() / 2) / kRate, 0.2, 0.02);
    std::vector<int16_t> left, right;
    for (size_t i = 0; i + 1 < played.size(); i += 2) {
        left.push_back(played[i]);
        right.push_back(played[i + 1]);
    }
    double full = rms(left, left.size() / 4, left.size() * 3 / 4);
    EXPECT_NEAR(full, 7071, 300);
    EXPECT_NEAR(rms(right, right.size() / 4, right.size() * 3 / 4) / full, 0.5, 0.02);
}

TEST_F(RippedCdTest, MixAddsAndSaturatesAndStopSilences)
{
    ASSERT_TRUE(host_tests::writeTone((dir / "track01.wav").string(), kRate, 2.0, 30000, 100));
    ASSERT_TRUE(cd.open());
    ASSERT_TRUE(cd.play(1, {0, 2, 0}));
    // The block takes the track once the decoder has filled the first part.
    const std::vector<int16_t> before(2 * 4096, 30000);
    std::vector<int16_t> block = before;
    const auto deadline = std::chrono::steady_clock::now() + kDecoderDeadline;
    while (block == before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cd.mix(block.data(), 4096, kRate);
    }
    ASSERT_NE(block, before) << "the decoder gave nothing";
    int16_t highest = *std::max_element(block.begin(), block.end());
    int16_t lowest = *std::min_element(block.begin(), block.end());
    EXPECT_EQ(highest, 32767);  // 30000 + a positive half-wave saturates
    EXPECT_LT(lowest, 30000);

    CdPosition position;
    ASSERT_TRUE(cd.position(&position));
    EXPECT_EQ(position.track, 1);
    EXPECT_TRUE(cd.stop());
    EXPECT_EQ(cd.mode(), CdMode::Stopped);
    std::vector<int16_t> silent(2 * 512, 7);
    cd.mix(silent.data(), 512, kRate);
    EXPECT_EQ(silent, std::vector<int16_t>(2 * 512, 7));
    EXPECT_TRUE(cd.seek(1));
    cd.close();
    EXPECT_FALSE(cd.play(1, {0, 1, 0}));
}

TEST(AudioDecoder, ReportsFilesItCannotRead)
{
    TempDir dir;
    testing_support::writeFile(dir / "noise.flac", "fLaC but not really");
    host::AudioDecoder decoder;
    std::string why;
    EXPECT_FALSE(decoder.open((dir / "noise.flac").string(), &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(decoder.open((dir / "missing.ogg").string(), &why));
    int16_t out[8];
    EXPECT_EQ(decoder.read(out, 4, kRate), 0u);

    // A rate no audio file has is refused before the resampler would take
    // gigabytes for it; the rates of real files open.
    for (int rate : {687887906, 999, 8000, 44100, 192000}) {
        SCOPED_TRACE(rate);
        testing_support::writeFile(dir / "odd.wav", forge::wavFile(std::vector<int16_t>(64, 100), 1, rate));
        bool usable = rate >= 1000 && rate <= 384000;
        EXPECT_EQ(decoder.open((dir / "odd.wav").string(), &why), usable) << why;
        decoder.close();
    }
}

// With no output mixing it (no sound device), a track plays on by the clock,
// ends at its length and leaves the head at the next track, as a heard one.
TEST_F(RippedCdTest, ATrackNobodyMixesPlaysOnByTheClock)
{
    ASSERT_TRUE(host_tests::writeTone((dir / "track02.wav").string(), kRate, 2.0, 8000, 441));
    double now = 100;
    cd.setClock([&now] { return now; });
    ASSERT_TRUE(cd.open());
    CdTime length;
    ASSERT_TRUE(cd.trackLength(2, &length));
    ASSERT_TRUE(cd.play(2, length));

    CdPosition position;
    now += 1.0;
    ASSERT_TRUE(cd.position(&position));
    EXPECT_EQ(position.track, 2);
    EXPECT_EQ(position.time.seconds, 1);
    EXPECT_EQ(cd.mode(), CdMode::Playing);

    now += 1.5;
    EXPECT_EQ(cd.mode(), CdMode::Stopped);
    ASSERT_TRUE(cd.position(&position));
    EXPECT_EQ(position.track, 3);
    EXPECT_EQ(position.time.seconds + position.time.frames, 0);

    // A track that is mixed keeps the position the output gives it.
    ASSERT_TRUE(cd.play(2, length));
    now += 0.3;
    std::vector<int16_t> block(2 * 512, 0);
    cd.mix(block.data(), 512, kRate);
    now += 0.3;
    ASSERT_TRUE(cd.position(&position));
    EXPECT_EQ(position.time.seconds, 0);
    EXPECT_EQ(cd.mode(), CdMode::Playing);
}
