// The file layer: an open-file record with soft-error mode. Paths use
// backslashes or slashes and are found without regard to letter case.
#pragma once

#include "platform/types.h"

struct FileHandle;

FileHandle* fileOpen(const char* path);
FileHandle* fileCreate(const char* path);
void fileSetSoftErrors(FileHandle* handle);
bool fileClearError(FileHandle* handle);
bool fileRead(FileHandle* handle, void* buffer, u32 count);
bool fileWrite(FileHandle* handle, const void* buffer, u32 count);
void fileFlush(FileHandle* handle);
bool fileClose(FileHandle* handle);
u32 fileTell(FileHandle* handle);
void fileSeek(FileHandle* handle, i32 position);
void fileSeekEnd(FileHandle* handle, i32 offset);
void fileSeekCur(FileHandle* handle, i32 offset);
u32 fileSize(FileHandle* handle);
bool fileExists(const char* path);
// The system's descriptor of an open file (for the crash report); -1 for null.
int fileSystemHandle(FileHandle* handle);
