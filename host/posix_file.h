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

// Opens an existing regular file for reading; -1 on failure. A folder, FIFO,
// socket or device is refused (errno EISDIR or EINVAL) without blocking: the
// file is opened without waiting and checked before anything is read.
int openForReading(const std::string& path);
// Creates or truncates a file for writing (mode 0666 less the umask); -1 on
// failure. It never waits on a FIFO that has no reader (ENXIO) and refuses a
// folder; a device is opened as it is.
int createForWriting(const std::string& path);
// Opens an existing regular file for reading and writing, as openForReading
// does; -1 on failure.
int openForReadWrite(const std::string& path);
// Creates or truncates a file for reading and writing, as createForWriting
// does; -1 on failure.
int createForReadWrite(const std::string& path);
// Reads a whole regular file of at most maxSize bytes into out; false with
// *error (when given) naming the reason otherwise.
bool readRegularFile(const std::string& path, std::string& out, std::size_t maxSize, std::string* error = nullptr);

// A descriptor, open for reading at position 0, of an unnamed file in memory
// that holds a copy of the bytes; -1 on failure. It reads as a regular file.
int openMemoryFile(const void* bytes, std::size_t size);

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
// True when path names a regular file (after following links).
bool isRegularFile(const std::string& path);

// The system's text for an error number.
std::string errorText(int error);

}  // namespace host
