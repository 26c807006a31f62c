// Crash signals turned into the exception codes the platform's crash report
// speaks of. The handler formats nothing itself: it hands what it learned to
// a reporter, writes the reporter's text to the log and to standard error,
// and ends the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

enum : std::uint32_t {
    EXCEPTION_ACCESS_VIOLATION = 0xC0000005,
    EXCEPTION_IN_PAGE_ERROR = 0xC0000006,
    EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D,
    EXCEPTION_FLT_DIVIDE_BY_ZERO = 0xC000008E,
    EXCEPTION_FLT_STACK_CHECK = 0xC0000092,
    EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094,
    EXCEPTION_PRIV_INSTRUCTION = 0xC0000096,
    EXCEPTION_STACK_OVERFLOW = 0xC00000FD,
    EXCEPTION_BREAKPOINT = 0x80000003,
};

struct CrashRegister {
    const char* name;
    std::uint64_t value;
};

struct CrashInfo {
    std::uint32_t code = 0;
    std::uintptr_t instructionAddress = 0;
    // Access violations only: whether the access was a write, and its address.
    bool writeAccess = false;
    std::uintptr_t faultAddress = 0;
    const CrashRegister* registers = nullptr;
    int registerCount = 0;
};

// Writes the report for one destination (the log, or standard error) into
// buffer and returns its length. Runs inside the signal handler, so it must
// be async-signal-safe: no allocation, no locks, no stdio.
using CrashReporter = std::size_t (*)(const CrashInfo& info, bool forLog, char* buffer, std::size_t capacity);

// Exit code of a process ended by the crash handler: 128 + the signal.
constexpr int kCrashExitBase = 128;

// Installs the handler for SIGSEGV, SIGBUS, SIGILL and SIGFPE on an alternate
// signal stack of the calling thread (so that a stack overflow of that thread
// can still be reported). Signals that do not map to a reported exception are
// passed on: the default action is restored and the signal takes its course.
void installCrashHandler(CrashReporter reporter);

// The descriptor the report goes to besides standard error; -1 for none.
void setCrashLogFd(int fd);

}  // namespace host
