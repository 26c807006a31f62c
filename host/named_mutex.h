// A named lock that stands for a system-wide named mutex: the first process
// of this user to create a name holds it until the process ends, and every
// later creation of the same name, in any process, learns that it exists.
// It is a file lock of that name (host/file_lock.h).
#pragma once

namespace host {

enum class NamedMutex {
    Created,        // this call created it; it is held until the process ends
    AlreadyExists,  // it was created before (by another process or call)
    Failed,         // its file could not be opened
};

NamedMutex createNamedMutex(const char* name);

}  // namespace host
