/*
 * Tests the loading of the FFmpeg libraries at run time into a table of function pointers. One
 * test loads the names the build expects and calls through the table; the other swaps in one wrong
 * library at a time and checks the error text and that the table stays empty.
 */
#include "host/ffmpeg_library.h"

#include <gtest/gtest.h>

using host::FfmpegLibrary;
using host::FfmpegLibraryNames;

TEST(FfmpegLibrary, BindsEveryFunctionOfTheBuiltVersionOnce)
{
    FfmpegLibrary library;
    std::string why;
    ASSERT_TRUE(host::loadFfmpegLibrary(host::ffmpegBuiltLibraryNames(), &library, &why)) << why;
// The function lists apply this macro to each name they hold, so av_strerror becomes a null check
// on library.av_strerror that prints "av_strerror" when it fails.
#define MW_EXPECT_BOUND(name) EXPECT_NE(library.name, nullptr) << #name;
    MW_FFMPEG_AVUTIL_FUNCTIONS(MW_EXPECT_BOUND)
    MW_FFMPEG_SWRESAMPLE_FUNCTIONS(MW_EXPECT_BOUND)
    MW_FFMPEG_AVCODEC_FUNCTIONS(MW_EXPECT_BOUND)
    MW_FFMPEG_AVFORMAT_FUNCTIONS(MW_EXPECT_BOUND)
#undef MW_EXPECT_BOUND
    // What the table calls is the library itself.
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // AVERROR turns the errno value into FFmpeg's negative error code, and 0 means a description
    // was found.
    ASSERT_EQ(library.av_strerror(AVERROR(ENOENT), text, sizeof text), 0);
    EXPECT_STREQ(text, "No such file or directory");

    const FfmpegLibrary* shared = host::ffmpegLibrary(&why);
    ASSERT_NE(shared, nullptr) << why;
    // A second call must give the same table, not load another.
    EXPECT_EQ(host::ffmpegLibrary(), shared);
    EXPECT_EQ(shared->avformat_open_input, library.avformat_open_input);
}

// A library that is missing, or that lacks a function, is named in the
// error, and the table handed in is left as it was.
TEST(FfmpegLibrary, NamesWhatCannotBeLoaded)
{
    // Each case replaces one of these names, so the failure can come only from that library.
    const FfmpegLibraryNames built = host::ffmpegBuiltLibraryNames();
    const std::string missing = "libmw-no-such-library.so.1";
    struct Case {
        const char* what;
        FfmpegLibraryNames names;
        std::string error;
    } cases[] = {
        {"no avutil", {missing, built.swresample, built.avcodec, built.avformat}, "library " + missing},
        {"no swresample", {built.avutil, missing, built.avcodec, built.avformat}, "library " + missing},
        {"no avcodec", {built.avutil, built.swresample, missing, built.avformat}, "library " + missing},
        {"no avformat", {built.avutil, built.swresample, built.avcodec, missing}, "library " + missing},
        // A library that loads but is not the one asked for.
        {"avutil for avformat", {built.avutil, built.swresample, built.avcodec, built.avutil},
         "library " + built.avutil + " has no av_find_best_stream"},
        {"zlib for swresample", {built.avutil, "libz.so.1", built.avcodec, built.avformat},
         "library libz.so.1 has no swr_alloc_set_opts2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FfmpegLibrary library;
        std::string why;
        EXPECT_FALSE(host::loadFfmpegLibrary(c.names, &library, &why));
        EXPECT_NE(why.find(c.error), std::string::npos) << why;
        // In the avformat cases the three libraries before it are good, so a null av_strerror
        // shows that no partly filled table was handed out.
        EXPECT_EQ(library.av_strerror, nullptr);
        EXPECT_EQ(library.avformat_open_input, nullptr);
    }
}
