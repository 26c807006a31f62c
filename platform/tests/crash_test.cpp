/*
 * Checks the report made when the program faults, first as text and then in real crashes. The text
 * tests fill a CrashInfo by hand and call the builders directly. For the real ones, CHILD_CASE
 * bodies install the handler and then fault in a process of their own. The parent starts them by
 * name, passes the log path in MW_TEST_LOG, and compares the exit code, the child's output and the
 * log.
 */
#include "platform/crash_report.h"

#include "platform/tests/child_case.h"
#include "platform/tests/platform_testing.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

TEST(CrashReport, NamesTheFaultAndItsAddresses)
{
    useTestAppInfo();
    // Registers are printed four to a line, so the fifth shows that a new line is begun. They have
    // 16 digits, while addresses are padded to 8.
    host::CrashRegister registers[] = {{"RAX", 1}, {"RBX", 0xFFFFFFFFFFFFFFFF}, {"RCX", 3}, {"RDX", 4}, {"RIP", 0x401000}};
    host::CrashInfo info;
    info.code = host::EXCEPTION_ACCESS_VIOLATION;
    info.instructionAddress = 0x401000;
    info.writeAccess = true;
    info.faultAddress = 0x10;
    info.registers = registers;
    info.registerCount = 5;
    char text[1024];
    // True asks for the log form, with "WIN: " before the lines and \r\n after them. False gives
    // the dialog form, with a title line, plain \n and a full stop after the sentence.
    crashBuildReport(info, true, text, sizeof text);
    EXPECT_STREQ(text,
                 "WIN: Mirthwick has caused an access violation at address 00401000h by attempting to \"write\" to "
                 "address 00000010h\r\n"
                 "WIN: RAX = 0000000000000001h  RBX = FFFFFFFFFFFFFFFFh  RCX = 0000000000000003h  RDX = 0000000000000004h\r\n"
                 "WIN: RIP = 0000000000401000h\r\n");
    crashBuildReport(info, false, text, sizeof text);
    EXPECT_STREQ(text,
                 "Application Error - Access Violation\n"
                 "Mirthwick has caused an access violation at address 00401000h by attempting to \"write\" to "
                 "address 00000010h.\n"
                 "RAX = 0000000000000001h  RBX = FFFFFFFFFFFFFFFFh  RCX = 0000000000000003h  RDX = 0000000000000004h\n"
                 "RIP = 0000000000401000h\n");

    // Addresses wider than 32 bits keep all their digits; reads say so; other
    // codes have no access part; the text is cut to the buffer.
    info.instructionAddress = 0x7F0012345678;
    info.writeAccess = false;
    info.faultAddress = 0x123456789A;
    // With no registers the register lines are left out altogether.
    info.registerCount = 0;
    crashBuildReport(info, true, text, sizeof text);
    EXPECT_STREQ(text, "WIN: Mirthwick has caused an access violation at address 7F0012345678h by attempting to "
                       "\"read\" from address 123456789Ah\r\n");
    info.code = host::EXCEPTION_PRIV_INSTRUCTION;
    crashBuildReport(info, false, text, sizeof text);
    EXPECT_STREQ(text, "Application Error - Private Instruction\n"
                       "Mirthwick has attempted to execute a Priviledged Instruction at address 7F0012345678h.\n");
    // The result is the length after cutting: 12 bytes hold the 11 letters of "Application" and
    // the terminator.
    EXPECT_EQ(crashBuildReport(info, false, text, 12), 11u);
    EXPECT_STREQ(text, "Application");
}

TEST(CrashReport, KnowsTheTextOfEveryCode)
{
    // These are the Windows exception codes. Different codes may share a short name, as the two
    // divisions by zero do. The last row is a code without a text, which must give empty strings
    // and not null.
    struct Case {
        unsigned code;
        const char* description;
        const char* shortName;
    } cases[] = {
        {0xC0000005, "caused an access violation", "Access Violation"},
        {0xC0000006, "caused a Page Fault", "Page Fault"},
        {0xC000001D, "attempted to execute an Illegal Instruction", "Illegal Opcode"},
        {0xC000008E, "performed a floating-point Divide by Zero", "Divide by Zero"},
        {0xC0000092, "caused a (floating point) Stack Overflow", "Stack Overflow"},
        {0xC0000094, "performed a Divide by Zero", "Divide by Zero"},
        {0xC0000096, "attempted to execute a Priviledged Instruction", "Private Instruction"},
        {0xC00000FD, "caused a Stack Overflow", "Stack Overflow"},
        {0x80000003, "caused a Breakpoint Exception", "Breakpoint"},
        {0xC0000001, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(crashDescription(c.code), c.description) << std::hex << c.code;
        EXPECT_STREQ(crashShortName(c.code), c.shortName) << std::hex << c.code;
    }
}

namespace {

// A crash child logs to MW_TEST_LOG with the crash handler installed.
void prepareCrash()
{
    // Supplies the program name that the report prints.
    useTestAppInfo();
    // The parent has to set MW_TEST_LOG, as the path is used without a check.
    logSetFile(fileCreate(std::getenv("MW_TEST_LOG")));
    // The process will not end normally, so a line still held in a buffer could be lost.
    logFlushEachLine = 1;
    logPrintf("LOG: before the crash");
    winInstallCrashHandler();
}

// Uses up the stack: the volatile array takes room in every frame, and adding frame[0] after the
// call keeps it from becoming a loop. A positive start never reaches the 0 that would end it.
int recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    return depth > 0 ? recurse(depth + 1) + frame[0] : 0;
}

}  // namespace

CHILD_CASE(BadWrite)
{
    // The address below comes from strtoul at run time, so the compiler cannot see a bad constant
    // and drop or replace the write. The parent looks for the same 0x10 in the report.
    prepareCrash();
    *reinterpret_cast<volatile int*>(std::strtoul("0x10", nullptr, 16)) = 1;
    return 0;
}

CHILD_CASE(BadRead)
{
    prepareCrash();
    // The address differs from that in BadWrite, so the two reports cannot be confused.
    return *reinterpret_cast<volatile int*>(std::strtoul("0x20", nullptr, 16));
}

CHILD_CASE(IllegalInstruction)
{
    prepareCrash();
    // On x86-64 this is an undefined instruction, which raises SIGILL. It does not return, so no
    // result is needed.
    __builtin_trap();
}

CHILD_CASE(DivideByZero)
{
    prepareCrash();
#if defined(__x86_64__)
    // The division is made by the processor itself, past the sanitizer's check.
    unsigned quotient, dividend = 5, divisor = 0;
    // divl divides the 64-bit value in edx:eax, so edx is cleared first. Naming it as clobbered
    // keeps the compiler from placing the divisor there.
    asm volatile("xorl %%edx, %%edx\n\tdivl %2" : "=a"(quotient) : "a"(dividend), "r"(divisor) : "edx");
    return static_cast<int>(quotient);
#else
    return 0;
#endif
}

CHILD_CASE(StackOverflow)
{
    prepareCrash();
    // The handler has to do its work here while the normal stack is exhausted.
    return recurse(1);
}

TEST(CrashHandler, ReportsTheFaultToTheLogAndStandardErrorAndEnds)
{
    struct Case {
        const char* name;
        // A stack overflow arrives as SIGSEGV like a bad access, so the exit code cannot tell them
        // apart; the title and message do.
        int signal;
        const char* title;
        const char* message;
    } cases[] = {
        {"BadWrite", SIGSEGV, "Access Violation", "caused an access violation at address "},
        {"BadRead", SIGSEGV, "Access Violation", "caused an access violation at address "},
        {"IllegalInstruction", SIGILL, "Illegal Opcode", "attempted to execute an Illegal Instruction at address "},
        {"DivideByZero", SIGFPE, "Divide by Zero", "performed a Divide by Zero at address "},
        {"StackOverflow", SIGSEGV, "Stack Overflow", "caused a Stack Overflow at address "},
    };
#if !defined(__x86_64__)
    GTEST_SKIP() << "the division by zero and the register names are those of x86-64";
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir;
        std::string logPath = (dir / "crash.log").string();
        auto child = runChildCase(c.name, {"MW_TEST_LOG=" + logPath});
        // The handler ends the process with an exit code of its own, made from the signal number:
        // a bad write gives kCrashExitBase + SIGSEGV.
        EXPECT_EQ(child.exitCode, host::kCrashExitBase + c.signal) << child.output;
        std::string log = testing_support::readFile(logPath);
        std::string head = std::string("WIN: Mirthwick has ") + c.message;
        // A match at 0 means the log starts with this text: the earlier line survived and the
        // report follows it directly.
        EXPECT_EQ(log.rfind("LOG: before the crash\r\n" + head, 0), 0u) << log;
        EXPECT_NE(log.find("\r\nWIN: RIP = "), std::string::npos) << log;
        EXPECT_NE(child.output.find(std::string("Application Error - ") + c.title + "\nMirthwick has " + c.message),
                  std::string::npos)
            << child.output;
    }
    // Crashes the case once more and returns the log up to the end of the report's first line.
    // "LOG: before the crash" and its \r\n take 23 characters, so a search from 23 passes over
    // that line's end.
    auto access = [](const char* name) {
        testing_support::TempDir dir;
        std::string logPath = (dir / "crash.log").string();
        runChildCase(name, {"MW_TEST_LOG=" + logPath});
        std::string log = testing_support::readFile(logPath);
        return log.substr(0, log.find("\r\n", 23));
    };
    EXPECT_NE(access("BadWrite").find("h by attempting to \"write\" to address 00000010h"), std::string::npos);
    EXPECT_NE(access("BadRead").find("h by attempting to \"read\" from address 00000020h"), std::string::npos);
}
