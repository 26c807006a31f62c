/*
 * Implements reading, writing and seeking over a FileHandle that wraps a system descriptor. The
 * opening functions check the name, obtain a descriptor from the host layer and pass it to
 * makeHandle, which from then on owns it. Reads may fetch more than was asked for and keep the
 * rest in the handle, so position, not the descriptor's own offset, says where the caller is.
 * Writes go straight to the descriptor. Short transfers in both directions end in transferFailed,
 * which decides between the error flag and the fatal error.
 */
#include "platform/file.h"

#include "host/paths.h"
#include "host/posix_file.h"
#include "platform/log.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Whether a name is given and fits in a handle.
bool nameFits(const char* path)
{
    // The bounded strnlen stops at 261 characters, however long the text is. A name of exactly 260
    // is accepted, as name has one more byte for the terminator.
    return path && *path && strnlen(path, FILE_NAME_MAX + 1) <= FILE_NAME_MAX;
}

// Takes over fd and closes it if the allocation fails, so callers have nothing to clean up. The
// path must have passed nameFits, because strcpy below checks no length.
FileHandle* makeHandle(const char* path, u8 mode, int fd)
{
    auto* h = static_cast<FileHandle*>(winAllocRaw(sizeof(FileHandle)));
    if (!h) {
        host::closeFile(fd);
        return nullptr;
    }
    // Zeroing also sets position to 0, empties the read buffer and leaves soft errors off.
    std::memset(h, 0, sizeof *h);
    std::memcpy(h->magic, "FHND", 4);
    h->mode = mode;
    std::strcpy(h->name, path);
    h->handle = fd;
    return h;
}

// Negative values become 0 and anything past 4 GiB - 1 becomes 0xFFFFFFFF, so large files do not
// wrap to small numbers.
u32 clampToU32(i64 value)
{
    return static_cast<u32>(std::clamp<i64>(value, 0, 0xFFFFFFFF));
}

// A short transfer: noted in soft-error mode, otherwise the end of the program.
bool transferFailed(FileHandle* h, const char* function, int error, const char* shortText)
{
    if (h->softErrors) {
        h->error = 1;
        return false;
    }
    // An error of 0 means the system reported no fault and the transfer merely came up short, so
    // the caller's text gives the reason.
    std::string reason = error ? host::errorText(error) : shortText;
    winFatalError("Fatal Error in %s on file \"%s\", error: %s", function, h->name, reason.c_str());
}

void seekTo(FileHandle* h, const char* function, i64 offset, host::SeekFrom from)
{
    if (from != host::SeekFrom::End) {
        i64 target = from == host::SeekFrom::Start ? offset : h->position + offset;
        // Within what is buffered the move needs no system call.
        i64 bufferStart = h->position - h->bufferNext;
        if (target >= bufferStart && target <= bufferStart + h->bufferEnd) {
            h->bufferNext = static_cast<u32>(target - bufferStart);
            h->position = target;
            return;
        }
        // A relative move is sent as an absolute one because read-ahead leaves the descriptor
        // beyond position: after 10 bytes read from a long file position is 10 but the descriptor
        // may be at 4096, and a move of +5 must reach 15.
        offset = target;
        from = host::SeekFrom::Start;
    }
    int error = 0;
    i64 result = host::seekFile(h->handle, offset, from, &error);
    if (result < 0) {
        logPrintf("%s: cannot seek on file \"%s\", error: %s", function, h->name, host::errorText(error).c_str());
        return;
    }
    h->position = result;
    // The buffered bytes belong to the old place, so they are dropped; on a failed seek both they
    // and position stay as they were.
    h->bufferNext = h->bufferEnd = 0;
}

}  // namespace

FileHandle* fileOpen(const char* path)
{
    if (!nameFits(path))
        return nullptr;
    // An exact path from the root is what its lookup would find first, so it
    // is tried as it stands before any matching of letter case.
    int fd = path[0] == '/' && !std::strchr(path, '\\') ? host::openForReading(path) : -1;
    if (fd < 0) {
        // Also reached when a path from the root did not open as it stands, for example because
        // its letter case differs.
        std::string found = host::findPath(path);
        if (found.empty())
            return nullptr;
        fd = host::openForReading(found);
    }
    return fd < 0 ? nullptr : makeHandle(path, FILE_MODE_READ, fd);
}

FileHandle* fileCreate(const char* path)
{
    if (!nameFits(path))
        return nullptr;
    std::string target = host::pathForWriting(path);
    if (target.empty())
        return nullptr;
    int fd = host::createForWriting(target);
    return fd < 0 ? nullptr : makeHandle(path, FILE_MODE_WRITE, fd);
}

FileHandle* fileOpenBytes(const char* name, const void* bytes, u32 size)
{
    if (!nameFits(name))
        return nullptr;
    int fd = host::openMemoryFile(bytes, size);
    return fd < 0 ? nullptr : makeHandle(name, FILE_MODE_READ, fd);
}

void fileSetSoftErrors(FileHandle* h)
{
    if (h)
        h->softErrors = 1;
}

bool fileClearError(FileHandle* h)
{
    if (!h)
        return false;
    bool wasSet = h->error;
    h->error = 0;
    // Soft-error mode goes too, so a later short transfer is fatal unless fileSetSoftErrors is
    // called again.
    h->softErrors = 0;
    return wasSet;
}

bool fileRead(FileHandle* h, void* buffer, u32 count)
{
    if (!h || h->mode != FILE_MODE_READ || h->error)
        return false;
    if (count == 0)
        return true;

    auto* out = static_cast<u8*>(buffer);
    // What is already buffered is used up first; only the remainder needs a system call.
    u32 buffered = std::min(count, h->bufferEnd - h->bufferNext);
    std::memcpy(out, h->buffer + h->bufferNext, buffered);
    h->bufferNext += buffered;
    h->position += buffered;
    u32 left = count - buffered;
    if (left == 0)
        return true;

    host::Transfer t;
    if (left >= FILE_BUFFER_SIZE) {
        // Large reads go straight into the caller's buffer.
        t = host::readBytes(h->handle, out + buffered, left, left);
        h->position += static_cast<i64>(t.done);
    } else {
        t = host::readBytes(h->handle, h->buffer, left, FILE_BUFFER_SIZE);
        // The refill may bring more than is needed or less. Asking for 10 bytes of a 100-byte file
        // with an empty buffer takes 10 and leaves bufferNext 10, bufferEnd 100 and position 10.
        u32 taken = std::min(left, static_cast<u32>(t.done));
        std::memcpy(out + buffered, h->buffer, taken);
        h->bufferNext = taken;
        h->bufferEnd = static_cast<u32>(t.done);
        h->position += taken;
    }
    if (t.done >= left)
        return true;
    // By now the bytes that did arrive are in the caller's buffer and counted in position, even
    // when the result is false.
    return transferFailed(h, "fileRead", t.error, "Input past end of file");
}

bool fileWrite(FileHandle* h, const void* buffer, u32 count)
{
    if (!h || h->mode != FILE_MODE_WRITE || h->error)
        return false;
    if (count == 0)
        return true;
    host::Transfer t = host::writeBytes(h->handle, buffer, count);
    // A partial write still moves position by what was written.
    h->position += static_cast<i64>(t.done);
    if (t.done == count)
        return true;
    return transferFailed(h, "fileWrite", t.error, "Unable to write all bytes");
}

void fileFlush(FileHandle* h)
{
    if (h)
        host::syncFile(h->handle);
}

bool fileClose(FileHandle* h)
{
    if (!h)
        return false;
    // The descriptor has to be closed before the record is wiped, and h is invalid once this
    // function returns, whatever the result.
    bool closed = host::closeFile(h->handle);
    std::memset(h, 0, sizeof *h);
    winFreeRaw(h);
    return closed;
}

u32 fileTell(FileHandle* h)
{
    return h ? clampToU32(h->position) : 0;
}

void fileSeek(FileHandle* h, i32 position)
{
    if (h)
        seekTo(h, "fileSeek", position, host::SeekFrom::Start);
}

void fileSeekEnd(FileHandle* h, i32 offset)
{
    if (h)
        seekTo(h, "fileSeekEnd", offset, host::SeekFrom::End);
}

void fileSeekCur(FileHandle* h, i32 offset)
{
    if (h)
        seekTo(h, "fileSeekCur", offset, host::SeekFrom::Current);
}

u32 fileSize(FileHandle* h)
{
    return h ? clampToU32(host::fileLength(h->handle)) : 0;
}

bool fileExists(const char* path)
{
    return !fileFind(path).empty();
}

std::string fileFind(const char* path)
{
    if (!nameFits(path))
        return {};
    std::string found = host::findPath(path);
    if (found.empty() || !host::isRegularFile(found))
        return {};
    std::error_code error;
    if (found[0] != '/')
        found = std::filesystem::absolute(found, error).string();
    // The fallback is the name as given, which fileOpen can look up again; a longer path would be
    // refused by nameFits.
    return error || found.size() > FILE_NAME_MAX ? path : found;
}

// The descriptor behind a handle, for the crash report that writes to the
// log with write(2); -1 for none.
int fileSystemHandle(FileHandle* handle)
{
    return handle ? handle->handle : -1;
}
