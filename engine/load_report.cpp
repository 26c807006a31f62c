/*
 * Formats a loader's failure text, keeps it in lastFailure and sends the kept text to the log or a
 * message box.
 */
#include "engine/load_report.h"

#include "platform/log.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::string lastFailure;

void remember(const char* format, va_list args)
{
    char text[1024];
    // Longer texts are cut to 1023 characters.
    std::vsnprintf(text, sizeof text, format, args);
    lastFailure = text;
}

}  // namespace

void LogLoadFailure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    remember(format, args);
    va_end(args);
    // Passed through "%s" so that percent signs in the text aren't read as formats.
    logPrintf("%s", lastFailure.c_str());
}

void ShowLoadFailure(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    remember(format, args);
    va_end(args);
    winMessage("%s", lastFailure.c_str());
}

const std::string& LastLoadFailure() { return lastFailure; }

void ClearLoadFailure() { lastFailure.clear(); }
