// The movie layer over FFmpeg: movies of several containers, codecs and
// pixel formats, all named ".smk", read frame by frame into 16-bit buffers.
#include "host/movie.h"

#include "host/tests/tone_files.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/movie_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using forge::opaque;
using forge::Picture;
using testing_support::TempDir;

namespace {

// Two colours a frame, left and right half, different in every frame.
u32 leftColour(int frame)
{
    // The left colour comes round every six frames and the right one every seven, so the pair of
    // them repeats only after 42 frames, more than the 30 of the longest movie here.
    static const u32 colours[] = {opaque(200, 40, 40), opaque(40, 200, 40), opaque(40, 40, 200),
                                  opaque(200, 200, 40), opaque(40, 200, 200), opaque(200, 40, 200)};
    return colours[frame % 6];
}
u32 rightColour(int frame)
{
    // Red climbs from 16 to 208 while blue falls from 232 to 40 over frames 0 to 6, so both casts
    // stay within a byte. Frame 7 starts again at 16 and 232.
    return opaque(static_cast<u8>(16 + 32 * (frame % 7)), 240, static_cast<u8>(232 - 32 * (frame % 7)));
}

std::vector<Picture> halves(int frames, u32 width, u32 height)
{
    std::vector<Picture> pictures;
    for (int i = 0; i < frames; ++i) {
        // The whole picture starts in the left colour, and the loops then paint over the columns
        // from width / 2 on: 32 to 63 of a picture 64 wide.
        Picture p(width, height, leftColour(i));
        for (u32 y = 0; y < height; ++y)
            for (u32 x = width / 2; x < width; ++x)
                p.at(x, y) = rightColour(i);
        pictures.push_back(p);
    }
    return pictures;
}

struct Rgb {
    int r, g, b;
};

Rgb channelsOf(u32 colour)
{
    // The top byte of the colour is dropped; only red, green and blue are compared.
    return {int((colour >> 16) & 0xFF), int((colour >> 8) & 0xFF), int(colour & 0xFF)};
}

// Cuts the low bits off each channel without rounding. 200, 40, 40 becomes 25, 10, 5 in 565, which
// is 0xC945, and 25, 5, 5 in 555, which is 0x64A5.
u16 packed(Rgb c, bool k565)
{
    return k565 ? u16(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3))
                : u16(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

// The reverse of packed(), with zeros for the bits that were cut. A channel therefore comes back
// equal or lower, never higher: 200 stays 200, but 255 becomes 248.
Rgb unpacked(u16 pixel, bool k565)
{
    if (k565)
        return {(pixel >> 11) << 3, ((pixel >> 5) & 0x3F) << 2, (pixel & 0x1F) << 3};
    // A 555 pixel has one bit above red, so red needs a mask here, unlike the five bits left at
    // the top of a 565 pixel.
    return {((pixel >> 10) & 0x1F) << 3, ((pixel >> 5) & 0x1F) << 3, (pixel & 0x1F) << 3};
}

// Within `tolerance` per channel, beside the 3 bits the pixel drops; 0 asks
// for the exact packed value.
::testing::AssertionResult looksLike(u16 pixel, Rgb expected, bool k565, int tolerance)
{
    if (tolerance == 0) {
        if (pixel == packed(expected, k565))
            return ::testing::AssertionSuccess();
    } else {
        // The 7 is the most that cutting three bits can take off a channel. With a tolerance of 6,
        // an expected 200 accepts anything from 187 to 213, which for an unpacked five-bit channel
        // means 192, 200 or 208.
        Rgb got = unpacked(pixel, k565);
        if (std::abs(got.r - expected.r) <= tolerance + 7 && std::abs(got.g - expected.g) <= tolerance + 7 &&
            std::abs(got.b - expected.b) <= tolerance + 7)
            return ::testing::AssertionSuccess();
    }
    Rgb got = unpacked(pixel, k565);
    return ::testing::AssertionFailure() << "pixel " << got.r << "," << got.g << "," << got.b << " for "
                                         << expected.r << "," << expected.g << "," << expected.b;
}

// A 16-bit buffer with guard rows above and below, to see that nothing is
// written outside the part handed over.
struct Buffer {
    // Must differ from every packed colour the tests draw, or a written pixel would pass for an
    // untouched one.
    static constexpr u16 kUntouched = 0x1234;
    static constexpr u32 kGuardRows = 4;
    u32 width, height;
    std::vector<u16> pixels;
    // Everything, guards included, starts as kUntouched. A 64 x 48 buffer holds 64 * 56 pixels,
    // and inside() begins 256 pixels in.
    Buffer(u32 w, u32 h) : width(w), height(h), pixels(size_t{w} * (h + 2 * kGuardRows), kUntouched) {}
    u16* inside() { return pixels.data() + size_t{width} * kGuardRows; }
    // Counts rows from inside(), so 0, 0 is the first pixel handed to the movie, not the first
    // guard pixel.
    u16 at(u32 x, u32 y) const { return pixels[size_t{width} * (y + kGuardRows) + x]; }
    bool guardsUntouched() const
    {
        // One pass walks both guards, the upper from the front and the lower from the back of the
        // vector.
        for (u32 i = 0; i < width * kGuardRows; ++i)
            if (pixels[i] != kUntouched || pixels[pixels.size() - 1 - i] != kUntouched)
                return false;
        return true;
    }
};

// Milliseconds as the movie layer sees them. They move only when a test assigns them, so waits can
// be checked to the millisecond without sleeping.
std::uint64_t testNow = 0;
std::uint64_t testClock()
{
    return testNow;
}

class MovieTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // keepClock is built with the fixture, so it has been given the previous clock before this
        // line replaces it.
        host::movieClock = testClock;
        testNow = 1000;
    }

    std::string write(const std::string& name, const host::MovieEncoding& encoding, const std::vector<Picture>& frames)
    {
        std::string path = (dir / name).string(), error;
        // A failed write is recorded but does not stop the test; the path is returned either way.
        EXPECT_TRUE(forge::writeMovie(path, encoding, frames, &error)) << encoding.codec << ": " << error;
        return path;
    }

    // Opens a movie that must open, saying why when it does not.
    host::Movie* open(const std::string& path)
    {
        std::string error;
        host::Movie* movie = host::movieOpen(path.c_str(), 0xFE400, 0xFFFFFFFF, &error);
        // EXPECT does not end the test, so a null movie still reaches the caller, who must ASSERT
        // on it before use.
        EXPECT_NE(movie, nullptr) << path << ": " << error;
        return movie;
    }

    TempDir dir;
    testing_support::ScopedOverride<host::MovieClock> keepClock{host::movieClock};
};

}  // namespace

TEST_F(MovieTest, ReadsEveryFrameOfEachKindOfMovieWhateverItsName)
{
    struct Case {
        host::MovieEncoding encoding;
        // Lossy codecs and pixel formats that store fewer bits need some room; the others must
        // match to the bit.
        int tolerance;  // 0: exact
        bool grey;      // the movie keeps only the brightness
    } cases[] = {
        {forge::paletteMovie(), 0, false},
        {forge::compressedMovie(), 14, false},
        {{"matroska", "ffv1", "yuv420p", 20}, 6, false},
        {forge::rawMovie("rgb24"), 0, false},
        {forge::rawMovie("bgr0"), 0, false},
        {forge::rawMovie("rgb565le"), 4, false},
        {forge::rawMovie("rgb555le"), 8, false},
        {forge::rawMovie("gray"), 2, true},
    };
    constexpr int kFrames = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding.codec + " " + c.encoding.pixelFormat + " in " + c.encoding.container);
        // Each round overwrites the same file, so the name gives no hint of which container is
        // inside.
        std::string path = write("clip.smk", c.encoding, halves(kFrames, 64, 48));
        host::Movie* movie = open(path);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->width, 64u);
        EXPECT_EQ(movie->height, 48u);
        EXPECT_EQ(movie->frameCount, u32{kFrames});
        // Frame 0 is drawn in 565 and frame 1 in 555. The step forward happens only after the
        // first pass, so the loop further down goes on from frame 1.
        for (bool k565 : {true, false}) {
            Buffer buffer(64, 48);
            // 128 is the length of a row in bytes: 64 pixels of two bytes.
            host::movieSetDestination(movie, 0, 0, 128, 48, buffer.inside(), k565 ? host::kMovieBlit565 : host::kMovieBlit555);
            host::movieDecodeFrame(movie);
            auto expect = [&](u32 colour) {
                Rgb rgb = channelsOf(colour);
                if (c.grey) {
                    // The weights add up to 256 and the 128 rounds to nearest. Left colour 0,
                    // which is 200, 40, 40, gives 22688 >> 8, so 88.
                    int luma = (rgb.r * 77 + rgb.g * 150 + rgb.b * 29 + 128) >> 8;
                    rgb = {luma, luma, luma};
                }
                return rgb;
            };
            // Columns 10 and 50 lie well away from the seam at 32, where a lossy codec may blend
            // the two colours.
            EXPECT_TRUE(looksLike(buffer.at(10, 20), expect(leftColour(int(movie->currentFrame))), k565, c.tolerance));
            EXPECT_TRUE(looksLike(buffer.at(50, 20), expect(rightColour(int(movie->currentFrame))), k565, c.tolerance));
            if (k565)
                host::movieNextFrame(movie);
        }
        while (movie->currentFrame + 1 < movie->frameCount) {
            u32 was = movie->currentFrame;
            host::movieNextFrame(movie);
            // An ASSERT, because a movie that stopped advancing would keep this loop running for
            // ever.
            ASSERT_EQ(movie->currentFrame, was + 1);
            Buffer buffer(64, 48);
            host::movieSetDestination(movie, 0, 0, 128, 48, buffer.inside(), host::kMovieBlit565);
            host::movieDecodeFrame(movie);
            // Grey movies are let through here, as channelsOf() gives the full colour; their
            // brightness was checked on the first two frames.
            EXPECT_TRUE(c.grey || looksLike(buffer.at(10, 20), channelsOf(leftColour(int(was + 1))), true, c.tolerance));
        }
        EXPECT_EQ(movie->currentFrame, u32{kFrames - 1});
        host::movieNextFrame(movie);  // at the last frame nothing moves
        EXPECT_EQ(movie->currentFrame, u32{kFrames - 1});
        EXPECT_EQ(movie->frameCount, u32{kFrames});
        host::movieClose(movie);
    }
}

TEST_F(MovieTest, ALargerFrameIsScaledIntoTheRoomAndNothingIsWrittenOutsideIt)
{
    // Four quadrants of a 640 x 360 frame (wider than 4:3).
    Picture frame(640, 360);
    // Red and blue are multiples of 8 and green of 4, so 565 holds these colours without loss.
    const u32 quadrant[4] = {opaque(248, 0, 0), opaque(0, 252, 0), opaque(0, 0, 248), opaque(248, 252, 248)};
    for (u32 y = 0; y < 360; ++y)
        for (u32 x = 0; x < 640; ++x)
            frame.at(x, y) = quadrant[(y >= 180) * 2 + (x >= 320)];
    std::string path = write("big.smk", forge::rawMovie("rgb24"), {frame});
    host::Movie* movie = open(path);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->width, 640u);

    // The room is 320 - left by 240 - top, and the picture keeps its 16:9 shape inside it, rounded
    // down. 220 columns give 220 * 360 / 640 = 123 rows, and 40 rows give 40 * 640 / 360 = 71
    // columns. A single pixel of room still gets one pixel, though the height works out below 1.
    struct Case {
        u32 left, top;
        u32 outWidth, outHeight;  // the scaled picture
    } cases[] = {
        {0, 0, 320, 180},     // width decides
        {100, 0, 220, 123},   // the room right of the corner is narrower
        {0, 200, 71, 40},     // only 40 rows below the corner
        {319, 239, 1, 1},     // one pixel of room
        {320, 0, 0, 0},       // no room at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top);
        Buffer buffer(320, 240);
        // The pointer is the buffer's own start, not the corner; left and top are passed apart
        // from it. A row is 640 bytes, 320 pixels of two.
        host::movieSetDestination(movie, c.left, c.top, 640, 240, buffer.inside(), host::kMovieBlit565);
        host::movieDecodeFrame(movie);
        EXPECT_TRUE(buffer.guardsUntouched());
        for (u32 y = 0; y < 240; ++y)
            for (u32 x = 0; x < 320; ++x) {
                // With an output of 0 by 0 this is false everywhere, so the whole buffer must be
                // untouched.
                bool inPicture = x >= c.left && y >= c.top && x < c.left + c.outWidth && y < c.top + c.outHeight;
                if (!inPicture) {
                    ASSERT_EQ(buffer.at(x, y), Buffer::kUntouched) << x << "," << y;
                    continue;
                }
                u32 px = x - c.left, py = y - c.top;
                // Doubling avoids halving an odd size. Of 71 columns, 35 is still left (70 < 71)
                // and 36 is right. The exact match below allows no blended colours along the
                // seams.
                bool right = px * 2 >= c.outWidth, bottom = py * 2 >= c.outHeight;
                ASSERT_EQ(buffer.at(x, y), packed(channelsOf(quadrant[bottom * 2 + right]), true)) << x << "," << y;
            }
    }
    host::movieClose(movie);
}

TEST_F(MovieTest, ASmallerFrameIsDrawnAtTheCornerAndLeavesTheRest)
{
    std::string path = write("small.smk", forge::paletteMovie(), halves(2, 32, 16));
    host::Movie* movie = open(path);
    ASSERT_NE(movie, nullptr);
    Buffer buffer(320, 240);
    host::movieSetDestination(movie, 8, 4, 640, 240, buffer.inside(), host::kMovieBlit555);
    host::movieDecodeFrame(movie);
    // The picture keeps its 32 x 16 size although there is room for more, so it covers columns 8
    // to 39 and rows 4 to 19. These are its first and last pixels; the three after them lie just
    // outside its left, right and lower edges.
    EXPECT_EQ(buffer.at(8, 4), packed(channelsOf(leftColour(0)), false));
    EXPECT_EQ(buffer.at(39, 19), packed(channelsOf(rightColour(0)), false));
    EXPECT_EQ(buffer.at(7, 4), Buffer::kUntouched);
    EXPECT_EQ(buffer.at(40, 4), Buffer::kUntouched);
    EXPECT_EQ(buffer.at(8, 20), Buffer::kUntouched);
    EXPECT_TRUE(buffer.guardsUntouched());
    host::movieClose(movie);
}

TEST_F(MovieTest, MissingAndDamagedFilesGiveNoMovieAndSayWhy)
{
    std::string good = write("good.avi", forge::paletteMovie(), halves(3, 32, 16));
    std::string bytes = testing_support::readFile(good);
    testing_support::writeFile(dir / "empty.smk", "");
    testing_support::writeFile(dir / "noise.smk", std::string(4000, '\x5a'));
    // The first 200 bytes of a movie that is otherwise sound.
    testing_support::writeFile(dir / "head.smk", bytes.substr(0, 200));
    ASSERT_TRUE(host_tests::writeTone((dir / "tone.wav").string(), 22050, 0.2, 8000, 440));
    std::filesystem::rename(dir / "tone.wav", dir / "tone.smk");  // sound but no pictures

    for (const char* name : {"missing.smk", "empty.smk", "noise.smk", "head.smk", "tone.smk"}) {
        std::string error;
        EXPECT_EQ(host::movieOpen((dir / name).c_str(), 0, 0, &error), nullptr) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    std::string error;
    EXPECT_EQ(host::movieOpen(nullptr, 0, 0, &error), nullptr);
    // The string may still hold the text from the null path, so the exact comparison also shows
    // that this call replaces it.
    EXPECT_EQ(host::movieOpen((dir / "missing.smk").c_str(), 0, 0, &error), nullptr);
    EXPECT_EQ(error, "file not found");
}

TEST_F(MovieTest, AMovieCutShortEndsAtItsLastWholeFrame)
{
    // The AVI header promises 30 frames; the Matroska one promises nothing and
    // is counted. Either way, only some of the frames are in the file.
    for (const host::MovieEncoding& encoding : {forge::paletteMovie(), forge::compressedMovie()}) {
        SCOPED_TRACE(encoding.container);
        std::string path = write("whole.smk", encoding, halves(30, 64, 48));
        std::string bytes = testing_support::readFile(path);
        // Cut in the middle of the frames: after the AVI's "movi" list head.
        size_t frames = bytes.find("movi");
        // Without a "movi" mark the cut falls at half of the whole file. With one at byte 2000 of
        // 10000, the first 6000 bytes stay, header included.
        frames = frames == std::string::npos ? 0 : frames;
        testing_support::writeFile(dir / "cut.smk", bytes.substr(0, frames + (bytes.size() - frames) / 2));
        host::Movie* movie = open((dir / "cut.smk").string());
        ASSERT_NE(movie, nullptr);
        for (int step = 0; step < 40 && movie->currentFrame + 1 < movie->frameCount; ++step)
            host::movieNextFrame(movie);
        // frameCount is read afresh at each step, since it may shrink when the data runs out. The
        // limit of 40 steps ends the loop even if the movie never reaches its end.
        EXPECT_EQ(movie->currentFrame + 1, movie->frameCount);
        EXPECT_GT(movie->frameCount, 3u);
        EXPECT_LT(movie->frameCount, 30u);
        host::movieClose(movie);
    }
}

TEST_F(MovieTest, AListNamingOtherFilesIsNotFollowed)
{
    // A concatenation list that would play another movie of the folder.
    write("clip.avi", forge::paletteMovie(), halves(3, 32, 16));
    testing_support::writeFile(dir / "list.smk", "ffconcat version 1.0\nfile 'clip.avi'\n");
    std::filesystem::path was = std::filesystem::current_path();
    // The list names its movie by a relative path, so the current folder is made the one holding
    // clip.avi. It belongs to the whole process and is put back before anything is checked.
    std::filesystem::current_path(dir.path());
    host::Movie* movie = host::movieOpen((dir / "list.smk").c_str(), 0, 0);
    std::filesystem::current_path(was);
    EXPECT_EQ(movie, nullptr);
    // When the test passes this hands over a null pointer, which movieClose has to accept.
    host::movieClose(movie);
}

TEST_F(MovieTest, TheNextFrameIsDueAfterTheMoviesOwnFramePeriod)
{
    struct Case {
        int framesPerSecond;
        std::uint64_t periodMs;
    } cases[] = {{20, 50}, {10, 100}, {25, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.framesPerSecond);
        std::string path = write("timed.smk", forge::paletteMovie(c.framesPerSecond), halves(4, 32, 16));
        // Set before opening, because the first period counts from then: at 20 frames a second the
        // next frame is due at 5050, and at 5049 movieWait must still return non-zero.
        testNow = 5000;
        host::Movie* movie = open(path);
        ASSERT_NE(movie, nullptr);
        testNow = 5000 + c.periodMs - 1;
        EXPECT_NE(host::movieWait(movie), 0u);
        testNow = 5000 + c.periodMs;
        EXPECT_EQ(host::movieWait(movie), 0u);
        // At 20 frames a second the frame due at 5050 is shown at 5120, so the next is due at
        // 5170, not at 5100.
        testNow += 70;  // shown late: the next period counts from now
        host::movieNextFrame(movie);
        EXPECT_NE(host::movieWait(movie), 0u);
        testNow += c.periodMs;
        EXPECT_EQ(host::movieWait(movie), 0u);
        host::movieClose(movie);
    }
}

TEST_F(MovieTest, NamesAreFoundWithoutRegardToLetterCase)
{
    write("Intro.smk", forge::paletteMovie(), halves(2, 32, 16));
    host::Movie* movie = open((dir / "INTRO.SMK").string());
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->frameCount, 2u);
    host::movieClose(movie);
}
