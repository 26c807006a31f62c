/*
 * Checks how the processor is named and logged, and that block copies may overlap. The naming test
 * feeds cpuProcessorName fixed identities, so it gives the same result on any machine. The
 * detection test runs cpuDetect on the real processor and can therefore check just the form of its
 * log lines and their agreement with the cpu variables.
 */
#include "platform/cpu_name.h"
#include "platform/memory.h"

#include "platform/tests/platform_testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

TEST(Cpu, NamesTheProcessorByMakerFamilyAndModel)
{
    // The texts are compared whole, including the space many of them end with. A missing
    // coprocessor adds a suffix, but the 486 row without one says SX instead. "AMD ISBETTER"
    // counts as AMD, and a maker that is not known keeps just its family number.
    struct Case {
        const char* vendor;
        u32 family, model;
        bool mmx;
        u8 coprocessor;
        const char* name;
    } cases[] = {
        {"GenuineIntel", 6, 15, true, COPROCESSOR_PRESENT, "Intel Pentium II processor "},
        {"GenuineIntel", 6, 1, false, COPROCESSOR_PRESENT, "Intel Pentium Pro processor "},
        {"AuthenticAMD", 15, 1, true, COPROCESSOR_PRESENT, "AMD Unknown processor, type 15 "},
        {"AuthenticAMD", 6, 1, true, COPROCESSOR_PRESENT, "AMD Pentium Pro MMX processor "},
        {"AuthenticAMD", 5, 5, false, COPROCESSOR_PRESENT, "AMD K5 (Model 5) processor "},
        {"AuthenticAMD", 5, 7, true, COPROCESSOR_PRESENT, "AMD K6 (Model 7) MMX processor "},
        {"AMD ISBETTER", 5, 8, true, COPROCESSOR_PRESENT, "AMD K6 3D (Model 8) MMX processor "},
        {"AuthenticAMD", 5, 9, true, COPROCESSOR_NONE, "AMD K6+ 3D (Model 9) MMX processor (without coprocessor)"},
        {"CyrixInstead", 6, 0, true, COPROCESSOR_PRESENT, "Cyrix M2-MMX processor "},
        {"CyrixInstead", 5, 2, false, COPROCESSOR_PRESENT, "Cyrix 6x86 processor "},
        {"CyrixInstead", 4, 0, false, COPROCESSOR_PRESENT, "Cyrix 5x86 processor"},
        {"NexGenDriven", 5, 0, false, COPROCESSOR_NONE, "NexGen Nx586 processor (without coprocessor)"},
        {"UMC UMC UMC ", 4, 1, false, COPROCESSOR_NONE, "United Microelectronics Corporation 486SX processor "},
        {"GenuineIntel", 4, 8, false, COPROCESSOR_PRESENT, "Intel 486DX processor "},
        {"GenuineIntel", 5, 4, true, COPROCESSOR_PRESENT, "Intel Pentium MMX processor "},
        {"GenuineIntel", 3, 0, false, COPROCESSOR_387, "Intel 386 processor with 387 coprocessor unit"},
        {"HygonGenuine", 15, 0, true, COPROCESSOR_PRESENT, "Unknown processor, type 15 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cpuProcessorName(c.vendor, c.family, c.model, c.mmx, c.coprocessor), c.name) << c.vendor << " " << c.family;
}

TEST(Cpu, DetectionLogsWhatItFoundUnlessSwitchedOff)
{
    {
        LogCapture log;
        // The switch is global, so it has to go back to 1 before the second half and later tests.
        winUseCpuCheck = 0;
        cpuDetect();
        winUseCpuCheck = 1;
        EXPECT_EQ(log.text(), "");
        // Zero tells a skipped detection from a real one, which gives at least 4 on x86.
        EXPECT_EQ(cpuFamily, 0);
    }
    LogCapture log;
    cpuDetect();
    auto lines = log.lines();
#if defined(__x86_64__) || defined(__i386__)
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("CPU: ", 0), 0u);
    EXPECT_NE(lines[0].find("processor"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].substr(lines[0].size() - 6), " found") << lines[0];
    // A vendor ID has 12 characters; the thirteenth place is for the terminator, and the %12 below
    // keeps to that.
    char vendor[13];
    unsigned family, model, stepping, features;
    char tail[32];
    EXPECT_EQ(std::sscanf(lines[1].c_str(), "CPU: Processor Vendor ID '%12[^']', Family %u, Model %u, Stepping %u", vendor,
                          &family, &model, &stepping),
              4)
        << lines[1];
    EXPECT_EQ(family, cpuFamily);
    // Every x86-64 processor has its FPU and MMX.
    ASSERT_EQ(std::sscanf(lines[2].c_str(), "CPU: Processor Features %8X %31[^\n]", &features, tail), 2) << lines[2];
    EXPECT_STREQ(tail, "(FPU, MMX)");
    EXPECT_EQ(cpuHasMMX, 1);
    EXPECT_EQ(cpuHasFPU, 1);
    EXPECT_GE(cpuFamily, 4);
#else
    // Other processors get the first line and a notice, with no vendor or feature lines.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "CPU: CPUID Not supported, no more information available");
#endif
}

TEST(Cpu, BlockCopyHandlesOverlap)
{
    std::vector<u8> bytes(100);
    std::iota(bytes.begin(), bytes.end(), 0);
    // The target starts inside the source. A plain upward byte copy would read bytes it had
    // already overwritten and leave 9 at index 59 instead of 49.
    memBlockCopy(bytes.data() + 10, bytes.data(), 50);
    EXPECT_EQ(bytes[10], 0);
    EXPECT_EQ(bytes[59], 49);
    // Now the target lies below the source, where a downward copy would go wrong: index 0 would
    // end as 40.
    memBlockCopy(bytes.data(), bytes.data() + 10, 50);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[49], 49);
}
