// The program's one log and its ways of telling the user about trouble.
#pragma once

#include "platform/types.h"

struct FileHandle;

// Formats one line (printf rules, at most 2047 characters) and writes it to
// the log file with CR LF and to the spy window. Safe from any thread; lines
// never interleave.
void logPrintf(const char* format, ...) MW_PRINTF(1, 2);

// Logs one line and writes it to standard error as well: for what the player
// must learn where nothing on screen would tell him.
void logNotice(const char* format, ...) MW_PRINTF(1, 2);

// Makes file the log file. The log takes the handle over: it puts it into
// soft-error mode (a failing write drops that line and never ends the
// program) and closes it when another file or null is set. Null closes the
// current file; lines then reach the spy window only.
void logSetFile(FileHandle* file);

// Creates the log file and makes it the log (logSetFile). When it cannot be
// created, the log reaches the spy window only, and, with sayWhy, standard
// error says so with the reason. A line that cannot be written is said on
// standard error too, once per log file. Returns the handle or null.
FileHandle* logCreateFile(const char* name, bool sayWhy);

// Logs and shows an "Information" box; returns when the user closes it.
void winMessage(const char* format, ...) MW_PRINTF(1, 2);
// Tells the player once in the run, in an information box, that a file of
// his at `path` is damaged and what the game does instead; the file is kept
// as "<path>.damaged" before a new one is written over it.
void winSayDamagedFile(const char* path, const char* instead);

// Logs, restores the desktop, shows "Application Error" and shuts down with
// a failure code. Never returns: a fatal error raised on another thread while
// one is under way waits for the process to end; one raised on the same
// thread (during the dialog or the shut-down) ends the process at once.
[[noreturn]] void winFatalError(const char* format, ...) MW_PRINTF(1, 2);

// Reports crashes (bad memory accesses, illegal instructions, division by
// zero, stack overflow) to the log and standard error and ends the process.
void winInstallCrashHandler();

// Exit code of a program ended by an error rather than by the user.
constexpr int kExitError = 1;

// The orderly end with a failure code; when a shut-down is already under way
// (winShutdown returns), the process ends at once with that code.
[[noreturn]] void winShutdownWithError(int code);

// The application record's name, for messages; "Program" without a record.
const char* winAppName();
