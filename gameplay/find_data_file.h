// Finds a data file by name, in the current folder or else in a fallback
// data folder.
#pragma once

#include "platform/file.h"
#include "platform/types.h"

#include <string>

enum : i32 { DATA_FILE_MISSING = 0, DATA_FILE_FOUND = 1, DATA_FILE_IN_FALLBACK = 2 };

// A second folder to look in, written with a trailing separator; empty when
// there is none (the default: nothing sets it yet).
extern char FallbackDataFolder[FILE_NAME_MAX + 1];

// Looks up name, which comes from data and must stay inside the program's
// folders: a name that would leave them counts as missing.
//   DATA_FILE_FOUND: the file exists under name, which is rewritten in the
//     plain form that was looked up (slashes, no "." or ".." steps).
//   DATA_FILE_IN_FALLBACK: FallbackDataFolder followed by name exists; that
//     path goes to path and over name.
//   DATA_FILE_MISSING: neither, or the fallback path does not fit.
// Both buffers hold capacity bytes. found, when given, receives where the
// file is, as fileFind gives it, so that the caller can open it there.
i32 FindDataFile(char* name, char* path, u32 capacity = FILE_NAME_MAX + 1, std::string* found = nullptr);

// The engine loaders' lookup (LoaderHooks::findDataFile): FindDataFile of
// the name, with path = where the file is.
i32 FindDataFileForLoaders(const char* name, std::string& path);
