#include "host/posix_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

int openExisting(const std::string& path, int access)
{
    int fd;
    do
        fd = ::open(path.c_str(), access | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

int create(const std::string& path, int access)
{
    int fd;
    do
        fd = ::open(path.c_str(), access | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int openForReading(const std::string& path) { return openExisting(path, O_RDONLY); }
int createForWriting(const std::string& path) { return create(path, O_WRONLY); }
int openForReadWrite(const std::string& path) { return openExisting(path, O_RDWR); }
int createForReadWrite(const std::string& path) { return create(path, O_RDWR); }

namespace {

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

std::string errorText(int error)
{
    char buffer[256];
    // The GNU form returns the text, which may or may not be in buffer.
    return ::strerror_r(error, buffer, sizeof buffer);
}

}  // namespace host
