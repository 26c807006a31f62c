// The program's one log and its ways of telling the user about trouble.
#pragma once

#include "platform/types.h"

struct FileHandle;

// The open log file that lines go to (null: none). Start-up hands it over
// after creating it, and shut-down takes it back (null) before closing it.
void logSetFile(FileHandle* file);

// Installs the crash handler (start-up, unless "-noerrtrap" or "-safe").
void winInstallCrashHandler();

// Formats one line (printf rules) and writes it to the log file with CR LF
// and to the spy window. Safe from any thread.
void logPrintf(const char* format, ...) MW_PRINTF(1, 2);

// Logs and shows an "Information" box; returns when the user closes it.
void winMessage(const char* format, ...) MW_PRINTF(1, 2);

// Logs, restores the desktop, shows "Application Error" and shuts down.
// Never returns.
[[noreturn]] void winFatalError(const char* format, ...) MW_PRINTF(1, 2);
