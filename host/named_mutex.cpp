#include "host/named_mutex.h"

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
    if (runtime && runtime[0] == '/')
        return std::string(runtime) + '/' + name;
    return "/tmp/" + std::string(name) + '-' + std::to_string(::getuid());
}

}  // namespace

NamedMutex createNamedMutex(const char* name)
{
    std::string path = lockPath(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return NamedMutex::Failed;
    // In a shared folder, a file planted by someone else is not ours to lock.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return NamedMutex::Failed;
    }
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? NamedMutex::AlreadyExists : NamedMutex::Failed;
    }
    return NamedMutex::Created;  // the descriptor stays open: the lock lives with the process
}

}  // namespace host
