// Thin wrappers over the system's file calls for the platform's file layer.
// Transfers loop over partial reads and writes and over interrupted calls,
// so a caller sees either every byte it asked for or the reason why not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// What a transfer did: the bytes moved, and the system's error number when
// it stopped on an error (0 when a read stopped at the end of the file).
struct Transfer {
    std::size_t done = 0;
    int error = 0;
};

// Opens an existing file (not a folder) for reading; -1 on failure.
int openForReading(const std::string& path);
// Creates or truncates a file for writing (mode 0666 less the umask); -1 on
// failure.
int createForWriting(const std::string& path);
// Opens an existing file (not a folder) for reading and writing; -1 on
// failure.
int openForReadWrite(const std::string& path);
// Creates or truncates a file for reading and writing; -1 on failure.
int createForReadWrite(const std::string& path);

// Reads into buffer until at least `minimum` bytes have arrived (at most
// `capacity`), the file ends, or an error occurs.
Transfer readBytes(int fd, void* buffer, std::size_t minimum, std::size_t capacity);
// Writes all `count` bytes unless an error occurs.
Transfer writeBytes(int fd, const void* buffer, std::size_t count);

enum class SeekFrom { Start, Current, End };
// Moves the file position; returns the new position, or -1 with *error set.
std::int64_t seekFile(int fd, std::int64_t offset, SeekFrom from, int* error);
// The file's length in bytes, or -1.
std::int64_t fileLength(int fd);
// Flushes the file's data to the disk.
bool syncFile(int fd);
bool closeFile(int fd);

// True when path names a folder (after following links).
bool isFolder(const std::string& path);

// The system's text for an error number.
std::string errorText(int error);

}  // namespace host
