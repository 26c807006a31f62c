// Placeholder log until the real one lands: lines go to standard error and,
// once start-up has handed it over, to the log file with CR LF.
#include "platform/log.h"

#include "platform/file.h"
#include "platform/startup.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static FileHandle* logFile = nullptr;

void logSetFile(FileHandle* file) { logFile = file; }
void winInstallCrashHandler() {}

void logPrintf(const char* format, ...)
{
    char line[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "%s\n", line);
    if (logFile) {
        fileWrite(logFile, line, static_cast<u32>(std::strlen(line)));
        fileWrite(logFile, "\r\n", 2);
        if (logFlushEachLine)
            fileFlush(logFile);
    }
}

void winMessage(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void winFatalError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::exit(1);
}
