#include "host/paths.h"

#include "host/posix_file.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace host {

namespace {

using Components = std::vector<std::string_view>;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

bool isAbsolute(std::string_view name) { return !name.empty() && isSeparator(name.front()); }

// The components of a name, split at either separator; empty and "."
// components are dropped.
Components split(std::string_view name)
{
    Components parts;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end]))
            ++end;
        std::string_view part = name.substr(start, end - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string join(const std::string& folder, std::string_view entry)
{
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    path += entry;
    return path;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The name among names that matches name without regard to case, the first
// in byte order so that the choice is stable; "" when none does.
std::string firstMatch(const std::vector<std::string>& names, std::string_view name)
{
    const std::string* best = nullptr;
    for (const std::string& entry : names)
        if (sameIgnoringCase(entry, name) && (!best || entry < *best))
            best = &entry;
    return best ? *best : std::string();
}

bool readNames(const std::string& folder, std::vector<std::string>& names)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..")
            names.emplace_back(entryName);
    }
    ::closedir(dir);
    return true;
}

// The entries of the folders searched lately, so that a name looked up in
// another letter case, or missing, does not read its folder each time. A
// listing is kept while the folder's status is the one it was read with: the
// same folder, and the same change times, which every entry made, removed or
// renamed in it moves on.
struct Listing {
    struct stat status;
    std::vector<std::string> names;
};

constexpr size_t kMaxListings = 64;

std::mutex listingsLock;
std::unordered_map<std::string, Listing> listings;

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool unchanged(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size && sameTime(a.st_mtim, b.st_mtim) &&
           sameTime(a.st_ctim, b.st_ctim);
}

// The entry of folder that matches name without regard to case, as
// firstMatch chooses it; "" when there is none or the folder cannot be read.
std::string matchingEntry(const std::string& folder, std::string_view name)
{
    std::lock_guard<std::mutex> lock(listingsLock);
    struct stat status;
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return {};
    auto it = listings.find(folder);
    if (it != listings.end() && unchanged(it->second.status, status))
        return firstMatch(it->second.names, name);
    std::vector<std::string> names;
    if (!readNames(folder, names)) {
        listings.erase(folder);
        return {};
    }
    std::string best = firstMatch(names, name);
    if (listings.size() >= kMaxListings && it == listings.end())
        listings.clear();
    listings[folder] = Listing{status, std::move(names)};
    return best;
}

// The path of folder's entry that stands for name: the exact name when it
// exists, else the first entry (in byte order, so the choice is stable) that
// matches without regard to case; "" when there is none.
std::string findEntry(const std::string& folder, std::string_view name)
{
    std::string exact = join(folder, name);
    if (exists(exact))
        return exact;
    if (name == "..")
        return {};
    std::string best = matchingEntry(folder, name);
    return best.empty() ? std::string() : join(folder, best);
}

// Follows parts from folder; "" when one is missing, or when one before the
// last is not a folder.
std::string walk(std::string folder, const Components& parts)
{
    for (size_t i = 0; i < parts.size(); ++i) {
        folder = findEntry(folder, parts[i]);
        if (folder.empty() || (i + 1 < parts.size() && !isFolder(folder)))
            return {};
    }
    return folder;
}

std::string joinAll(std::string folder, const Components& parts)
{
    for (std::string_view part : parts)
        folder = join(folder, part);
    return folder;
}

// Finds parts under base, trying the path as written before matching case.
std::string findUnder(const std::string& base, const Components& parts)
{
    if (parts.size() == 1)
        return findEntry(base, parts.front());
    std::string direct = joinAll(base, parts);
    return exists(direct) ? direct : walk(base, parts);
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}  // namespace

std::string homeFolder()
{
    // A relative value would scatter the user's files over whatever folder
    // the program starts in: it is ignored, as the XDG base-directory rules
    // say for their own variables.
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return home;
    struct passwd record;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &record, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return ".";
}

namespace {

bool makeFolder(const std::string& path)
{
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && isFolder(path));
}

bool makeFolders(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return isFolder(path);
}

bool hasDriveLetter(std::string_view name)
{
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

// Lexically resolves "..": nullopt when it climbs above the first part.
std::optional<Components> resolveParents(const Components& parts)
{
    Components kept;
    for (std::string_view part : parts) {
        if (part != "..")
            kept.push_back(part);
        else if (kept.empty())
            return std::nullopt;
        else
            kept.pop_back();
    }
    return kept;
}

// Flushes a folder's entries (a rename in it) to the disk; false with errno
// set when it cannot be opened or flushed.
bool syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool synced = syncFile(fd);
    int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

void (*writeStepHook)(WriteStep) = nullptr;

void reached(WriteStep step)
{
    if (writeStepHook)
        writeStepHook(step);
}

void setError(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
}

constexpr std::string_view kTemporaryPrefix = ".mw-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// The process id in a temporary file's name ".mw-PID-N.tmp", or 0 when the
// name is not one.
pid_t temporaryFileOwner(std::string_view name)
{
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix))
        return 0;
    name.remove_prefix(kTemporaryPrefix.size());
    name.remove_suffix(kTemporarySuffix.size());
    size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == name.size())
        return 0;
    for (size_t i = 0; i < name.size(); ++i)
        if (i != dash && !std::isdigit(static_cast<unsigned char>(name[i])))
            return 0;
    pid_t pid = 0;
    for (size_t i = 0; i < dash; ++i)
        pid = pid * 10 + (name[i] - '0');
    return pid;
}

// Largest stored file kept aside by keepDamagedCopy.
constexpr std::size_t kMaxDamagedCopy = 64u << 20;

}  // namespace

std::string executablePath()
{
    std::string path(PATH_MAX, '\0');
    ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<size_t>(n) >= path.size())
        return {};
    path.resize(static_cast<size_t>(n));
    return path;
}

std::string programFolder()
{
    const char* home = std::getenv("MIRTHWICK_HOME");
    if (home && *home)
        return withoutTrailingSlashes(home);
    std::string exe = executablePath();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string userFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string base = data && data[0] == '/' ? withoutTrailingSlashes(data) : join(homeFolder(), ".local/share");
    return join(base, "mirthwick");
}

std::string findPath(std::string_view name)
{
    Components parts = split(name);
    if (parts.empty())
        return {};
    if (isAbsolute(name))
        return findUnder("/", parts);
    std::string found = findUnder(userFolder(), parts);
    return found.empty() ? findUnder(programFolder(), parts) : found;
}

std::string pathForWriting(std::string_view name)
{
    Components parts = split(name);
    if (parts.empty())
        return {};
    std::string_view last = parts.back();
    parts.pop_back();

    std::string folder;
    if (isAbsolute(name)) {
        folder = parts.empty() ? "/" : findUnder("/", parts);
        if (folder.empty() || !isFolder(folder))
            return {};
    } else {
        folder = userFolder();
        if (!makeFolders(folder))
            return {};
        // A folder of the name that so far exists only among the program's
        // data is made in the user folder, so both keep the same shape.
        std::string shipped = programFolder();
        for (std::string_view part : parts) {
            if (!shipped.empty()) {
                shipped = findEntry(shipped, part);
                if (!shipped.empty() && !isFolder(shipped))
                    shipped.clear();
            }
            std::string next = findEntry(folder, part);
            if (next.empty()) {
                if (shipped.empty())
                    return {};
                next = join(folder, part);
                if (!makeFolder(next))
                    return {};
            } else if (!isFolder(next)) {
                return {};
            }
            folder = next;
        }
    }
    std::string existing = findEntry(folder, last);
    return existing.empty() ? join(folder, last) : existing;
}

bool writeFileAtomically(std::string_view name, std::string_view bytes, std::string* error)
{
    static std::atomic<unsigned> counter{0};
    std::string target = pathForWriting(name);
    if (target.empty()) {
        setError(error, "its folder is missing or cannot be made");
        return false;
    }
    std::string folder = target.substr(0, target.rfind('/') + 1);

    std::string old;
    if (readRegularFile(target, old, bytes.size()) && old == bytes)
        return true;

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
               std::to_string(counter++) + std::string(kTemporarySuffix);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            setError(error, "cannot create a file in " + folder + ": " + errorText(errno));
            return false;
        }
    }
    if (fd < 0) {
        setError(error, "no free temporary name in " + folder);
        return false;
    }
    reached(WriteStep::Created);

    // The new file keeps the old one's permissions.
    struct stat oldStat;
    if (::stat(target.c_str(), &oldStat) == 0)
        ::fchmod(fd, oldStat.st_mode & 07777);
    Transfer written = writeBytes(fd, bytes.data(), bytes.size());
    std::string why;
    if (written.done != bytes.size())
        why = "cannot write it: " + errorText(written.error ? written.error : EIO);
    else
        reached(WriteStep::Written);
    if (why.empty()) {
        if (syncFile(fd))
            reached(WriteStep::Flushed);
        else
            why = "cannot flush it to the disk: " + errorText(errno);
    }
    if (!closeFile(fd) && why.empty())
        why = "cannot close it: " + errorText(errno);
    if (why.empty() && ::rename(temp.c_str(), target.c_str()) != 0)
        why = "cannot rename it over the old file: " + errorText(errno);
    if (!why.empty()) {
        ::unlink(temp.c_str());
        setError(error, why);
        return false;
    }
    reached(WriteStep::Renamed);
    if (!syncFolder(folder)) {
        setError(error, "written, but its folder cannot be flushed to the disk: " + errorText(errno));
        return false;
    }
    reached(WriteStep::FolderFlushed);
    return true;
}

void setWriteStepHook(void (*hook)(WriteStep step))
{
    writeStepHook = hook;
}

int removeStaleTemporaryFiles(const std::string& folder)
{
    int removed = 0;
    std::error_code ec;
    auto options = std::filesystem::directory_options::skip_permission_denied;
    for (std::filesystem::recursive_directory_iterator it(folder, options, ec), end; !ec && it != end; it.increment(ec)) {
        pid_t owner = temporaryFileOwner(it->path().filename().native());
        if (owner <= 0 || owner == ::getpid() || !it->is_regular_file(ec))
            continue;
        // Signal 0 only asks whether the process exists.
        if (::kill(owner, 0) != 0 && errno == ESRCH && ::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

bool keepDamagedCopy(const std::string& path, std::string* error)
{
    std::string bytes;
    std::string why;
    if (!readRegularFile(path, bytes, kMaxDamagedCopy, &why)) {
        // Nothing there is nothing to keep; a link to a file that is not
        // there cannot be kept by a copy of its bytes.
        struct stat st;
        const bool found = ::lstat(path.c_str(), &st) == 0;
        if (!found && errno == ENOENT)
            return true;
        if (found && S_ISLNK(st.st_mode) && !exists(path))
            why = "a link to a missing file";
        setError(error, why);
        return false;
    }
    return writeFileAtomically(path + ".damaged", bytes, error);
}

bool userFolderWritable(std::string* error)
{
    std::string folder = userFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!isFolder(folder)) {
        setError(error, "cannot be made: " + (ec ? ec.message() : errorText(ENOTDIR)));
        return false;
    }
    // A file made and removed again tells more than the permission bits
    // (a read-only mount, a full quota of files).
    std::string probe = join(folder, std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-probe");
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        setError(error, "cannot be written: " + errorText(errno));
        return false;
    }
    if (fd >= 0)
        ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::optional<std::string> confineToFolder(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (hasDriveLetter(name))
        return std::nullopt;

    std::optional<Components> parts = resolveParents(split(name));
    if (!parts)
        return std::nullopt;
    if (isAbsolute(name)) {
        std::error_code error;
        std::string root = std::filesystem::absolute(programFolder(), error).string();
        std::optional<Components> rootParts = resolveParents(split(root));
        if (error || !rootParts || rootParts->empty() || parts->size() < rootParts->size())
            return std::nullopt;
        for (size_t i = 0; i < rootParts->size(); ++i)
            if (!sameIgnoringCase((*parts)[i], (*rootParts)[i]))
                return std::nullopt;
        parts->erase(parts->begin(), parts->begin() + static_cast<std::ptrdiff_t>(rootParts->size()));
    }
    // ".." steps can bring a drive letter to the front ("a/../C:x").
    if (parts->empty() || hasDriveLetter(parts->front()))
        return std::nullopt;

    std::string confined;
    for (std::string_view part : *parts) {
        if (!confined.empty())
            confined += '/';
        confined += part;
    }
    return confined;
}

}  // namespace host
