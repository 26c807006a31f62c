#include "gameplay/error_report.h"

#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The platform keeps 511 characters of an error text; the caller's message is
// cut so that the wording after it always survives.
constexpr size_t MESSAGE_MAX = 511;
constexpr char SOLVABLE[] = "\n\nPlease solve this problem and restart Mirthwick.";
constexpr char INTERNAL[] = "\n\nThis is an internal error and cannot be solved.";

[[noreturn]] void report(const char* wording, size_t wordingLength, const char* format, va_list args)
{
    char message[MESSAGE_MAX + 1];
    std::vsnprintf(message, MESSAGE_MAX + 1 - wordingLength, format, args);
    winFatalError("%s%s", message, wording);
}

}  // namespace

void FatalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(SOLVABLE, sizeof SOLVABLE - 1, format, args);
}

void InternalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    report(INTERNAL, sizeof INTERNAL - 1, format, args);
}
