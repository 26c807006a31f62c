#include "host/system_info.h"

#include <climits>
#include <sys/utsname.h>
#include <unistd.h>

namespace host {

std::string programPath()
{
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

namespace {

// Reads a decimal number at `p`, advancing it; stops at the first non-digit.
std::uint32_t readNumber(const char*& p)
{
    std::uint32_t value = 0;
    while (*p >= '0' && *p <= '9') {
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

}  // namespace host
