#include "host/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace host {

namespace {
int lockFd = -1;
}

InstanceLock takeInstanceLock(const char* name)
{
    if (lockFd >= 0)
        return InstanceLock::Taken;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string path = (runtime && runtime[0] == '/') ? runtime : "/tmp";
    path += '/';
    path += name;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);  // another user's file in /tmp
    if (fd < 0)
        return InstanceLock::Failed;
    int result;
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? InstanceLock::Held : InstanceLock::Failed;
    }
    lockFd = fd;
    return InstanceLock::Taken;
}

void releaseInstanceLock()
{
    if (lockFd >= 0) {
        ::close(lockFd);
        lockFd = -1;
    }
}

}  // namespace host
