#include "host/named_mutex.h"

#include "host/file_lock.h"

namespace host {

NamedMutex createNamedMutex(const char* name)
{
    int fd;
    switch (takeFileLock(name, &fd)) {
    case FileLock::Taken:
        return NamedMutex::Created;  // the descriptor stays open: the lock lives with the process
    case FileLock::Held:
        return NamedMutex::AlreadyExists;
    case FileLock::Failed:
        break;
    }
    return NamedMutex::Failed;
}

}  // namespace host
