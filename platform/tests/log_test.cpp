/*
 * Checks what logPrintf puts into the log file, and what winMessage and winFatalError show and
 * log. Tests that stay in the process read the file back through LogCapture. Those that end the
 * process or write to a full device run in a child with its own log file and dialog sink, and the
 * parent judges the child by exit code, output and log. The sink and logFlushEachLine are
 * process-wide, so a test that changes them in the parent sets them back.
 */
#include "platform/log.h"

#include "host/dialog.h"
#include "platform/tests/platform_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using testing_support::runInChild;

TEST(Log, EndsLinesWithCrLfAndFormatsOnce)
{
    LogCapture log;
    logPrintf("LOG: %s", "100% sure");
    logPrintf("plain %d%%", 5);
    logPrintf("%s", "");
    logPrintf("%s", std::string(5000, 'a').c_str());
    // A percent sign in an argument is not formatted again, an empty message still gives a line,
    // and a message of 5000 characters is cut to 2047 before the CR LF.
    EXPECT_EQ(log.text(), "LOG: 100% sure\r\nplain 5%\r\n\r\n" + std::string(2047, 'a') + "\r\n");
}

TEST(Log, SafeLogPutsEachLineOnDiskAtOnce)
{
    LogCapture log;
    logFlushEachLine = 1;
    logPrintf("WIN: first");
    EXPECT_EQ(testing_support::logBeforeShutdown(testing_support::readFile(log.path())), "WIN: first\r\n");
    logFlushEachLine = 0;
}

TEST(Log, LinesFromSeveralThreadsNeverInterleave)
{
    LogCapture log;
    constexpr int kThreads = 4, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                logPrintf("NET: thread %d line %d %s", t, i, std::string(100, char('a' + t)).c_str());
        });
    for (auto& thread : threads)
        thread.join();
    // The line number each thread must show next. Threads may take turns in any order, but the
    // lines of one thread have to count 0, 1, 2 without a gap.
    std::vector<int> next(kThreads, 0);
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), size_t{kThreads * kLines});
    for (const std::string& line : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "NET: thread %d line %d", &t, &i), 2) << line;
        ASSERT_EQ(i, next[t]++);
        // The tail is a space and 100 copies of the thread's letter, 101 characters; another
        // thread's letter in it would mean that two lines were mixed.
        EXPECT_EQ(line.substr(line.size() - 101), " " + std::string(100, char('a' + t)));
    }
}

TEST(Log, StopsAtItsSizeLimitWithOneLineSayingTheRestIsCut)
{
    constexpr size_t kCap = size_t{16} << 20;
    const std::string cut = "LOG: the log has reached its size limit; the rest of this run is cut";
    LogCapture log;
    // With 16 characters of prefix and the CR LF a line takes 2018 bytes, so 8313 lines fit into
    // 16777216 bytes and 8400 pass the limit.
    const std::string filler(2000, 'x');
    // Enough lines to pass the limit, and as many again after it.
    for (int i = 0; i < 2 * 8400; ++i)
        logPrintf("GFX: line %05d %s", i, filler.c_str());
    std::vector<std::string> lines = log.lines();
    ASSERT_GT(lines.size(), 8000u);
    EXPECT_EQ(lines.back(), cut);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), cut), 1);
    // Every line before it is whole, in order.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        ASSERT_EQ(lines[i], "GFX: line " + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i) + " " +
                                filler);
    const std::string all = testing_support::readFile(log.path());
    EXPECT_LE(all.size(), kCap);
    // The gap may hold one refused line of 2018 bytes and the 69 bytes of the closing line, but
    // hardly more, so a log that gives up early fails here.
    EXPECT_GT(all.size(), kCap - 2100);

    // A new log file starts empty of that limit.
    logSetFile(fileCreate(log.path().c_str()));
    logPrintf("WIN: again");
    EXPECT_EQ(log.text(), "WIN: again\r\n");
}

TEST(Log, FailingWritesDropLinesAndCarryOn)
{
    auto child = runInChild([] {
        logSetFile(fileCreate("/dev/full"));
        // Without a flush per line, the three short lines could sit in a buffer and meet the
        // device's error only once.
        logFlushEachLine = 1;
        for (int i = 0; i < 3; ++i)
            logPrintf("WIN: line %d", i);
        logSetFile(nullptr);
        return 7;
    });
    EXPECT_EQ(child.exitCode, 7) << child.output;
    // Said once on standard error, where the player can see it.
    const std::string said = "the log file \"/dev/full\" cannot be written (No space left on device); lines are lost\n";
    EXPECT_NE(child.output.find(said), std::string::npos) << child.output;
    // The first and the last occurrence are the same one, so three failed lines gave a single
    // complaint.
    EXPECT_EQ(child.output.find(said), child.output.rfind(said)) << child.output;
}

TEST(Message, LogsAndShowsInformationThenReturns)
{
    useTestAppInfo();
    std::vector<host::DialogRequest> shown;
    host::setDialogSink([&](const host::DialogRequest& r) {
        shown.push_back(r);
        return 0;
    });
    LogCapture log;
    winMessage("Animation %s not found.", "Pim\\Anvil");
    // The sink refers to the local vector and must not outlast it.
    host::setDialogSink({});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Information");
    EXPECT_EQ(shown[0].text, "Animation Pim\\Anvil not found.");
    EXPECT_EQ(log.text(), "WIN: Application notified message: Animation Pim\\Anvil not found.\r\n");
}

namespace {

// Prints every dialog to standard error, so the parent sees what was shown.
void printDialogs(const std::function<void()>& whileShown = {})
{
    // The callback is copied, because the sink outlives this call. It runs while the fatal error
    // still waits for the dialog's answer.
    host::setDialogSink([whileShown](const host::DialogRequest& r) {
        std::fprintf(stderr, "<dialog %d: %s>\n%s\n</dialog>\n", r.templateId, r.title.c_str(), r.text.c_str());
        if (whileShown)
            whileShown();
        return 0;
    });
}

}  // namespace

TEST(FatalError, LogsShowsTheErrorAndEndsWithAFailureCode)
{
    LogCapture log;
    auto child = runInChild([&]() -> int {
        useTestAppInfo();
        logSetFile(fileCreate(log.path().c_str()));
        printDialogs();
        winFatalError("Level %s is damaged", "bridge1.lvl");
    });
    EXPECT_EQ(child.exitCode, kExitError);
    EXPECT_NE(child.output.find("<dialog 123: Application Error>\n"
                                "Mirthwick signaled the following internal error:\n\nLevel bridge1.lvl is damaged\n"),
              std::string::npos)
        << child.output;
    EXPECT_EQ(testing_support::logBeforeShutdown(testing_support::readFile(log.path())), "WIN: Application notified error: Level bridge1.lvl is damaged\r\n");
}

TEST(FatalError, ASecondOneWaitsAndANestedOneEndsAtOnce)
{
    LogCapture log;
    // Another thread's fatal error while the first dialog is open: it waits,
    // and only the first one is shown and logged.
    auto child = runInChild([&]() -> int {
        logSetFile(fileCreate(log.path().c_str()));
        printDialogs([] {
            // Detached rather than joined: the second error waits for the first, and the first
            // waits for this callback, so a join would never end.
            std::thread([] { winFatalError("second"); }).detach();
            // Gives the other thread time to reach its fatal error while the dialog is still open.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        });
        winFatalError("first");
    });
    EXPECT_EQ(child.exitCode, kExitError);
    EXPECT_EQ(testing_support::logBeforeShutdown(testing_support::readFile(log.path())), "WIN: Application notified error: first\r\n");

    // A fatal error raised on the same thread while the first one is under
    // way ends the process there and then.
    child = runInChild([&]() -> int {
        printDialogs([] {
            winFatalError("nested");
        });
        winFatalError("first");
    });
    EXPECT_EQ(child.exitCode, kExitError);
    EXPECT_EQ(child.output.find("nested"), std::string::npos);
}
