/*
 * Checks the loading of sprite and sound libraries from real files. The forge writers build a
 * library in memory, a DataFolder holds the written file, and the tests load it by
 * LoadResourceLibrary or by a lookup that loads on demand. They then read the shared results:
 * FrameTable with its count, ResourceLibraries and the last load failure. Damage is done either to
 * the packed bytes or to the separate streams before packLibrary, which keeps the packing itself
 * valid. Checks on printed output run in a child process, whose exit code is 0 when the lookups
 * answered as expected.
 */
#include "engine/little_endian.h"
#include "engine/load_report.h"
#include "engine/rle_image.h"
#include "engine/sprite_library.h"
#include "engine/tests/data_folder.h"
#include "tools/forge/writers/am_writer.h"
#include "tools/forge/writers/library_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using forge::Bytes;

namespace {

// The eight point values all differ, so two fields swapped by the loader would show. A sample of
// -1 means the frame has no sound.
forge::LibraryFrame frame(u32 image, i32 sample = -1)
{
    forge::LibraryFrame f;
    f.image = image;
    f.points = {1, -2, 3, 4, -5, 6, 7, 8};
    f.sample = sample;
    return f;
}

// Three images (one without a mask), two animations, two sounds.
forge::Library sampleLibrary()
{
    forge::Library library;
    library.images = {forge::solidSprite(4, 3, 7), forge::solidSprite(9, 6, 9, true), forge::solidSprite(2, 2, 3)};
    library.images[2].withMask = false;
    // Image 2 with sound 1, which is Land.
    forge::LibraryFrame jump = frame(2, 1);
    jump.soundFlags = 3;
    // The 49 is not a level sound, so the loader is expected to keep 3 and 2 and zero the rest,
    // including the 5 behind it.
    jump.randomSounds = {3, 2, 49, 5, 0};
    jump.soundChance = 40;
    // Walk owns frames 0 and 1 and Jump owns frame 2. Several tests below index FrameTable by this
    // layout, so a change here moves their numbers.
    library.animations = {{"Walk", 12, 1, {frame(0, 0), frame(1)}}, {"Jump", 0, 2, {jump}}};
    library.sounds = {{"Step", forge::effectSample()}, {"Land", forge::effectSample(forge::Wave::saw, 64)}};
    return library;
}

// Byte offset of the frame count in a packed file. The count is 16 bits wide, so a 32-bit write
// here also covers the field behind it.
constexpr size_t kFramesCountAt = 16;

// Counts without overlap: the search resumes behind each match, so "aa" is found once in "aaa".
// The part must not be empty, or the search would stop advancing.
size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

}  // namespace

TEST(SpriteLibrary, LoadsAnimationsFramesImagesAndSounds)
{
    DataFolder folder;
    forge::Library library = sampleLibrary();
    folder.write("Lib.res", forge::writeLibrary(library));
    ASSERT_EQ(LoadResourceLibrary("Lib", 0), 0);
    EXPECT_EQ(FrameTableCount, 3u);

    // The name is split at the backslash into library and animation, and the odd case shows that
    // both lookups ignore case. The stored name keeps its own spelling.
    Animation* walk = FindAnimation("Lib\\wALK", 0);
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(walk->name->name, "Walk");
    EXPECT_EQ(walk->frameCount, 2);
    EXPECT_EQ(walk->speed, 12);
    EXPECT_EQ(walk->loopMode, 1);
    // Animations point into the shared FrameTable and do not hold copies of their frames.
    EXPECT_EQ(walk->frames[0], &FrameTable[0]);
    EXPECT_EQ(walk->frames[1], &FrameTable[1]);
    Animation* jump = FindAnimation("lib\\Jump", 0);
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->loopMode, 2);
    EXPECT_EQ(jump->frames[0], &FrameTable[2]);

    // One index serves both tables because sampleLibrary uses images 0, 1 and 2 in frame order.
    for (u32 k = 0; k < 3; ++k) {
        const AnimFrame& f = FrameTable[k];
        const forge::SpriteImage& image = library.images[k];
        EXPECT_EQ(f.width, image.width);
        EXPECT_EQ(f.height, image.height);
        EXPECT_EQ(f.ref1.x, 1);
        EXPECT_EQ(f.ref1.y, -2);
        EXPECT_EQ(f.origin.x, 3);
        EXPECT_EQ(f.origin.y, 4);
        EXPECT_EQ(f.ref3.x, -5);
        EXPECT_EQ(f.ref4.y, 8);
        ASSERT_NE(f.image, nullptr);
        EXPECT_EQ(RleWidth(f.image), image.width);
        EXPECT_EQ(RleHeight(f.image), image.height);
        // The image pointer addresses the encoded rows themselves, so they can be compared
        // directly with a fresh encoding.
        Bytes rows = forge::encodeRleRows(image);
        EXPECT_EQ(Bytes(f.image, f.image + rows.size()), rows);
    }
    Bytes mask = forge::spriteMask(library.images[1]);
    ASSERT_NE(FrameTable[1].mask, nullptr);
    EXPECT_EQ(Bytes(FrameTable[1].mask, FrameTable[1].mask + mask.size()), mask);
    // Image 2 was written without a mask, which must load as null and not as an empty mask.
    EXPECT_EQ(FrameTable[2].mask, nullptr);

    AudSample* step = FindSound("Lib\\step", 0);
    AudSample* land = FindSound("LIB\\Land", 0);
    ASSERT_NE(step, nullptr);
    ASSERT_NE(land, nullptr);
    EXPECT_NE(step, land);
    EXPECT_EQ(FrameTable[0].sample, step);
    // Frame 1 was written with sample -1.
    EXPECT_EQ(FrameTable[1].sample, nullptr);
    EXPECT_EQ(FrameTable[2].sample, land);
    EXPECT_EQ(FrameTable[2].soundFlags, 3u);
    EXPECT_EQ(FrameTable[2].soundChance, 40);
    // The random sounds end at the first number that is not a level sound.
    EXPECT_EQ(Bytes(FrameTable[2].randomSounds, FrameTable[2].randomSounds + 5), (Bytes{3, 2, 0, 0, 0}));
}

TEST(SpriteLibrary, LoadsOnceWhateverTheCase)
{
    DataFolder folder;
    std::string path = folder.write("Lib.res", forge::writeLibrary(sampleLibrary()));
    ASSERT_EQ(LoadResourceLibrary("Lib", 0), 0);
    // With the file gone, the second load can succeed only if the library is recognised as already
    // loaded. Unchanged counts show that nothing was added twice.
    std::filesystem::remove(path);
    EXPECT_EQ(LoadResourceLibrary("LIB", 0), 0);
    EXPECT_EQ(FrameTableCount, 3u);
    EXPECT_EQ(ResourceLibraries.count, 1);
}

TEST(SpriteLibrary, LibrariesWithoutAnimationsOrSounds)
{
    DataFolder folder;
    forge::Library sounds;
    sounds.sounds = {{"Beep", forge::effectSample()}};
    folder.write("Sounds.res", forge::writeLibrary(sounds));
    folder.write("Empty.res", forge::writeLibrary({}));
    ASSERT_EQ(LoadResourceLibrary("Sounds", 0), 0);
    ASSERT_EQ(LoadResourceLibrary("Empty", 0), 0);
    EXPECT_EQ(FrameTableCount, 0u);
    EXPECT_NE(FindSound("Sounds\\Beep", 0), nullptr);
    // Beep exists as a sound; the animation lookup must not find it.
    EXPECT_EQ(FindAnimation("Sounds\\Beep", 0), nullptr);
    EXPECT_EQ(FindSound("Empty\\Beep", 0), nullptr);
    // A library without animations is still registered with an empty list, so asking for that list
    // gives a count of 0 and not null.
    ASSERT_NE(ResourceLibraries.FindAnimations("Empty"), nullptr);
    EXPECT_EQ(ResourceLibraries.FindAnimations("Empty")->count, 0u);
}

// Libraries share one frame table. Frame numbers in a file start at 0, so those of B must be moved
// up by the 3 frames of A: Walk starts at 3 and Jump is at 3 + 2 = 5.
TEST(SpriteLibrary, SecondLibraryFramesFollowTheFirst)
{
    DataFolder folder;
    folder.write("A.res", forge::writeLibrary(sampleLibrary()));
    folder.write("B.res", forge::writeLibrary(sampleLibrary()));
    ASSERT_EQ(LoadResourceLibrary("A", 0), 0);
    ASSERT_EQ(LoadResourceLibrary("B", 0), 0);
    EXPECT_EQ(FrameTableCount, 6u);
    Animation* walk = FindAnimation("B\\Walk", 0);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->frames[0], &FrameTable[3]);
    EXPECT_EQ(FindAnimation("B\\Jump", 0)->frames[0], &FrameTable[5]);
}

TEST(SpriteLibrary, LookupMessages)
{
    DataFolder folder;
    folder.write("Lib.res", forge::writeLibrary(sampleLibrary()));
    // Without a backslash there is no library to load, and the message repeats the name as it was
    // asked for.
    EXPECT_EQ(FindAnimation("Walk", 0), nullptr);
    EXPECT_EQ(LastLoadFailure(), "Animation Walk not found.");
    EXPECT_EQ(FindAnimation("Lib\\Run", 0), nullptr);
    EXPECT_EQ(LastLoadFailure(), "Animation Lib\\Run not found.");
    EXPECT_EQ(FindSound("Beep", 0), nullptr);
    EXPECT_EQ(LastLoadFailure(), "Sound Beep not found.");
    // Without this the Beep message from above would remain, and the empty string below would
    // prove nothing.
    ClearLoadFailure();
    EXPECT_EQ(FindSound("Lib\\Beep", 0), nullptr);
    EXPECT_EQ(LastLoadFailure(), "");  // a missing sound of a loaded library is silent

    // A library that is not there is said once, not once per animation
    // asked of it.
    auto child = testing_support::runInChild([] {
        // The chain goes on as long as the lookups return null, so with the expected answers each
        // of the three asks for the missing library.
        const bool found =
            FindAnimation("Missing\\Walk", 0) || FindAnimation("Missing\\Jump", 0) || FindSound("Missing\\Step", 0);
        return found ? 1 : 0;
    });
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(countOf(child.output, "Could not find file Missing.res."), 1u) << child.output;
    // The lookups in a missing library must add no message of their own to the one about the file.
    EXPECT_EQ(child.output.find("not found."), std::string::npos) << child.output;
}

// A damaged library is refused for the whole run, said once in a box; while
// a level loads it is only logged, and the level learns its name, also
// when it was refused before.
TEST(SpriteLibrary, ADamagedLibraryIsSaidOnceAndNamedToTheLevel)
{
    // In the first run the library is refused before any level begins, which shows the box. In the
    // second a level meets it first, and no box may appear. The level's report must be the same in
    // both.
    for (const bool frontEndFirst : {true, false}) {
        SCOPED_TRACE(frontEndFirst ? "front end first" : "level first");
        auto child = testing_support::runInChild([frontEndFirst] {
            DataFolder folder;
            Bytes bytes = forge::writeLibrary(sampleLibrary());
            // Half a file is certain to have lost stream data, while the file itself still exists,
            // so the loader reports damage and not a missing file.
            bytes.resize(bytes.size() / 2);
            folder.write("Lib.res", bytes);
            folder.write("Good.res", forge::writeLibrary(sampleLibrary()));
            ForgetRefusedLibraries();
            // Turns true on any wrong answer: a damaged or missing animation that is found, or
            // Good\Walk that is not.
            bool found = false;
            if (frontEndFirst)
                found = FindAnimation("Lib\\Walk", 0) || FindAnimation("Lib\\Jump", 0) || FindSound("Lib\\Step", 0);
            BeginLevelLibraries();
            // The lookups stand in front of the old value of found. With found first, an earlier
            // true would skip them and change what the level report collects.
            found = FindAnimation("Good\\Walk", 0) == nullptr || found;
            found = FindAnimation("Lib\\Walk", 0) || FindAnimation("Lib\\Jump", 0) || found;
            const LevelLibraryReport refused = EndLevelLibraries();
            // A new level starts a new report, so the refusal of Lib must not show up in this one.
            BeginLevelLibraries();
            found = FindAnimation("Good\\Walk", 0) == nullptr || FindAnimation("Good\\Run", 0) || found;
            const LevelLibraryReport oneMissing = EndLevelLibraries();
            // Another library in its place holds none of what is asked.
            BeginLevelLibraries();
            // Good\Walk was found in the level before, but the judgement is made per level: here
            // not one request succeeds, so the library counts as the wrong one and fault is set
            // too.
            found = FindAnimation("Good\\Run", 0) || FindAnimation("Good\\Fly", 0) || found;
            const LevelLibraryReport another = EndLevelLibraries();
            // Printed as fault, a bar, missing and a full stop, so that an empty part is visible.
            // "|." shows that nothing was missing, and "=|" that there was no fault.
            std::printf("refused=%s|%s.\noneMissing=%s|%s.\nanother=%s|%s.\n", refused.fault.c_str(),
                        refused.missing.c_str(), oneMissing.fault.c_str(), oneMissing.missing.c_str(),
                        another.fault.c_str(), another.missing.c_str());
            return found ? 1 : 0;
        });
        EXPECT_EQ(child.exitCode, 0) << child.output;
        EXPECT_NE(child.output.find("refused=its sprite and sound library Lib.res is missing or damaged|."),
                  std::string::npos)
            << child.output;
        EXPECT_NE(child.output.find("oneMissing=|its sprite and sound library Good.res has no animation Good\\Run."),
                  std::string::npos)
            << child.output;
        // The first missing animation, Run, is named; Fly is only counted as the 1 more.
        EXPECT_NE(child.output.find("another=its sprite and sound library Good.res holds none of the animations asked "
                                    "of it, as Good\\Run|its sprite and sound library Good.res has no animation "
                                    "Good\\Run (and 1 more animations are missing)."),
                  std::string::npos)
            << child.output;
        // Only the lookups made outside a level may print this box, and three of them still give
        // one.
        EXPECT_EQ(countOf(child.output, "Resource Lib.res is invalid."), frontEndFirst ? 1u : 0u) << child.output;
        EXPECT_EQ(child.output.find("not found."), std::string::npos) << child.output;
    }
}

// Every refused library gives one of the three boxes and is not registered.
TEST(SpriteLibrary, RefusedLibraries)
{
    // The cases below show the order of the streams: 0 animation names, 1 sound names, 2
    // animations, 3 frames, 4 images, 5 samples.
    const forge::LibraryStreams good = forge::libraryStreams(sampleLibrary());
    // Changes a copy, so the damage of one case does not carry over into the next. Packing happens
    // afterwards, so the loader gets past the compression and has to notice the bad contents.
    auto damaged = [&](auto change) {
        forge::LibraryStreams streams = good;
        change(streams);
        return forge::packLibrary(streams);
    };
    // For damage to the packed file itself. Dropping the last byte makes the final stream too
    // short, while flipping bits in it keeps the length and spoils the content.
    Bytes file = forge::packLibrary(good);
    struct Case {
        const char* what;
        const char* name;
        Bytes bytes;  // empty: no file
        const char* box;
    } cases[] = {
        {"missing file", "Lib", {}, "Could not find file Lib.res."},
        {"name outside the folder", "../Lib", {}, "Could not find file ../Lib.res."},
        {"name too long", "A234567890123456789012345678901b", {}, "Could not find file A234567890123456789012345678901b.res."},
        {"signature", "Lib", [&] { Bytes b = file; b[7] = 0; return b; }(), "Resource Lib.res is invalid."},
        {"head cut short", "Lib", Bytes(file.begin(), file.begin() + 30), "Resource Lib.res is invalid."},
        {"last stream cut short", "Lib", Bytes(file.begin(), file.end() - 1), "Resource Lib.res is invalid."},
        {"damaged zlib stream", "Lib", [&] { Bytes b = file; b.back() ^= 0x55; return b; }(), "Resource Lib.res is invalid."},
        {"more frames than the table holds", "Lib", withU32(file, kFramesCountAt, 5001 | (2u << 16)), "Resource Lib.res is invalid."},
        {"no animation names", "Lib", damaged([](auto& s) { s.streams[0].clear(); }), "Resource Lib.res is invalid."},
        {"no sound names", "Lib", damaged([](auto& s) { s.streams[1].resize(64); }), "Resource Lib.res is invalid."},
        {"animations own more frames", "Lib", damaged([](auto& s) { forge::setU16(s.streams[2], 24, 2); }), "Resource Lib.res is invalid."},
        {"sample entry shorter than its length", "Lib", damaged([](auto& s) { forge::setU32(s.streams[5], 0, 3); }), "Resource Lib.res is invalid."},
        {"sample entry past the stream", "Lib", damaged([](auto& s) { forge::setU32(s.streams[5], 0, 0x10000); }), "Resource Lib.res is invalid."},
        {"bytes in a stream that is not read", "Lib", damaged([](auto& s) { s.animations = 0; s.frames = 0; }), "Resource Lib.res is invalid."},
    };
    for (const Case& c : cases) {
        DataFolder folder;
        // The file is written as Lib.res whatever name is asked for; the cases with other names
        // have no bytes, so nothing is written for them.
        if (!c.bytes.empty())
            folder.write("Lib.res", c.bytes);
        EXPECT_EQ(LoadResourceLibrary(c.name, 0), 1) << c.what;
        EXPECT_EQ(LastLoadFailure(), c.box) << c.what;
        // A refusal must leave nothing half loaded, neither a registered library nor frames in the
        // table.
        EXPECT_EQ(ResourceLibraries.count, 0) << c.what;
        EXPECT_EQ(FrameTableCount, 0u) << c.what;
    }
}

// A bad image is blanked once at load: the frame shows nothing, and the rest
// of the library loads.
TEST(SpriteLibrary, BadImagesAreBlanked)
{
    const forge::LibraryStreams good = forge::libraryStreams(sampleLibrary());
    const Bytes& images = good.streams[4];
    // The images stream starts with a table of 32-bit offsets; this first entry tells where image
    // 0 begins.
    const u32 image0 = loadU32(images.data());
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing and get the image offset as
        // an argument.
        void (*change)(forge::LibraryStreams&, u32 image0);
        bool blank;  // else: only the mask goes
    } cases[] = {
        {"row past the width", [](auto& s, u32 at) { s.streams[4][at + 16] = 200; }, true},
        {"rows past the stream", [](auto& s, u32 at) { s.streams[4].resize(at + 19); }, true},
        {"image number past the table", [](auto& s, u32) { forge::setU32(s.streams[3], 20, 99); }, true},
        {"image offset past the stream", [](auto& s, u32) { forge::setU32(s.streams[4], 0, 1u << 30); }, true},
        {"frame of another size", [](auto& s, u32) { forge::setU16(s.streams[3], 0, 5); }, true},
        {"mask past the stream", [](auto& s, u32 at) { forge::setU32(s.streams[4], at, 1u << 20); }, false},
    };
    for (const Case& c : cases) {
        DataFolder folder;
        forge::LibraryStreams streams = good;
        c.change(streams, image0);
        folder.write("Lib.res", forge::packLibrary(streams));
        // Unlike the damage in RefusedLibraries, a bad image does not fail the load.
        ASSERT_EQ(LoadResourceLibrary("Lib", 0), 0) << c.what;
        const AnimFrame& f = FrameTable[0];
        if (c.blank) {
            // A blanked frame gets the shared empty image and not null, so code that draws it
            // still has valid rows. Its size goes to 0 to match.
            EXPECT_EQ(f.image, EmptyRleImage()) << c.what;
            EXPECT_EQ(f.width, 0) << c.what;
            EXPECT_EQ(f.height, 0) << c.what;
        } else {
            // A bad mask costs the frame its mask but not its picture or size.
            EXPECT_EQ(f.width, 4) << c.what;
            EXPECT_NE(f.image, EmptyRleImage()) << c.what;
        }
        EXPECT_EQ(f.mask, nullptr) << c.what;
    }
}

// Frames that show one image share its checks: a sound image stays with
// every frame of its size, a damaged one is blanked in every frame.
TEST(SpriteLibrary, FramesSharingAnImageAreJudgedAlike)
{
    forge::Library library;
    library.images = {forge::solidSprite(4, 3, 7), forge::solidSprite(9, 6, 9, true)};
    // Frames 0, 2 and 4 show image 0, and frames 1 and 3 show image 1.
    library.animations = {{"Both", 1, 1, {frame(0), frame(1), frame(0), frame(1), frame(0)}}};
    forge::LibraryStreams streams = forge::libraryStreams(library);
    // The second entry of the offset table, 4 bytes in, belongs to image 1.
    const u32 image1 = loadU32(streams.streams[4].data() + 4);
    streams.streams[4][image1 + 16] = 200;                               // image 1: a row past the width
    forge::setU16(streams.streams[3], 4 * kStoredFrameSize, 5);          // frame 4: another width than image 0
    DataFolder folder;
    folder.write("Lib.res", forge::packLibrary(streams));
    ASSERT_EQ(LoadResourceLibrary("Lib", 0), 0);
    ASSERT_EQ(FrameTableCount, 5u);
    EXPECT_NE(FrameTable[0].image, EmptyRleImage());
    // Frame 2 shares the very same image data as frame 0, not a second copy.
    EXPECT_EQ(FrameTable[2].image, FrameTable[0].image);
    EXPECT_EQ(FrameTable[2].width, 4);
    // Frames 1 and 3 go because image 1 is damaged. Frame 4 shows the good image 0 but claims
    // width 5 instead of 4, so it is blanked alone and must not take frames 0 and 2 with it.
    for (u32 k : {1u, 3u, 4u}) {
        EXPECT_EQ(FrameTable[k].image, EmptyRleImage()) << k;
        EXPECT_EQ(FrameTable[k].width, 0) << k;
    }
}

TEST(SpriteLibrary, SampleNumbersOutsideTheLibraryGiveNoSound)
{
    DataFolder folder;
    forge::LibraryStreams streams = forge::libraryStreams(sampleLibrary());
    // Byte 28 of the first stored frame is its sample number. The library has sounds 0 and 1, so 2
    // is the first number outside it.
    forge::setU32(streams.streams[3], 28, 2);
    folder.write("Lib.res", forge::packLibrary(streams));
    ASSERT_EQ(LoadResourceLibrary("Lib", 0), 0);
    EXPECT_EQ(FrameTable[0].sample, nullptr);
    // The bad number in frame 0 must not cost frame 2 its own sound.
    EXPECT_NE(FrameTable[2].sample, nullptr);
}
