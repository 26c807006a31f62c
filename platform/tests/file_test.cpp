/*
 * Checks the file layer through its handles: reading, writing, seeking, errors and the search for
 * names. The fixture gives the tests their own program and user folders and points the environment
 * at them. Reads look in the user folder first and then in the program folder, while relative
 * names are created in the user folder. A failed transfer is fatal unless soft errors are set, so
 * the fatal cases run in a child process.
 */
#include "platform/file.h"

#include "host/dialog.h"
#include "tests/support/scoped_env.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runInChild;
using testing_support::ScopedEnv;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

// A program folder and a user folder of our own for every test.
class FileTest : public ::testing::Test {
protected:
    // The folders must be declared before the two environment entries, which take their paths when
    // they are built.
    TempDir program;
    TempDir data;
    ScopedEnv home{"MIRTHWICK_HOME", program.path().string()};
    ScopedEnv xdg{"XDG_DATA_HOME", data.path().string()};
    // This is just the path. The folder itself is not made here, and some tests rely on its
    // absence.
    fs::path user = data / "mirthwick";

    static void put(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        writeFile(path, bytes);
    }

    // Expects a handle at the start of its file: it asks for the full size, so from a later
    // position the read would come up short.
    static std::string readAll(FileHandle* h)
    {
        std::string bytes(fileSize(h), '\0');
        EXPECT_TRUE(fileRead(h, bytes.data(), static_cast<u32>(bytes.size())));
        return bytes;
    }
};

// Runs body in a child whose fatal-error dialog only prints its text, and
// checks that the child ended with a non-zero code after saying `message`.
void expectFatal(const std::function<void()>& body, const std::string& message)
{
    auto result = runInChild([&] {
        // The sink is set inside the child, so the parent's dialogs stay as they were. The text
        // goes to standard error, which is part of the output searched below.
        host::setDialogSink([](const host::DialogRequest& request) {
            std::fprintf(stderr, "%s\n", request.text.c_str());
            return request.closeResult;
        });
        body();
        return 99;  // the fatal error did not end the program
    });
    // Zero would mean a normal end, and 99 that body came back.
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.exitCode, 99);
    EXPECT_NE(result.output.find(message), std::string::npos) << result.output;
}

}  // namespace

TEST_F(FileTest, SoftErrorsNoteAShortReadUntilClearedThenItIsFatalAgain)
{
    put(program / "four.bin", "abcd");
    FileHandle* h = fileOpen("FOUR.BIN");
    ASSERT_NE(h, nullptr);
    // Without this the short read below would end the test program.
    fileSetSoftErrors(h);

    char buffer[10];
    EXPECT_FALSE(fileRead(h, buffer, 10));
    // The read failed but still used up the 4 bytes there were.
    EXPECT_EQ(fileTell(h), 4u);
    fileSeek(h, 0);
    EXPECT_FALSE(fileRead(h, buffer, 1)) << "a handle with its error set refuses every read";
    EXPECT_EQ(fileTell(h), 0u);

    // The result says whether an error was set, so a second call gives false.
    EXPECT_TRUE(fileClearError(h));
    EXPECT_FALSE(fileClearError(h));
    EXPECT_TRUE(fileRead(h, buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "abcd");

    // Clearing the error also left soft-error mode.
    expectFatal([&] { fileRead(h, buffer, 1); },
                "Fatal Error in fileRead on file \"FOUR.BIN\", error: Input past end of file");
    // The fatal read happened in the child, so the parent's handle can still be closed.
    EXPECT_TRUE(fileClose(h));
}

TEST_F(FileTest, ShortTransfersWithoutSoftErrorsAreFatal)
{
    put(program / "four.bin", "abcd");
    // The message repeats the name as the caller gave it, here in lower case and in the test above
    // in capitals.
    expectFatal(
        [] {
            char buffer[10];
            fileRead(fileOpen("four.bin"), buffer, 10);
        },
        "Fatal Error in fileRead on file \"four.bin\", error: Input past end of file");

    // Skipping leaves the test at this point, after the read half has been checked.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // /dev/full refuses all data for lack of space. The message names fileWrite, so the failure
    // has to show in the write itself and not first at closing.
    expectFatal([] { fileWrite(fileCreate("/dev/full"), "abcd", 4); },
                "Fatal Error in fileWrite on file \"/dev/full\", error: No space left on device");

    // In soft-error mode the same write only notes the error.
    FileHandle* h = fileCreate("/dev/full");
    ASSERT_NE(h, nullptr);
    fileSetSoftErrors(h);
    EXPECT_FALSE(fileWrite(h, "abcd", 4));
    // Even an empty write fails now, which shows that the error is looked at before the size.
    EXPECT_FALSE(fileWrite(h, "", 0)) << "refused while the error is set";
    EXPECT_TRUE(fileClearError(h));
    fileClose(h);
}

TEST_F(FileTest, AHandleOverBytesReadsLikeAFile)
{
    const std::string bytes = "0123456789";
    FileHandle* h = fileOpenBytes("memory.lvl", bytes.data(), static_cast<u32>(bytes.size()));
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->name, "memory.lvl");
    EXPECT_EQ(fileSize(h), 10u);
    fileSeek(h, 4);
    char got[4];
    ASSERT_TRUE(fileRead(h, got, 4));
    EXPECT_EQ(std::string(got, 4), "4567");
    // The position is 8 of 10, so the next read of 4 is short and would be fatal without soft
    // errors.
    fileSetSoftErrors(h);
    EXPECT_FALSE(fileRead(h, got, 4));
    EXPECT_FALSE(fileWrite(h, "x", 1));
    fileClose(h);
    EXPECT_FALSE(fs::exists(user)) << "nothing is written";
}

TEST_F(FileTest, HandlesRefuseTheOtherModeAndNullQuietly)
{
    put(program / "in.bin", "xyz");
    FileHandle* in = fileOpen("in.bin");
    FileHandle* out = fileCreate("out.bin");
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    char byte = 0;
    // Using a handle in the wrong mode just returns false. It is not fatal, though soft errors are
    // off, and it sets no error that would block the proper read below.
    EXPECT_FALSE(fileWrite(in, "a", 1));
    EXPECT_FALSE(fileRead(out, &byte, 1));
    EXPECT_FALSE(fileClearError(in)) << "a refusal is not an error";
    EXPECT_TRUE(fileRead(in, &byte, 1));
    EXPECT_EQ(byte, 'x');
    EXPECT_TRUE(fileWrite(out, "ok", 2));
    // Reading nothing succeeds.
    EXPECT_TRUE(fileRead(in, &byte, 0));
    EXPECT_TRUE(fileClose(in));
    EXPECT_TRUE(fileClose(out));
    // The contents are compared after closing, when nothing can still be held in a buffer.
    EXPECT_EQ(readFile(user / "out.bin"), "ok");

    EXPECT_FALSE(fileRead(nullptr, &byte, 1));
    EXPECT_FALSE(fileWrite(nullptr, &byte, 1));
    EXPECT_FALSE(fileClearError(nullptr));
    EXPECT_EQ(fileTell(nullptr), 0u);
    EXPECT_EQ(fileSize(nullptr), 0u);
    // Seek, flush and close on null must simply return; a crash here would end the whole test run.
    fileSeek(nullptr, 1);
    fileFlush(nullptr);
    EXPECT_FALSE(fileClose(nullptr));
}

TEST_F(FileTest, SeeksAndSizeMoveThePositionAsAsked)
{
    // Larger than the read buffer, so seeks land both inside and outside it.
    std::string bytes(10000, '\0');
    // The pattern repeats after 251 bytes, which does not divide 4096, so a position wrong by one
    // byte or by 4096 shows a different value.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    put(program / "big.bin", bytes);
    FileHandle* h = fileOpen("big.bin");
    ASSERT_NE(h, nullptr);
    char first[3];
    // Moves the position to 3, where the first step expects it.
    ASSERT_TRUE(fileRead(h, first, 3));

    enum Op { Seek, SeekCur, SeekEnd, Size };
    struct Step {
        Op op;
        i32 offset;
        u32 position;  // expected afterwards
    };
    // The steps form a chain, as relative seeks start where the step before ended: 3 + 100 = 103,
    // then 103 - 50 = 53. A target before the start is ignored: Seek -5 and SeekCur -20000 both
    // leave 10000. Asking for the size does not move the position.
    const Step steps[] = {
        {Size, 0, 3},         {SeekCur, 100, 103},   {SeekCur, -50, 53},    {Seek, 9000, 9000},
        {Size, 0, 9000},      {SeekCur, -8990, 10},  {SeekEnd, -1, 9999},   {SeekEnd, 0, 10000},
        {Seek, -5, 10000},    {SeekCur, -20000, 10000}, {Seek, 4096, 4096}, {SeekCur, 0, 4096},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "op " << s.op << " offset " << s.offset);
        switch (s.op) {
        case Seek: fileSeek(h, s.offset); break;
        case SeekCur: fileSeekCur(h, s.offset); break;
        case SeekEnd: fileSeekEnd(h, s.offset); break;
        case Size: EXPECT_EQ(fileSize(h), 10000u); break;
        }
        ASSERT_EQ(fileTell(h), s.position);
        char byte;
        // At 10000 there is no byte left, and reading there would be fatal.
        if (s.position < bytes.size()) {
            ASSERT_TRUE(fileRead(h, &byte, 1));
            EXPECT_EQ(byte, bytes[s.position]);
            // Takes back the byte just read, so that the next step starts from s.position.
            fileSeekCur(h, -1);
        }
    }

    // A read larger than the buffer, after a buffered one.
    fileSeek(h, 1);
    std::string got(9000, '\0');
    // The two reads must join without a gap or a repeat: 10 + 8990 bytes from position 1 end at
    // 9001.
    ASSERT_TRUE(fileRead(h, got.data(), 10));
    ASSERT_TRUE(fileRead(h, got.data() + 10, 8990));
    EXPECT_EQ(got, bytes.substr(1, 9000));
    EXPECT_EQ(fileTell(h), 9001u);
    fileClose(h);
}

TEST_F(FileTest, ExistsOnlyForFiles)
{
    put(program / "levels" / "bridge1.lvl", "L");
    // Names may use backslashes and any case; the file on disk has forward slashes and small
    // letters.
    EXPECT_TRUE(fileExists("LEVELS\\Bridge1.LVL"));
    // A folder is not a file, with or without a separator at the end.
    EXPECT_FALSE(fileExists("levels"));
    EXPECT_FALSE(fileExists("Levels\\"));
    EXPECT_FALSE(fileExists("levels\\missing.lvl"));
    EXPECT_FALSE(fileExists(program.path().c_str()));
    EXPECT_FALSE(fileExists(""));
    EXPECT_FALSE(fileExists(nullptr));
    EXPECT_TRUE(fileExists((program / "levels" / "bridge1.lvl").c_str()));
}

TEST_F(FileTest, ASpecialFileIsMissingAndNeverWaitedOn)
{
    fs::create_directories(program / "levels");
    ASSERT_EQ(mkfifo((program / "levels" / "fifo.lvl").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((program / "Mirthwick.cfg").c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here. The exit
    // code tells which call accepted a special file: 2 for fileExists, 3 for fileOpen.
    auto result = runInChild([] {
        alarm(testing_support::kChildLimitSeconds);  // an open that waits ends the child instead of the test
        if (fileExists("levels\fifo.lvl") || fileExists("/dev/null"))
            return 2;
        if (fileOpen("levels\fifo.lvl") || fileOpen("Mirthwick.cfg") || fileOpen("/dev/zero"))
            return 3;
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST_F(FileTest, NamesAreFoundWithoutRegardToCaseInBothFolders)
{
    put(program / "levels" / "bridge1.lvl", "shipped level");
    put(program / "mirthwick.cfg", "shipped config");

    FileHandle* h = fileOpen("LEVELS\\Bridge1.LVL");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(readAll(h), "shipped level");
    fileClose(h);

    // The first write makes the user folder; later reads find it first.
    EXPECT_FALSE(fs::exists(user));
    h = fileCreate("Mirthwick.cfg");
    ASSERT_NE(h, nullptr);
    fileWrite(h, "mine", 4);
    fileClose(h);
    EXPECT_EQ(readFile(user / "Mirthwick.cfg"), "mine");
    // Creating a file of the same name leaves the shipped one untouched.
    EXPECT_EQ(readFile(program / "mirthwick.cfg"), "shipped config");
    // Both folders now hold a match, and the user's file wins.
    h = fileOpen("MIRTHWICK.CFG");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(readAll(h), "mine");
    fileClose(h);

    // A created name reuses the file that differs only in case.
    h = fileCreate("MIRTHWICK.cfg");
    ASSERT_NE(h, nullptr);
    fileWrite(h, "again", 5);
    fileClose(h);
    EXPECT_EQ(readFile(user / "Mirthwick.cfg"), "again");
    // A single entry proves that the old file was written again and no second spelling was added
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(user), fs::directory_iterator()), 1);

    // A folder of the program's data takes new files in the user folder; a
    // folder that exists nowhere does not.
    h = fileCreate("Levels\\Custom.lvl");
    ASSERT_NE(h, nullptr);
    fileClose(h);
    // The new folder takes its spelling from the name asked for, not from the program's "levels".
    EXPECT_TRUE(fs::exists(user / "Levels" / "Custom.lvl"));
    EXPECT_TRUE(fileExists("levels\\custom.lvl"));
    EXPECT_TRUE(fileExists("levels\\bridge1.lvl")) << "the program folder still shows through";
    EXPECT_EQ(fileCreate("nowhere\\x.bin"), nullptr);
    // The refused name must not leave an empty folder behind.
    EXPECT_FALSE(fs::exists(user / "nowhere"));

    // Absolute names stay where they point.
    fs::path outside = program / "elsewhere.bin";
    h = fileCreate(outside.c_str());
    ASSERT_NE(h, nullptr);
    fileWrite(h, "abs", 3);
    fileClose(h);
    EXPECT_EQ(readFile(outside), "abs");
    EXPECT_FALSE(fs::exists(user / "elsewhere.bin"));
}

TEST_F(FileTest, OverlongNamesAreRefused)
{
    std::string folder = program.path().string() + "/";
    // The subtraction below is unsigned and would wrap if the folder's path were longer than
    // FILE_NAME_MAX.
    ASSERT_LT(folder.size(), 200u);
    // Fills the path to exactly FILE_NAME_MAX characters, the longest name accepted; one more is
    // refused.
    std::string fits = folder + std::string(FILE_NAME_MAX - folder.size(), 'n');
    std::string tooLong = fits + "n";
    put(fits, "edge");
    // The overlong file really exists, so the refusals below come from the length and not from a
    // missing file.
    put(tooLong, "over");

    FileHandle* h = fileOpen(fits.c_str());
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->name, fits.c_str());
    fileClose(h);
    EXPECT_TRUE(fileExists(fits.c_str()));

    EXPECT_EQ(fileOpen(tooLong.c_str()), nullptr);
    EXPECT_EQ(fileCreate(tooLong.c_str()), nullptr);
    EXPECT_FALSE(fileExists(tooLong.c_str()));
    EXPECT_EQ(fileCreate(std::string(5000, 'x').c_str()), nullptr);
    // The refused fileCreate must not have emptied the file.
    EXPECT_EQ(readFile(tooLong), "over");
}
