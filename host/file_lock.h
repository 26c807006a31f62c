// An exclusive flock on a file of the given name in $XDG_RUNTIME_DIR, or in
// /tmp with the user's id added to the name when that is not set. The
// instance lock and the named mutex both stand on it.
#pragma once

namespace host {

enum class FileLock {
    Taken,   // the descriptor holds the lock now
    Held,    // another descriptor holds it
    Failed,  // the lock file could not be opened or is not ours
};

// Takes the lock; on Taken *fd is the open descriptor that holds it.
FileLock takeFileLock(const char* name, int* fd);

}  // namespace host
