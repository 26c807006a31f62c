// Trouble with stored files, for the tests that check what the program
// does about it: files it cannot read, and a disk that takes no more.
#pragma once

#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace testing_support {

struct UnreadableKind {
    std::string what;
    void (*make)(const std::filesystem::path& path);
};

// A FIFO, a link that leads nowhere, a folder, a file of more than 64 MB
// (sparse, so it costs no space), and, where permissions stop this thread
// (not for root, unless a PermissionsForRoot lives), a file without read
// permission. Each is made at a path whose folder exists.
std::vector<UnreadableKind> unreadableKinds();

// While it lives, file permissions stop this thread even when it runs as
// root, as they stop any other user: the capabilities that let root read
// and write every file are lowered, and raised again at its end.
class PermissionsForRoot {
public:
    PermissionsForRoot();
    ~PermissionsForRoot();
    PermissionsForRoot(const PermissionsForRoot&) = delete;
    PermissionsForRoot& operator=(const PermissionsForRoot&) = delete;

private:
    unsigned saved_ = 0;  // the effective capabilities 0 to 31 before
};

// What is at path, without reading through it: "missing", "fifo", "link to
// TARGET", "folder", "file of N bytes" (N over 64 KB) or "file: BYTES", so
// that a test can compare it before and after.
std::string describeEntry(const std::filesystem::path& path);

// While it lives, no file of this process grows past `bytes`: writes beyond
// fail (EFBIG) as on a full disk, for root too. Standard output and error
// are pipes here and not limited.
class DiskFull {
public:
    explicit DiskFull(rlim_t bytes = 0);
    ~DiskFull();
    DiskFull(const DiskFull&) = delete;
    DiskFull& operator=(const DiskFull&) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

// Takes what this process writes to standard error while it lives into a
// pipe, which a full disk does not stop (a capture into a file would).
class StderrPipe {
public:
    StderrPipe();
    ~StderrPipe();
    StderrPipe(const StderrPipe&) = delete;
    StderrPipe& operator=(const StderrPipe&) = delete;

    // Puts standard error back and returns what reached the pipe (at most
    // what a pipe holds, 64 KB on Linux).
    std::string take();

private:
    int saved_ = -1;
    int read_ = -1;
};

}  // namespace testing_support
