// The framework's file finder: the search folders, the packages mounted so
// far, and the file-name filter with which the game splits a resource id
// into a package file name and an entry name. One instance lives for the
// run; at exit it closes every mounted package.
#pragma once

#include "framework/runtime_class.h"
#include "platform/types.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class KGDrivePackage;

constexpr size_t KGDRIVE_NAME_BUFFER = 260;

// On entry name holds the full name; true when the filter split it,
// leaving the package file name in name and the entry name in entry (both
// buffers of KGDRIVE_NAME_BUFFER bytes); false when the name is not its kind.
using KGDriveFilter = bool (*)(char* name, char* entry);

class KGDriveManager : public CObject {
public:
    explicit KGDriveManager(u32 mountLimit = 20);
    ~KGDriveManager() override;

    static KGDriveManager& Instance();

    // Adds a folder with a trailing backslash, unless the list holds it
    // already (compared without regard to letter case).
    void AddSearchPath(const char* folder);
    // Folder i, or null.
    const char* GetSearchPath(size_t i) const { return i < m_paths.size() ? m_paths[i].c_str() : nullptr; }
    const std::vector<std::string>& SearchPaths() const { return m_paths; }
    void SetSearchPaths(std::vector<std::string> paths) { m_paths = std::move(paths); }

    // Finds a file named by data: the name itself (in the user folder, then
    // the program folder), then in each search folder in turn. The name
    // must stay inside the folder it is looked up in. False, with an empty
    // path, when nothing is found.
    bool FindFile(const char* name, std::string& path) const;

    KGDriveFilter GetFilter() const { return m_filter; }
    KGDriveFilter SetFilter(KGDriveFilter filter);
    // Splits a name with the filter; false when the filter refuses it or
    // the name does not fit its buffers.
    bool SplitName(const char* name, std::string& package, std::string& entry) const;

    // The mounted package of the name's package file, mounting it on first
    // use; null when the filter refuses the name (and there is no default
    // package), no such file is found, or the file is no valid package.
    // Mode bit 1 asks for a writable package.
    virtual KGDrivePackage* FindPackage(const char* name, u32 mode = 1);

    // Closes and forgets every mounted package.
    void UnmountAll();
    size_t MountCount() const { return m_mounts.size(); }

    u32 m_mountLimit;
    u32 m_idleSeconds = 300;
    std::string m_defaultPackage;  // used when the filter refuses a name; none by default
    // The clock of last-use times; tests may replace it.
    std::time_t (*m_clock)() = [] { return std::time(nullptr); };

private:
    struct Mount {
        std::string name;
        std::time_t lastUse;
        std::unique_ptr<KGDrivePackage> package;
    };
    void DropIdlePackages();

    std::vector<std::string> m_paths;
    KGDriveFilter m_filter;
    std::vector<Mount> m_mounts;
};

// Loose files: whether KGDataFile opens plain disk files (off at start).
void KGDriveSetLooseFiles(bool on);
bool KGDriveLooseFiles();
