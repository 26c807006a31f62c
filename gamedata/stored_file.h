// A data store's file read or written whole, through the file layer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The largest stored file that is read (and that a damaged copy can be made
// of).
constexpr std::size_t kStoredFileMax = 64u << 20;

// What reading a stored file found.
enum class StoredRead { Read, Missing, Unreadable };

// The file's bytes. Missing when nothing has that name; Unreadable, with
// *why (when given) saying why, when something has it that cannot be read:
// no permission, a folder or a FIFO, a link that leads nowhere, or more
// than kStoredFileMax bytes. Such a file must be left alone: writing over
// it would lose what it holds.
StoredRead readStoredFile(const std::string& path, std::string& bytes, std::string* why = nullptr);

// The file's bytes; false when it is missing or cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

// Replaces the file with the bytes through a temporary file that is flushed
// and renamed over it, so that a failure leaves the old file whole. Names
// the file layer would refuse are refused. A failure is logged, and its
// reason stays readable in lastStoredFileFailure until the next failure.
bool writeStoredFile(const std::string& path, std::string_view bytes);
const std::string& lastStoredFileFailure();
