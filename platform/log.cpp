#include "platform/log.h"

#include "host/crash.h"
#include "host/dialog.h"
#include "host/input_script.h"
#include "platform/file.h"
#include "platform/spy.h"
#include "platform/startup.h"
#include "platform/video.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kLineRoom = 2047;     // characters of one log line
constexpr std::size_t kMessageRoom = 511;   // characters of a message or error text
// The most one log file takes on disk, its last line included, so that a
// loop that logs cannot fill the disk.
constexpr std::size_t kLogCap = std::size_t{16} << 20;
constexpr char kLogCutLine[] = "LOG: the log has reached its size limit; the rest of this run is cut\r\n";

// Recursive: a thread that holds it may log again (a fatal error raised
// while a line is being written, for one).
std::recursive_mutex logMutex;
FileHandle* logFile = nullptr;
bool logWriteFailed = false;  // said once on standard error
std::size_t logBytes = 0;     // written to the log file
bool logCut = false;          // the log file is full: lines reach the spy window only

// The thread that runs the first fatal error; no id while none has happened.
std::atomic<std::thread::id> fatalThread{};

void formatInto(char* buffer, std::size_t room, const char* format, va_list args)
{
    if (std::vsnprintf(buffer, room + 1, format, args) < 0)
        buffer[0] = '\0';
}

[[noreturn]] void waitForProcessEnd()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

}  // namespace

const char* winAppName()
{
    return platformHooks.appInfo && platformHooks.appInfo->name ? platformHooks.appInfo->name : "Program";
}

void logPrintf(const char* format, ...)
{
    char line[kLineRoom + 3];
    va_list args;
    va_start(args, format);
    formatInto(line, kLineRoom, format, args);
    va_end(args);

    std::lock_guard lock(logMutex);
    spyAddLine(line);
    host::scriptSawLogLine(line);
    if (!logFile || logCut)
        return;
    std::size_t length = std::strlen(line);
    std::memcpy(line + length, "\r\n", 2);
    length += 2;
    if (logBytes + length > kLogCap - (sizeof kLogCutLine - 1)) {
        // The last line the file takes says that the rest is cut.
        logCut = true;
        std::memcpy(line, kLogCutLine, sizeof kLogCutLine - 1);
        length = sizeof kLogCutLine - 1;
    }
    errno = 0;
    if (fileWrite(logFile, line, static_cast<u32>(length))) {
        logBytes += length;
        if (logFlushEachLine || logCut)
            fileFlush(logFile);
    } else {
        // The line is lost; keep the handle writable for the next one. The
        // player hears of it once, where he can see it.
        int error = errno;
        fileClearError(logFile);
        fileSetSoftErrors(logFile);
        if (!logWriteFailed) {
            logWriteFailed = true;
            std::fprintf(stderr, "%s: the log file \"%s\" cannot be written (%s); lines are lost\n", winAppName(),
                         logFile->name, error ? std::strerror(error) : "the disk is full");
        }
    }
}

FileHandle* logCreateFile(const char* name, bool sayWhy)
{
    errno = 0;
    FileHandle* file = fileCreate(name);
    if (!file && sayWhy)
        std::fprintf(stderr, "%s: the log file \"%s\" cannot be created%s%s; no log is kept\n", winAppName(), name,
                     errno ? ": " : "", errno ? std::strerror(errno) : "");
    logSetFile(file);
    return file;
}

void logNotice(const char* format, ...)
{
    char line[kLineRoom + 1];
    va_list args;
    va_start(args, format);
    formatInto(line, kLineRoom, format, args);
    va_end(args);
    logPrintf("%s", line);
    std::fprintf(stderr, "%s: %s\n", winAppName(), line);
}

void logSetFile(FileHandle* file)
{
    std::lock_guard lock(logMutex);
    host::setCrashLogFd(-1);
    if (logFile && logFile != file)
        fileClose(logFile);
    logFile = file;
    logWriteFailed = false;
    logBytes = 0;
    logCut = false;
    if (file) {
        fileSetSoftErrors(file);
        host::setCrashLogFd(fileSystemHandle(file));
    }
}

void winMessage(const char* format, ...)
{
    char message[kMessageRoom + 1];
    va_list args;
    va_start(args, format);
    formatInto(message, kMessageRoom, format, args);
    va_end(args);

    logPrintf("WIN: Application notified message: %s", message);
    winHideSplash();
    host::DialogRequest request;
    request.title = "Information";
    request.text = message;
    request.buttons = {"OK"};
    request.closeResult = 0;
    host::showDialog(request);
}

void winSayDamagedFile(const char* path, const char* instead)
{
    static std::mutex said;
    static std::vector<std::string> paths;
    {
        std::lock_guard<std::mutex> lock(said);
        if (std::find(paths.begin(), paths.end(), path) != paths.end())
            return;
        paths.emplace_back(path);
    }
    winMessage("%s is damaged: %s. Before a new one is written, the damaged file is kept as %s.damaged.", path, instead,
               path);
}

void winFatalError(const char* format, ...)
{
    std::thread::id self = std::this_thread::get_id();
    std::thread::id first{};
    if (!fatalThread.compare_exchange_strong(first, self)) {
        if (first == self)
            std::_Exit(kExitError);
        waitForProcessEnd();
    }

    char message[kMessageRoom + 1];
    va_list args;
    va_start(args, format);
    formatInto(message, kMessageRoom, format, args);
    va_end(args);
    logPrintf("WIN: Application notified error: %s", message);

    if (vidCurrentMode.kind == VIDMODE_DDRAW)
        vidCloseDisplay(false);
    winHideSplash();
    vidCloseDisplay(false);

    char text[kMessageRoom + 128];
    std::snprintf(text, sizeof text, "%s signaled the following internal error:\n\n%s", winAppName(), message);
    host::DialogRequest request;
    request.templateId = 123;
    request.title = "Application Error";
    request.text = text;
    request.buttons = {"&Quit"};
    request.closeResult = 0;
    host::showDialog(request);

    winShutdownWithError(kExitError);
}

void winShutdownWithError(int code)
{
    winSetExitCode(code);
    winShutdown();
    std::_Exit(code);
}
