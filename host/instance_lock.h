// The single-instance lock: a file lock (host/file_lock.h) named after the
// program, held until it is released or the process ends.
#pragma once

namespace host {

enum class InstanceLock {
    Taken,  // this process holds the lock now (also when it already did)
    Held,   // another process holds it
    Failed, // the lock file could not be opened; nothing is held
};

InstanceLock takeInstanceLock(const char* name);
void releaseInstanceLock();

}  // namespace host
