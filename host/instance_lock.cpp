/*
 * Keeps the single-instance lock as one process-wide descriptor, -1 while nothing is held: a
 * repeated take succeeds at once whatever its name, and closing the descriptor gives the lock up.
 */
#include "host/instance_lock.h"

#include "host/file_lock.h"

#include <unistd.h>

namespace host {

namespace {
int lockFd = -1;
}

InstanceLock takeInstanceLock(const char* name)
{
    if (lockFd >= 0)
        return InstanceLock::Taken;
    switch (takeFileLock(name, &lockFd)) {
    case FileLock::Taken:
        return InstanceLock::Taken;
    case FileLock::Held:
        return InstanceLock::Held;
    case FileLock::Failed:
        break;
    }
    return InstanceLock::Failed;
}

void releaseInstanceLock()
{
    if (lockFd >= 0) {
        ::close(lockFd);
        lockFd = -1;
    }
}

}  // namespace host
