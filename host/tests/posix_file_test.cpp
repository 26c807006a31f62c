#include "host/posix_file.h"

#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

using testing_support::runInChild;

namespace {

void onAlarm(int) {}

// Interrupts the process every millisecond, with calls not restarted, so
// that blocking reads and writes keep failing with EINTR.
void interruptOften()
{
    struct sigaction action {};
    action.sa_handler = onAlarm;
    sigaction(SIGALRM, &action, nullptr);
    itimerval timer{{0, 1000}, {0, 1000}};
    setitimer(ITIMER_REAL, &timer, nullptr);
}

}  // namespace

TEST(PosixFile, TransfersGoOnOverPiecesAndInterruptions)
{
    auto result = runInChild([] {
        interruptOften();
        int fds[2];
        if (pipe(fds) != 0)
            return 2;

        // A read that arrives in pieces.
        std::thread writer([&] {
            host::writeBytes(fds[1], "abc", 3);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            host::writeBytes(fds[1], "def", 3);
        });
        char got[6];
        host::Transfer t = host::readBytes(fds[0], got, 6, sizeof got);
        writer.join();
        if (t.done != 6 || t.error != 0 || std::string(got, 6) != "abcdef")
            return 3;

        // A write larger than the pipe holds, taken out slowly.
        std::string big(300000, '\0');
        for (size_t i = 0; i < big.size(); ++i)
            big[i] = static_cast<char>(i % 253);
        std::string received;
        std::thread reader([&] {
            char chunk[50000];
            while (received.size() < big.size()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                host::Transfer r = host::readBytes(fds[0], chunk, 1, sizeof chunk);
                if (r.done == 0)
                    break;
                received.append(chunk, r.done);
            }
        });
        t = host::writeBytes(fds[1], big.data(), big.size());
        host::closeFile(fds[1]);
        reader.join();
        if (t.done != big.size() || t.error != 0 || received != big)
            return 4;

        // The end of the input is not an error.
        t = host::readBytes(fds[0], got, 1, 1);
        return t.done == 0 && t.error == 0 ? 0 : 5;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
}

TEST(PosixFile, OnlyRegularFilesOpenAndNoneMakesTheOpenWait)
{
    testing_support::TempDir dir;
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    testing_support::writeFile(dir / "file", "12345");
    // In a child, so that a open that waits shows as a timeout rather than a
    // test program that never ends.
    auto result = runInChild([&] {
        alarm(testing_support::kChildLimitSeconds);
        const std::string folder = dir.path().string();
        for (const std::string& path : {fifo, folder, std::string("/dev/null")}) {
            if (host::openForReading(path) >= 0 || (path != "/dev/null" && host::createForWriting(path) >= 0))
                return 2;
            std::string bytes, error;
            if (host::readRegularFile(path, bytes, 100, &error) || error.empty())
                return 3;
        }
        std::string bytes, error;
        if (!host::readRegularFile((dir / "file").string(), bytes, 5, &error) || bytes != "12345")
            return 4;
        if (host::readRegularFile((dir / "file").string(), bytes, 4, &error) || error != "larger than 4 bytes")
            return 5;
        return host::isRegularFile((dir / "file").string()) && !host::isRegularFile(fifo) ? 0 : 6;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(testing_support::readFile(dir / "file"), "12345");
}

// A file opened for reading and writing keeps what it held and takes
// writes anywhere; created, it starts empty; a folder is refused.
TEST(PosixFile, ReadWriteOpensKeepOrTruncateTheFile)
{
    testing_support::TempDir dir;
    const std::string path = (dir / "rw.bin").string();
    testing_support::writeFile(path, "abcdef");

    int fd = host::openForReadWrite(path);
    ASSERT_GE(fd, 0);
    int error = 0;
    EXPECT_EQ(host::seekFile(fd, 2, host::SeekFrom::Start, &error), 2);
    EXPECT_EQ(host::writeBytes(fd, "XY", 2).done, 2u);
    char got[6];
    host::seekFile(fd, 0, host::SeekFrom::Start, &error);
    EXPECT_EQ(host::readBytes(fd, got, 6, 6).done, 6u);
    EXPECT_EQ(std::string(got, 6), "abXYef");
    host::closeFile(fd);

    fd = host::createForReadWrite(path);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(host::fileLength(fd), 0);
    EXPECT_EQ(host::writeBytes(fd, "12", 2).done, 2u);
    host::seekFile(fd, 0, host::SeekFrom::Start, &error);
    EXPECT_EQ(host::readBytes(fd, got, 2, 2).done, 2u);
    EXPECT_EQ(std::string(got, 2), "12");
    host::closeFile(fd);

    EXPECT_EQ(host::openForReadWrite(dir.path().string()), -1);
    EXPECT_EQ(host::openForReadWrite((dir / "missing").string()), -1);
}
