#include "gameplay/error_report.h"

#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

namespace {
constexpr size_t MESSAGE_MAX = 511;
}  // namespace

void FatalError(const char* format, ...)
{
    char message[MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    winFatalError("%s\n\nPlease solve this problem and restart Mirthwick.", message);
}

void InternalError(const char* format, ...)
{
    char message[MESSAGE_MAX + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    winFatalError("%s\n\nThis is an internal error and cannot be solved.", message);
}
