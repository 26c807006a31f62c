/*
 * Runs the crash handler in child processes, because a handled crash ends the process it happens
 * in. The parent then judges the child by its exit code or signal, its output and the log file.
 */
#include "host/crash.h"

#include "tests/support/testing.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

using testing_support::runInChild;

namespace {

// Stands in for the real report: the first word tells the log's copy from the console's, and
// registers are reduced to whether there are any.
std::size_t stubReport(const host::CrashInfo& info, bool forLog, char* buffer, std::size_t capacity)
{
    int n = std::snprintf(buffer, capacity, "%s code=%X write=%d fault=%zX registers=%d\n", forLog ? "log" : "console",
                          info.code, info.writeAccess, static_cast<size_t>(info.faultAddress), info.registerCount > 0);
    return static_cast<std::size_t>(n);
}

}  // namespace

TEST(CrashHandler, WritesTheReportToTheLogAndStandardErrorAndEnds)
{
    testing_support::TempDir dir;
    std::string logPath = (dir / "crash.log").string();
    auto child = runInChild([&] {
        std::FILE* log = std::fopen(logPath.c_str(), "w");
        host::setCrashLogFd(fileno(log));
        host::installCrashHandler(stubReport);
        *reinterpret_cast<volatile int*>(std::strtoul("0x30", nullptr, 16)) = 1;
        return 0;
    });
    EXPECT_EQ(child.exitCode, host::kCrashExitBase + SIGSEGV);
    // The child's write to address 0x30 gives write=1 and fault=30, as %zX prints no prefix.
    EXPECT_EQ(child.output, "console code=C0000005 write=1 fault=30 registers=1\n");
    EXPECT_EQ(testing_support::readFile(logPath), "log code=C0000005 write=1 fault=30 registers=1\n");
}

TEST(CrashHandler, PassesOnWhatItDoesNotReport)
{
    // A fault signal sent by a process, not raised by an instruction, and a
    // breakpoint, take their default course: the process dies of them.
    for (int signal : {SIGSEGV, SIGFPE, SIGTRAP}) {
        auto child = runInChild([signal] {
            host::installCrashHandler(stubReport);
            raise(signal);
            return 0;
        });
        // Had the handler swallowed the signal, the child would have returned 0 instead of dying
        // by it.
        EXPECT_EQ(child.signal, signal);
        EXPECT_EQ(child.output, "");
    }
}
