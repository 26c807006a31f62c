/*
 * Takes an exclusive flock without waiting, on a file created if need be; the lock lives with the
 * open descriptor handed to the caller.
 */
#include "host/file_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

std::string lockPath(const char* name)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path would mean different files to processes started in different folders, so it
    // counts as unset.
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + '/' + name;
    return "/tmp/" + std::string(name) + '-' + std::to_string(::getuid());
}

}  // namespace

FileLock takeFileLock(const char* name, int* fd)
{
    std::string path = lockPath(name);
    // O_NOFOLLOW refuses a symbolic link under this name, and O_CLOEXEC keeps started programs
    // from inheriting the lock.
    int file = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0)
        return FileLock::Failed;
    // In a shared folder, a file planted by someone else is not ours to lock.
    struct stat st;
    if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(file);
        return FileLock::Failed;
    }
    int result;
    do
        result = ::flock(file, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Looked at before close, which may change errno.
        bool held = errno == EWOULDBLOCK;
        ::close(file);
        return held ? FileLock::Held : FileLock::Failed;
    }
    *fd = file;
    return FileLock::Taken;
}

}  // namespace host
