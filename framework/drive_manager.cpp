/*
 * Turns a resource name into an open package: the filter splits the name, the package file is
 * looked up on disk, and the opened package stays in a mount list for the next request. A package
 * already in the list is matched by its file name without regard to letter case and used again.
 * Last-use times and open counts decide which mounts may be dropped once the list has reached its
 * limit.
 */
#include "framework/drive_manager.h"

#include "engine/ascii_case.h"
#include "framework/drive_package.h"
#include "host/paths.h"
#include "host/posix_file.h"

#include <algorithm>
#include <cstring>

namespace {

// Used wherever no filter is set, so that m_filter is never null and SplitName can call it
// unchecked.
bool refuseEveryName(char*, char*) { return false; }

bool looseFiles = false;

}  // namespace

void KGDriveSetLooseFiles(bool on) { looseFiles = on; }
bool KGDriveLooseFiles() { return looseFiles; }

KGDriveManager::KGDriveManager(u32 mountLimit) : m_mountLimit(mountLimit), m_filter(refuseEveryName) {}

KGDriveManager::~KGDriveManager() { UnmountAll(); }

KGDriveManager& KGDriveManager::Instance()
{
    static KGDriveManager manager;
    return manager;
}

void KGDriveManager::AddSearchPath(const char* folder)
{
    std::string path = folder ? folder : "";
    // The empty test must come first, since back() on an empty string is undefined; "data" becomes
    // "data\".
    if (path.empty() || path.back() != '\\')
        path += '\\';
    if (std::none_of(m_paths.begin(), m_paths.end(), [&](const std::string& p) { return equalsIgnoringCase(p, path); }))
        m_paths.push_back(path);
}

bool KGDriveManager::FindFile(const char* name, std::string& path) const
{
    path.clear();
    const std::optional<std::string> confined = host::confineToFolder(name ? name : "");
    if (!confined)
        return false;
    path = host::findPath(*confined);
    if (!path.empty() && !host::isFolder(path))
        return true;
    for (const std::string& folder : m_paths) {
        path = host::findPath(folder + *confined);
        if (!path.empty() && !host::isFolder(path))
            return true;
    }
    // The last lookup may have left the path of a folder here, and a failure must return an empty
    // path.
    path.clear();
    return false;
}

KGDriveFilter KGDriveManager::SetFilter(KGDriveFilter filter)
{
    KGDriveFilter previous = m_filter;
    m_filter = filter ? filter : refuseEveryName;
    return previous;
}

bool KGDriveManager::SplitName(const char* name, std::string& package, std::string& entry) const
{
    package.clear();
    entry.clear();
    if (!name || std::strlen(name) >= KGDRIVE_NAME_BUFFER)
        return false;
    char first[KGDRIVE_NAME_BUFFER] = {}, second[KGDRIVE_NAME_BUFFER] = {};
    std::strcpy(first, name);
    if (!m_filter(first, second))
        return false;
    first[KGDRIVE_NAME_BUFFER - 1] = second[KGDRIVE_NAME_BUFFER - 1] = '\0';
    package = first;
    entry = second;
    return true;
}

KGDrivePackage* KGDriveManager::FindPackage(const char* name, u32 mode)
{
    std::string packageName, entry;
    if (!SplitName(name, packageName, entry))
        packageName = m_defaultPackage;
    if (packageName.empty())
        return nullptr;
    const bool writable = (mode & KGDRIVE_MODE_WRITE) != 0;
    for (Mount& mount : m_mounts) {
        if (!equalsIgnoringCase(mount.name, packageName))
            continue;
        mount.lastUse = m_clock();
        KGDrivePackage* package = mount.package.get();
        // A package mounted for reading opens again writable when asked to
        // and nothing is open in it.
        if (writable && !(package->Mode() & KGDRIVE_MODE_WRITE)) {
            if (package->GetOpenCount() != 0)
                return nullptr;
            // A copy, because Open closes the package first and Close clears the string that
            // Path() refers to.
            const std::string path = package->Path();
            // When the file cannot be opened for writing, the read-only retry keeps the mount
            // usable for readers, though this call still returns null.
            if (!package->Open(path.c_str(), KGDRIVE_MODE_READ | KGDRIVE_MODE_WRITE) &&
                !package->Open(path.c_str(), KGDRIVE_MODE_READ))
                return nullptr;
            if (!(package->Mode() & KGDRIVE_MODE_WRITE))
                return nullptr;
        }
        return package;
    }
    std::string path;
    if (!FindFile(packageName.c_str(), path))
        return nullptr;
    auto package = std::make_unique<KGDrivePackage>(20);
    if (!package->Open(path.c_str(), writable ? u32{KGDRIVE_MODE_READ | KGDRIVE_MODE_WRITE} : u32{KGDRIVE_MODE_READ}))
        return nullptr;
    if (m_mounts.size() >= m_mountLimit)
        DropIdlePackages();
    m_mounts.push_back({packageName, m_clock(), std::move(package)});
    // The list may grow without moving the package, which lives on the heap; the pointer ends when
    // its mount is dropped or unmounted.
    return m_mounts.back().package.get();
}

void KGDriveManager::DropIdlePackages()
{
    const std::time_t now = m_clock();
    std::erase_if(m_mounts, [&](const Mount& m) {
        // With m_idleSeconds at 300, a package last used at 1000 stays at 1300 and goes at 1301,
        // provided nothing is open in it.
        return now - m.lastUse > static_cast<std::time_t>(m_idleSeconds) && m.package->GetOpenCount() == 0;
    });
}

void KGDriveManager::UnmountAll() { m_mounts.clear(); }
