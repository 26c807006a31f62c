/*
 * Checks the raw memory calls: new bytes are zero, sizes are shown in kilobytes with grouped
 * digits, and a failed allocation is put to the user. The first three tests work in the test
 * process on real blocks or given figures. The last needs a process that can run out of memory and
 * be ended, so a child case provokes the failure, answers the dialog and writes a log, which the
 * parent then checks together with the output.
 */
#include "platform/memory.h"
#include "platform/out_of_memory.h"

#include "host/dialog.h"
#include "platform/tests/child_case.h"
#include "platform/tests/platform_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/resource.h>

TEST(SystemMemory, IsZeroFilledAlsoWhenItGrows)
{
    auto* p = static_cast<u8*>(winAllocRaw(16));
    for (int i = 0; i < 16; ++i)
        ASSERT_EQ(p[i], 0);
    // Filled with 9 so that the bytes carried over can be told from those added when the block
    // grows.
    std::memset(p, 9, 16);
    // The block may move, so the returned pointer replaces the old one. Bytes 0 to 15 must still
    // be 9, and 16 to 4095 must be zero.
    p = static_cast<u8*>(winReAllocRaw(p, 4096));
    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ(p[i], i < 16 ? 9 : 0) << i;
    p = static_cast<u8*>(winReAllocRaw(p, 8));
    EXPECT_EQ(p[7], 9);
    winFreeRaw(p);
    // Freeing null does nothing, and growing null in the next line gives a new zero-filled block.
    winFreeRaw(nullptr);
    p = static_cast<u8*>(winReAllocRaw(nullptr, 32));
    EXPECT_EQ(p[31], 0);
    winFreeRaw(p);
}

TEST(SystemMemory, ShowsKilobytesInGroupsOfThree)
{
    // Half a kilobyte rounds up: 511 bytes give 0 and 512 give 1. A dot parts the thousands, and
    // 999 needs none.
    struct Case {
        i64 bytes;
        const char* text;
    } cases[] = {
        {0, "0"},      {511, "0"},         {512, "1"},          {1000 * 1024, "1.000"},
        {-2048, "-2"}, {999 * 1024, "999"}, {1234567LL * 1024, "1.234.567"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memFormatKb(c.bytes), c.text) << c.bytes;
}

TEST(SystemMemory, OutOfMemoryTextGivesTheFigures)
{
    useTestAppInfo();
    host::MemoryStatus status;
    // Worked out in 64 bits, because about 16.8 billion bytes do not fit in 32.
    status.physicalTotal = 16000ULL * 1024 * 1024;
    status.physicalFree = 1024 * 1024;
    status.swapTotal = 2048 * 1024;
    status.swapFree = 512 * 1024;
    status.loadPercent = 99;
    std::string text = memOutOfMemoryText(2 * 1024 * 1024, status);
    EXPECT_EQ(text.rfind("Mirthwick has run out of memory!\nCould not allocate 2.048 KB memory block\n\n", 0), 0u) << text;
    // The figures follow from the status: 1.024 + 512 = 1.536 KB free, and less the 2.048 KB
    // required that leaves -512 KB. The leading blanks are part of the check, since they line the
    // numbers up at the right.
    for (const char* row : {"\n          1.024 KB Physical free\n", "\n+           512 KB Swap file free\n",
                            "\n          1.536 KB Free memory\n", "\n-         2.048 KB Required\n",
                            "\n           -512 KB Difference\n", "\n     16.384.000 KB Physical memory\n",
                            "\n          2.048 KB Swap file\n", "\n  99% Memory load\n",
                            "You can make more memory available now and press the retry button.\n"})
        EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
}

// A system allocation of 3.75 GB fails: the sanitizer is told to refuse it,
// or, without one, the address space is limited.
CHILD_CASE(RawAllocationFails)
{
#if !defined(__SANITIZE_ADDRESS__)
    // One gigabyte of address space for the whole process, well below the request. The address
    // sanitizer reserves far more than that for itself, so its build uses the sanitizer's own
    // options instead.
    rlimit limit{1u << 30, 1u << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    useTestAppInfo();
    logSetFile(fileCreate(std::getenv("MW_TEST_LOG")));
    // Puts each line in the file as it is written, so the parent can read it however the child
    // ends.
    logFlushEachLine = 1;
    int shown = 0;
    host::setDialogSink([&](const host::DialogRequest& r) {
        // The inner search finds the first line feed and the outer one the second, so just the
        // first two lines of the text are printed.
        std::fprintf(stderr, "<dialog %d: %s> %s\n", r.templateId, r.title.c_str(),
                     r.text.substr(0, r.text.find('\n', r.text.find('\n') + 1)).c_str());
        return shown++ == 0 ? 0 : 1;  // Retry, then Cancel
    });
    // 0xF0000000 bytes divided by 1024 are 3932160 KB. Cancel ends the program inside this call,
    // so reaching the return would give 0 where the parent expects kExitError.
    winAllocRaw(0xF0000000);
    return 0;
}

TEST(SystemMemory, AFailedAllocationAsksTheUserAndCancelEndsTheProgram)
{
    testing_support::TempDir dir;
    std::string logPath = (dir / "child.log").string();
    // The last argument limits one allocation to 1024 MB under the sanitizer and makes a larger
    // one return null instead of stopping the program.
    auto child = runChildCase("RawAllocationFails", {"MW_TEST_LOG=" + logPath},
                              "allocator_may_return_null=1:max_allocation_size_mb=1024");
    EXPECT_EQ(child.exitCode, kExitError) << child.output;
    std::string dialog = "<dialog 143: Out of Memory> Mirthwick has run out of memory!\n"
                         "Could not allocate 3.932.160 KB memory block\n";
    size_t first = child.output.find(dialog);
    ASSERT_NE(first, std::string::npos) << child.output;
    EXPECT_NE(child.output.find(dialog, first + 1), std::string::npos) << "shown again after Retry";
    // The negotiation is logged once although the dialog came up twice, so a retry adds no line.
    // The log shows the size without dots, unlike the dialog.
    EXPECT_EQ(testing_support::logBeforeShutdown(testing_support::readFile(logPath)),
              "WIN: Could not allocate 3932160 KB memory block, negotiating with user\r\n"
              "WIN: Amnesia Error: Out of memory, user canceled memory request\r\n");
}
