#include "host/posix_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Opens without waiting (a FIFO would otherwise block the open until a peer
// comes), checks what was opened, and then makes the descriptor blocking
// again for the transfers. An existing file must be a regular one; a file
// created may also be a device or a FIFO that has a reader, but never a
// folder.
int openChecked(const std::string& path, int flags, mode_t mode, bool regularOnly)
{
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (regularOnly && !S_ISREG(st.st_mode))
        error = EINVAL;
    else if (S_ISREG(st.st_mode) && (flags & O_CREAT) && ::ftruncate(fd, 0) != 0)
        error = errno;  // a created file is truncated once it is known to be a regular one
    int status = error ? 0 : ::fcntl(fd, F_GETFL);
    if (!error && (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0))
        error = errno;
    if (error) {
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Calls step(offset, room) until at least minimum bytes of capacity moved, an
// end (a zero step) or an error other than EINTR.
template <class Step>
Transfer transferBytes(std::size_t minimum, std::size_t capacity, Step step)
{
    Transfer t;
    while (t.done < minimum) {
        ssize_t n = step(t.done, capacity - t.done);
        if (n > 0)
            t.done += static_cast<std::size_t>(n);
        else if (n == 0)
            break;
        else if (errno != EINTR) {
            t.error = errno;
            break;
        }
    }
    return t;
}

}  // namespace

int openForReading(const std::string& path)
{
    return openChecked(path, O_RDONLY, 0, true);
}

int createForWriting(const std::string& path)
{
    return openChecked(path, O_WRONLY | O_CREAT, 0666, false);
}

int openForReadWrite(const std::string& path)
{
    return openChecked(path, O_RDWR, 0, true);
}

int createForReadWrite(const std::string& path)
{
    return openChecked(path, O_RDWR | O_CREAT, 0666, false);
}

int openMemoryFile(const void* bytes, std::size_t size)
{
    int fd = ::memfd_create("mirthwick", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    if (writeBytes(fd, bytes, size).done != size || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool readRegularFile(const std::string& path, std::string& out, std::size_t maxSize, std::string* error)
{
    out.clear();
    int fd = openForReading(path);
    if (fd < 0) {
        int why = errno;
        struct stat st;
        if (error && why == ENOENT && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            *error = "a link to a file that does not exist";
        else if (error)
            *error = why == EINVAL ? "not a regular file" : errorText(why);
        return false;
    }
    std::int64_t length = fileLength(fd);
    if (length < 0 || static_cast<std::uint64_t>(length) > maxSize) {
        if (error)
            *error = length < 0 ? errorText(errno) : "larger than " + std::to_string(maxSize) + " bytes";
        ::close(fd);
        return false;
    }
    // One byte more than the length is asked for, so that a file that grew
    // past the limit since fstat is seen.
    out.resize(std::min(static_cast<std::size_t>(length), maxSize) + 1);
    Transfer t = readBytes(fd, out.data(), out.size(), out.size());
    ::close(fd);
    if (t.error != 0 || t.done > maxSize) {
        if (error)
            *error = t.error ? errorText(t.error) : "larger than " + std::to_string(maxSize) + " bytes";
        out.clear();
        return false;
    }
    out.resize(t.done);
    return true;
}


Transfer readBytes(int fd, void* buffer, std::size_t minimum, std::size_t capacity)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    return transferBytes(minimum, capacity, [&](std::size_t at, std::size_t room) { return ::read(fd, bytes + at, room); });
}

Transfer writeBytes(int fd, const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    return transferBytes(count, count, [&](std::size_t at, std::size_t room) { return ::write(fd, bytes + at, room); });
}

std::int64_t seekFile(int fd, std::int64_t offset, SeekFrom from, int* error)
{
    int whence = from == SeekFrom::Start ? SEEK_SET : from == SeekFrom::Current ? SEEK_CUR : SEEK_END;
    off_t result = ::lseek(fd, static_cast<off_t>(offset), whence);
    if (result < 0)
        *error = errno;
    return result;
}

std::int64_t fileLength(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool syncFile(int fd)
{
    int r;
    do
        r = ::fsync(fd);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

bool closeFile(int fd)
{
    // Linux releases the descriptor even when close is interrupted, so it is
    // never retried.
    return ::close(fd) == 0 || errno == EINTR;
}

bool isFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string errorText(int error)
{
    char buffer[256];
    // The GNU form returns the text, which may or may not be in buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace host
