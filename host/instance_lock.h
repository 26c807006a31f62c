// The single-instance lock: an exclusive flock on a file named after the
// program in $XDG_RUNTIME_DIR (or /tmp), held until it is released or the
// process ends.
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
