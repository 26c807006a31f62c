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
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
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
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return {};
    std::string best;
    while (const dirent* entry = ::readdir(dir)) {
        std::string_view entryName = entry->d_name;
        if (entryName == "." || entryName == "..")
            continue;
        if (sameIgnoringCase(entryName, name) && (best.empty() || entryName < best))
            best = entryName;
    }
    ::closedir(dir);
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
    std::string direct = joinAll(base, parts);
    return exists(direct) ? direct : walk(base, parts);
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    struct passwd record;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::getuid(), &record, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return ".";
}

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

void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        syncFile(fd);
        ::close(fd);
    }
}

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

bool writeFileAtomically(std::string_view name, std::string_view bytes)
{
    static std::atomic<unsigned> counter{0};
    std::string target = pathForWriting(name);
    if (target.empty())
        return false;
    std::string folder = target.substr(0, target.rfind('/') + 1);

    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + ".mw-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    // The new file keeps the old one's permissions.
    struct stat old;
    if (::stat(target.c_str(), &old) == 0)
        ::fchmod(fd, old.st_mode & 07777);
    bool ok = writeBytes(fd, bytes.data(), bytes.size()).done == bytes.size() && syncFile(fd);
    ok = closeFile(fd) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folder);
    return true;
}

std::optional<std::string> confineToFolder(std::string_view name)
{
    if (name.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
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
    if (parts->empty())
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
