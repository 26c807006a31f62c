// The crash report: what the program tells the user and writes to its log
// when the process takes one of the faults the crash handler reports.
#pragma once

#include "host/crash.h"

#include <cstddef>

// The description that follows "<name> has " ("caused an access violation"),
// and the short name of the window title ("Access Violation"); empty texts
// for a code that has none.
const char* crashDescription(unsigned code);
const char* crashShortName(unsigned code);

// The report for the log (lines tagged "WIN: ", ending in CR LF) or for
// standard error (title line, message with its closing ".", registers).
// Async-signal-safe; the text is cut at capacity - 1 and always terminated.
std::size_t crashBuildReport(const host::CrashInfo& info, bool forLog, char* buffer, std::size_t capacity);
