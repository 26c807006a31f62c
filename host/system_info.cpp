/*
 * Answers questions about the running process and the machine from Linux's own sources: the /proc
 * files, uname and the CPUID instruction. Each call asks the system afresh and keeps nothing
 * between calls, so no set-up or order of calls is needed. Failure shows in the result alone: an
 * empty path, a structure left at its defaults, or false.
 */
#include "host/system_info.h"

#include <climits>
#include <sys/utsname.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace host {


std::string programPath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length. A longer
    // path would be cut off without an error.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

namespace {

// Reads a decimal number at `p`, advancing it; stops at the first non-digit.
std::uint32_t readNumber(const char*& p)
{
    std::uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
        // Keeps the value within 32 bits: at nine significant digits further ones are dropped but
        // still stepped over, so `p` ends on the separator. "4294967296" gives 429496729.
        if (value < 100000000u)
            value = value * 10 + static_cast<std::uint32_t>(*p - '0');
        ++p;
    }
    return value;
}

}  // namespace

SystemVersion systemVersion()
{
    SystemVersion version;
    struct utsname names;
    if (::uname(&names) != 0)
        return version;
    version.name = names.sysname;
    version.details = names.machine;
    const char* p = names.release;
    version.major = readNumber(p);
    if (*p == '.') {
        ++p;
        version.minor = readNumber(p);
        if (*p == '.') {
            ++p;
            version.build = readNumber(p);
        }
    }
    return version;
}


MemoryStatus readMemoryStatus()
{
    MemoryStatus status;
    std::FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return status;
    std::uint64_t memFree = 0;
    bool haveAvailable = false;
    char line[256];
    while (std::fgets(line, sizeof line, file)) {
        char name[64];
        unsigned long long kb;
        if (std::sscanf(line, "%63s %llu", name, &kb) != 2)
            continue;
        std::uint64_t bytes = kb * 1024;
        if (!std::strcmp(name, "MemTotal:"))
            status.physicalTotal = bytes;
        else if (!std::strcmp(name, "MemFree:"))
            memFree = bytes;
        else if (!std::strcmp(name, "MemAvailable:")) {
            status.physicalFree = bytes;
            haveAvailable = true;
        } else if (!std::strcmp(name, "SwapTotal:"))
            status.swapTotal = bytes;
        else if (!std::strcmp(name, "SwapFree:"))
            status.swapFree = bytes;
    }
    std::fclose(file);
    // Kernels without a MemAvailable line fall back to MemFree, which leaves out reclaimable
    // cache.
    if (!haveAvailable)
        status.physicalFree = memFree;
    // Prevents a division by zero and an unsigned wrap. A total of 8000 with 6000 free gives 25.
    if (status.physicalTotal && status.physicalFree <= status.physicalTotal)
        status.loadPercent = static_cast<unsigned>((status.physicalTotal - status.physicalFree) * 100 / status.physicalTotal);
    return status;
}

bool cpuid(std::uint32_t leaf, std::uint32_t registers[4])
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned a, b, c, d;
    // Checks the leaf against the processor's highest first; on failure `registers` is left
    // untouched.
    if (!__get_cpuid(leaf, &a, &b, &c, &d))
        return false;
    registers[0] = a;
    registers[1] = b;
    registers[2] = c;
    registers[3] = d;
    return true;
#else
    (void)leaf;
    (void)registers;
    return false;
#endif
}

}  // namespace host
