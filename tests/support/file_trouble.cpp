/*
 * Puts files and the process into states where reading or writing fails, and describes what lies
 * at a path so a test can compare. The three guard classes save a setting when built and put it
 * back when destroyed. Their reach differs: the capabilities belong to the calling thread, while
 * the file size limit, the signal handler and descriptor 2 belong to the whole process.
 */
#include "tests/support/file_trouble.h"

#include "tests/support/testing.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <linux/capability.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

namespace fs = std::filesystem;

namespace {

// The capabilities with which root reads, searches and writes any file.
constexpr unsigned kPermissionOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

// This thread's effective capabilities 0 to 31, which hold those above.
unsigned effectiveCapabilities()
{
    // Process id 0 means the calling thread. Version 3 uses two data blocks of 32 capabilities
    // each, the first holding 0 to 31.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        throw std::runtime_error("capget failed");
    return data[0].effective;
}

// Reads the sets first because capset writes all of them: starting from zeros would also empty the
// permitted set, and nothing could be raised again.
void setEffectiveCapabilities(unsigned effective)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        throw std::runtime_error("capget failed");
    data[0].effective = effective;
    if (::syscall(SYS_capset, &header, data) != 0)
        throw std::runtime_error("capset failed");
}

}  // namespace

std::vector<UnreadableKind> unreadableKinds()
{
    std::vector<UnreadableKind> kinds = {
        {"a FIFO",
         [](const fs::path& path) {
             if (::mkfifo(path.c_str(), 0600) != 0)
                 throw std::runtime_error("mkfifo failed");
         }},
        {"a link that leads nowhere", [](const fs::path& path) { fs::create_symlink(path.string() + ".gone", path); }},
        {"a folder",
         [](const fs::path& path) {
             // The file inside keeps the folder from being removed or replaced as an empty one
             // could be.
             fs::create_directory(path);
             writeFile(path / "inside", "x");
         }},
        {"a file over 64 MB",
         [](const fs::path& path) {
             // resize_file needs an existing file. The new size is 67108865 bytes, one past 64 MB.
             writeFile(path, "big");
             fs::resize_file(path, (64u << 20) + 1);
         }},
    };
    // Root reads a file whatever its permissions say, while it has the
    // capabilities for it.
    if (::geteuid() != 0 || (effectiveCapabilities() & kPermissionOverrides) == 0)
        kinds.push_back({"a file without read permission", [](const fs::path& path) {
                             writeFile(path, "private");
                             fs::permissions(path, fs::perms::none);
                         }});
    return kinds;
}

std::string describeEntry(const fs::path& path)
{
    std::error_code ec;
    // Does not follow links, so a dangling link is reported as a link and not as missing.
    fs::file_status status = fs::symlink_status(path, ec);
    switch (status.type()) {
    case fs::file_type::not_found:
        return "missing";
    case fs::file_type::fifo:
        return "fifo";
    case fs::file_type::symlink:
        return "link to " + fs::read_symlink(path, ec).string();
    case fs::file_type::directory:
        return "folder";
    case fs::file_type::regular: {
        auto size = fs::file_size(path, ec);
        // Exactly 65536 bytes still shows the content; 65537 gives only the size, whatever the
        // permissions.
        if (size > (64u << 10))
            return "file of " + std::to_string(size) + " bytes";
        if ((status.permissions() & fs::perms::owner_read) == fs::perms::none)
            return "unreadable file of " + std::to_string(size) + " bytes";
        return "file: " + readFile(path);
    }
    default:
        return "other";
    }
}

PermissionsForRoot::PermissionsForRoot()
    : saved_(effectiveCapabilities())
{
    // Lowering an effective capability needs no privilege; raising it again
    // is allowed while it stays in the permitted set.
    setEffectiveCapabilities(saved_ & ~kPermissionOverrides);
}

PermissionsForRoot::~PermissionsForRoot()
{
    setEffectiveCapabilities(saved_);
}

DiskFull::DiskFull(rlim_t bytes)
{
    // Past the limit a write fails instead of ending the process.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0)
        throw std::runtime_error("getrlimit failed");
    rlimit limit = saved_;
    // Only the soft limit drops; the untouched hard limit lets the destructor raise it again.
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        throw std::runtime_error("setrlimit failed");
}

// The limit goes back first, so no write can meet it with the signal's default action restored.
DiskFull::~DiskFull()
{
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}

StderrPipe::StderrPipe()
{
    int fds[2];
    // Non-blocking, so a full pipe fails the write instead of hanging this process, which is also
    // the reader.
    if (::pipe2(fds, O_NONBLOCK) != 0)
        throw std::runtime_error("pipe failed");
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(fds[1], 2);
    ::close(fds[1]);
    read_ = fds[0];
}

StderrPipe::~StderrPipe()
{
    take();
}

std::string StderrPipe::take()
{
    // A negative saved_ marks the pipe as already taken, which makes the destructor harmless after
    // take().
    if (saved_ < 0)
        return {};
    // Text still buffered must reach the pipe before descriptor 2 is switched back.
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(read_, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(read_);
    read_ = -1;
    return text;
}

}  // namespace testing_support
