// Sounds mixed from tones: their length, pitch and loudness, and a library
// source's tone blocks read back through the engine's loader.
#include "engine/little_endian.h"
#include "tests/support/testing.h"
#include "tools/forge/build/library_source.h"
#include "tools/forge/json.h"
#include "tools/forge/registry.h"
#include "tools/forge/writers/tone_synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using testing_support::TempDir;
using testing_support::writeFile;

namespace {

std::vector<i16> samplesOf(const std::vector<u8>& bytes)
{
    std::vector<i16> out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        out.push_back(static_cast<i16>(bytes[i] | (bytes[i + 1] << 8)));
    return out;
}

// How often the samples in [from, to) change sign.
int crossings(const std::vector<i16>& s, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

forge::Tone tone(forge::Wave wave, double from, double to, double startMs, double lengthMs, double level, bool flat = false)
{
    forge::Tone t;
    t.wave = wave;
    t.from = from;
    t.to = to;
    t.start = startMs / 1000;
    t.length = lengthMs / 1000;
    t.level = level;
    t.flat = flat;
    return t;
}

}  // namespace

TEST(ToneSynth, TonesLastTheirTimeAtTheirPitchAndFadeAtBothEnds)
{
    const std::vector<i16> s = samplesOf(forge::mixTones({tone(forge::Wave::sine, 441, 441, 0, 100, 0.5)}));
    ASSERT_EQ(s.size(), 2205u);
    EXPECT_NEAR(crossings(s, 0, s.size()), 88, 2);  // 441 Hz for a tenth of a second
    i32 peak = 0;
    for (i16 v : s)
        peak = std::max<i32>(peak, std::abs(v));
    EXPECT_GT(peak, 0.4 * 32767);
    EXPECT_LE(peak, 0.5 * 32767 + 1);
    EXPECT_LT(std::abs(s.front()), 0.02 * 32767);  // no click where it starts or stops
    EXPECT_LT(std::abs(s.back()), 0.02 * 32767);

    // A glide from 200 to 800 Hz rises evenly in pitch: its last tenth
    // sounds 4^0.9 times as high as its first.
    const std::vector<i16> glide = samplesOf(forge::mixTones({tone(forge::Wave::sine, 200, 800, 0, 1000, 0.5, true)}));
    const int low = crossings(glide, 0, 2205), high = crossings(glide, glide.size() - 2205, glide.size());
    EXPECT_NEAR(static_cast<double>(high) / low, std::pow(4.0, 0.9), 0.3);

    // A later tone starts late, and the sound lasts as long as the last.
    const std::vector<i16> late = samplesOf(forge::mixTones({tone(forge::Wave::square, 1000, 1000, 200, 50, 0.3)}));
    ASSERT_EQ(late.size(), 5513u);
    EXPECT_EQ(crossings(late, 0, 4400), 0);
}

TEST(ToneSynth, LoudMixesClipInsteadOfWrapping)
{
    const std::vector<i16> one = samplesOf(forge::mixTones({tone(forge::Wave::sine, 300, 300, 0, 100, 0.8, true)}));
    const std::vector<i16> two = samplesOf(
        forge::mixTones({tone(forge::Wave::sine, 300, 300, 0, 100, 0.8, true), tone(forge::Wave::sine, 300, 300, 0, 100, 0.8, true)}));
    ASSERT_EQ(one.size(), two.size());
    int clipped = 0;
    for (size_t i = 0; i < one.size(); ++i) {
        EXPECT_EQ(one[i] < 0, two[i] < 0) << i;
        EXPECT_GE(std::abs(two[i]), std::abs(one[i])) << i;
        clipped += std::abs(two[i]) == 32767;
    }
    EXPECT_GT(clipped, 100);
}

TEST(ToneSynth, LibraryToneBlocksLoadAsSixteenBitSounds)
{
    TempDir dir;
    writeFile(dir / "Chime.txt", "sound Ding\n  tone sine 880 0 120 0.4\n  tone triangle 440:660 60 140 0.3 vibrato 6 0.01\nend\n"
                                 "sound Beep square 20 64 0.5\n");
    const forge::Library library = forge::readLibrarySource(dir / "Chime.txt");
    ASSERT_EQ(library.sounds.size(), 2u);
    EXPECT_EQ(library.sounds[0].name, "Ding");
    // The sample's stored length counts 16-bit elements: 200 ms at 22050 Hz.
    const forge::Bytes& form = library.sounds[0].data;
    bool found = false;
    for (size_t at = 0; at + 4 <= form.size() && !found; ++at)
        found = loadU32(form.data() + at) == 4410u;
    EXPECT_TRUE(found);

    const forge::Builder* build = nullptr;
    for (const forge::Builder& b : forge::builders())
        if (b.name == "library")
            build = &b;
    ASSERT_NE(build, nullptr);
    ASSERT_EQ(build->run({(dir / "Chime.txt").string(), (dir / "Chime.res").string()}), 0);
    std::ostringstream out;
    forge::JsonWriter json(out);
    for (const forge::Dumper& dumper : forge::dumpers())
        if (dumper.recognises((dir / "Chime.res").string(), testing_support::readFile(dir / "Chime.res").substr(0, 64))) {
            ASSERT_EQ(dumper.dump((dir / "Chime.res").string(), json), 0);
            break;
        }
    EXPECT_NE(out.str().find("\"name\": \"Ding\",\n"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("\"loaded\": false"), std::string::npos) << out.str();
}
