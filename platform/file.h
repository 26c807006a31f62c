// The file layer: every file the engine reads or writes goes through these
// functions over an open-file record.
//
// A read or write that does not move every byte asked for ends the program
// with a fatal error naming the function, the file and the reason, unless the
// handle is in soft-error mode: then the handle only notes the error and
// refuses every further transfer until fileClearError.
//
// Names use backslashes or slashes and are found without regard to letter
// case; a relative name is looked up in the user folder and then in the
// program folder, and a created file goes to the user folder (host/paths.h).
// Names longer than FILE_NAME_MAX characters are refused: open and create
// give null, fileExists false.
//
// Every function takes a null handle and then does nothing and returns
// false, 0 or null.
#pragma once

#include "platform/types.h"

#include <string>

constexpr u32 FILE_NAME_MAX = 260;
constexpr u32 FILE_BUFFER_SIZE = 4096;

enum : u8 { FILE_MODE_READ = 0, FILE_MODE_WRITE = 1 };

struct FileHandle {
    char magic[4];                 // "FHND"
    u8 mode;                       // FILE_MODE_READ or FILE_MODE_WRITE, never changes
    u8 softErrors;                 // 1: a failed transfer sets error instead of ending the program
    u8 error;                      // 1 after a failed transfer in soft-error mode
    char name[FILE_NAME_MAX + 1];  // the name as given, for messages
    int handle;                    // the system's file descriptor
    // Reads are buffered: buffer[bufferNext, bufferEnd) holds the file's
    // bytes from position on.
    i64 position;                  // where the next transfer starts
    u32 bufferNext;
    u32 bufferEnd;
    u8 buffer[FILE_BUFFER_SIZE];
};

// Opens an existing regular file for reading; null when it cannot. A folder,
// FIFO or device counts as missing, and opening one never waits. A path that
// fileFind gave is opened as it stands, without looking it up again.
FileHandle* fileOpen(const char* path);
// Creates or truncates a file for writing; null when it cannot (a folder, or
// a FIFO that nobody reads: the call never waits).
FileHandle* fileCreate(const char* path);
// A read handle over a copy of bytes held in memory, named name in messages,
// so that a loader can be fed without a file; null when it cannot be made.
FileHandle* fileOpenBytes(const char* name, const void* bytes, u32 size);
void fileSetSoftErrors(FileHandle* handle);
// Returns the error flag and clears it together with soft-error mode.
bool fileClearError(FileHandle* handle);
// Exactly count bytes, or false (soft errors) or the fatal error. A handle of
// the other mode, or one whose error flag is set, refuses silently.
bool fileRead(FileHandle* handle, void* buffer, u32 count);
bool fileWrite(FileHandle* handle, const void* buffer, u32 count);
// Flushes what was written to the disk.
void fileFlush(FileHandle* handle);
// Closes and frees the handle; whether the system closed the file cleanly.
bool fileClose(FileHandle* handle);
u32 fileTell(FileHandle* handle);
// Seeks from the start, the end, or the current position; a failure is
// logged and leaves the position where it was.
void fileSeek(FileHandle* handle, i32 position);
void fileSeekEnd(FileHandle* handle, i32 offset);
void fileSeekCur(FileHandle* handle, i32 offset);
// The file's length; the position does not move.
u32 fileSize(FileHandle* handle);
// True when the name is an existing regular file (not a folder, FIFO or
// device).
bool fileExists(const char* path);
// Where the existing regular file of that name is: a path from the root,
// which fileOpen opens without a second lookup, or the name itself when that
// path would not fit FILE_NAME_MAX; "" when fileExists is false.
std::string fileFind(const char* path);
// The system's descriptor of an open file (for the crash report); -1 for null.
int fileSystemHandle(FileHandle* handle);
