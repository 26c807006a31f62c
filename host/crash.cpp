#include "host/crash.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ucontext.h>
#include <unistd.h>

namespace host {

namespace {

std::atomic<CrashReporter> currentReporter{nullptr};
std::atomic<int> logFd{-1};
std::atomic<bool> reporting{false};

// A fault this close to the stack pointer is taken as a stack overflow: the
// access ran into the guard area below the stack.
constexpr std::uintptr_t kStackOverflowReach = 64 * 1024;

// Enough for the handler and its report, also under the sanitizers.
alignas(16) char alternateStack[256 * 1024];

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

#if defined(__x86_64__)
constexpr struct {
    const char* name;
    int index;
} kRegisters[] = {
    {"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX},
    {"RSI", REG_RSI}, {"RDI", REG_RDI}, {"RBP", REG_RBP}, {"RSP", REG_RSP},
    {"R8", REG_R8},   {"R9", REG_R9},   {"R10", REG_R10}, {"R11", REG_R11},
    {"R12", REG_R12}, {"R13", REG_R13}, {"R14", REG_R14}, {"R15", REG_R15},
    {"RIP", REG_RIP}, {"EFL", REG_EFL}, {"CSGSFS", REG_CSGSFS}, {"ERR", REG_ERR},
};
constexpr int kRegisterCount = sizeof kRegisters / sizeof kRegisters[0];

int fillRegisters(const ucontext_t* context, CrashRegister* out)
{
    for (int i = 0; i < kRegisterCount; ++i)
        out[i] = {kRegisters[i].name, static_cast<std::uint64_t>(context->uc_mcontext.gregs[kRegisters[i].index])};
    return kRegisterCount;
}

std::uintptr_t stackPointer(const ucontext_t* context) { return context->uc_mcontext.gregs[REG_RSP]; }
std::uintptr_t instructionPointer(const ucontext_t* context) { return context->uc_mcontext.gregs[REG_RIP]; }
// Bit 1 of the page-fault error code is set for a write.
bool faultWasWrite(const ucontext_t* context) { return context->uc_mcontext.gregs[REG_ERR] & 2; }
#elif defined(__aarch64__)
constexpr int kRegisterCount = 34;
constexpr const char* kRegisterNames[kRegisterCount] = {
    "X0",  "X1",  "X2",  "X3",  "X4",  "X5",  "X6",  "X7",  "X8",  "X9",  "X10", "X11",
    "X12", "X13", "X14", "X15", "X16", "X17", "X18", "X19", "X20", "X21", "X22", "X23",
    "X24", "X25", "X26", "X27", "X28", "X29", "X30", "SP",  "PC",  "PSTATE",
};

int fillRegisters(const ucontext_t* context, CrashRegister* out)
{
    const auto& m = context->uc_mcontext;
    for (int i = 0; i < 31; ++i)
        out[i] = {kRegisterNames[i], m.regs[i]};
    out[31] = {kRegisterNames[31], m.sp};
    out[32] = {kRegisterNames[32], m.pc};
    out[33] = {kRegisterNames[33], m.pstate};
    return kRegisterCount;
}

std::uintptr_t stackPointer(const ucontext_t* context) { return context->uc_mcontext.sp; }
std::uintptr_t instructionPointer(const ucontext_t* context) { return context->uc_mcontext.pc; }
// The fault's direction is not in the general context here; report a read.
bool faultWasWrite(const ucontext_t*) { return false; }
#else
constexpr int kRegisterCount = 1;
int fillRegisters(const ucontext_t*, CrashRegister*) { return 0; }
std::uintptr_t stackPointer(const ucontext_t*) { return 0; }
std::uintptr_t instructionPointer(const ucontext_t*) { return 0; }
bool faultWasWrite(const ucontext_t*) { return false; }
#endif

// The exception code of a signal, or 0 when it is not one we report.
std::uint32_t exceptionCode(int signal, const siginfo_t* info, const ucontext_t* context)
{
    if (info->si_code <= 0)
        return 0;  // sent by a process (kill, raise), not raised by an instruction
    switch (signal) {
    case SIGSEGV: {
        auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
        std::uintptr_t sp = stackPointer(context);
        if (sp && address + kStackOverflowReach >= sp && address <= sp + kStackOverflowReach)
            return EXCEPTION_STACK_OVERFLOW;
        return EXCEPTION_ACCESS_VIOLATION;
    }
    case SIGBUS:
        return EXCEPTION_IN_PAGE_ERROR;
    case SIGILL:
        return info->si_code == ILL_PRVOPC ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGFPE:
        if (info->si_code == FPE_INTDIV)
            return EXCEPTION_INT_DIVIDE_BY_ZERO;
        if (info->si_code == FPE_FLTDIV)
            return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        return 0;
    default:
        return 0;
    }
}

void writeAll(int fd, const char* text, std::size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, text, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

// Lets the signal take its default course: a fault raised by an instruction
// comes back when the handler returns; a sent one is raised again.
void passOn(int signal, const siginfo_t* info)
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signal, &defaultAction, nullptr);
    if (info->si_code <= 0)
        raise(signal);
}

void onCrashSignal(int signal, siginfo_t* info, void* rawContext)
{
    const auto* context = static_cast<const ucontext_t*>(rawContext);
    CrashReporter reporter = currentReporter.load();
    std::uint32_t code = exceptionCode(signal, info, context);
    if (!code || !reporter) {
        passOn(signal, info);
        return;
    }
    // Another thread is already reporting and will end the process.
    if (reporting.exchange(true))
        for (;;)
            pause();

    CrashRegister registers[kRegisterCount];
    CrashInfo crash;
    crash.code = code;
    crash.instructionAddress = instructionPointer(context);
    if (code == EXCEPTION_ACCESS_VIOLATION) {
        crash.writeAccess = faultWasWrite(context);
        crash.faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);
    }
    crash.registers = registers;
    crash.registerCount = fillRegisters(context, registers);

    static char text[8192];
    int fd = logFd.load();
    if (fd >= 0)
        writeAll(fd, text, reporter(crash, true, text, sizeof text));
    writeAll(STDERR_FILENO, text, reporter(crash, false, text, sizeof text));
    _exit(kCrashExitBase + signal);
}

}  // namespace

void installCrashHandler(CrashReporter reporter)
{
    currentReporter.store(reporter);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = onCrashSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Nothing else interrupts the report; a fault inside it ends the process.
    sigfillset(&action.sa_mask);
    for (int signal : kSignals)
        sigaction(signal, &action, nullptr);
}

void setCrashLogFd(int fd)
{
    logFd.store(fd);
}

}  // namespace host
