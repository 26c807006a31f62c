// "DDRV" packages: single files holding many named entries behind a
// directory sorted by name without regard to letter case. A package may
// start at any position of its file, its base; offsets are from the base.
//
//   0  "DDRV"   4  u32 directory offset   8  u32 entry count
//   12 entry data ...
//   directory offset: count x 148-byte entries, then the u32 count again
//
// A package is read-only unless opened with mode bit 1. New entries are
// written behind the directory on the disk, which stays valid until Close
// writes the new directory behind them and then the header that points to
// it, so an interrupted write leaves the package as it was.
#pragma once

#include "framework/runtime_class.h"
#include "platform/types.h"

#include <memory>
#include <string>
#include <vector>

class CFile;
class KGDataFile;

constexpr u32 DDRV_HEADER_SIZE = 12;
constexpr u32 DDRV_ENTRY_SIZE = 148;
constexpr u32 DDRV_NAME_SIZE = 128;  // a name of at most 127 characters and its terminator

enum : u32 { KGDRIVE_MODE_READ = 1, KGDRIVE_MODE_WRITE = 2 };

struct KGDriveEntry {
    u32 flags = 0;       // 0 for a usable entry; others cannot be opened
    u32 timeLow = 0;     // when the entry was added, as a FILETIME
    u32 timeHigh = 0;
    u32 dataOffset = 0;
    u32 dataSize = 0;
    std::string name;    // at most 127 characters
};

// The FILETIME of now: 100-ns steps since 1601.
u64 KGFileTimeNow();

class KGDrivePackage : public CObject {
public:
    explicit KGDrivePackage(u32 openCapacity = 20);
    ~KGDrivePackage() override;

    // Creates the file with a fresh, writable package; false when the file
    // cannot be created.
    bool Create(const char* path);
    // Takes the file and its position as base and writes a fresh header.
    void InitNew(CFile& file);
    // Opens the file (writable with mode bit 1, else read-only) and reads
    // its directory.
    bool Open(const char* path, u32 mode);
    // Takes the file and its position as base and reads the directory; false
    // for a file that is not "DDRV" or whose directory, entries or names do
    // not fit inside it.
    bool ReadDirectory(CFile& file, u32 mode);
    // Writes a changed directory, detaches the open entries, and closes a
    // file it opened.
    bool Close();

    u32 GetEntryCount() const { return static_cast<u32>(m_entries.size()); }
    const KGDriveEntry* GetEntry(u32 index) const { return index < m_entries.size() ? &m_entries[index] : nullptr; }
    // The entry of that name without regard to letter case, or null.
    const KGDriveEntry* FindEntry(const char* name) const;

    bool OpenEntry(u32 index, KGDataFile& file);
    bool OpenByName(const char* name, KGDataFile& file);
    // Opens a new entry (or the entry of that name, anew) for writing; time
    // null means now.
    bool AddEntry(const char* name, KGDataFile& file, const u64* fileTime = nullptr);
    bool ReleaseEntry(KGDataFile& file);
    u32 GetOpenCount() const { return static_cast<u32>(m_open.size()); }

    bool IsOpen() const { return m_file != nullptr; }
    u32 Mode() const { return m_mode; }
    const std::string& Path() const { return m_path; }
    u32 DirectoryOffset() const { return m_directoryOffset; }

private:
    friend class KGDataFile;

    bool WriteDirectory();
    int IndexOf(const char* name) const;
    KGDriveEntry* EntryOf(const KGDataFile& file);

    std::string m_path;
    std::vector<KGDriveEntry> m_entries;
    u32 m_directoryOffset = DDRV_HEADER_SIZE;
    // Where the next entry's data goes: behind the directory on the disk.
    u32 m_dataEnd = DDRV_HEADER_SIZE;
    std::unique_ptr<CFile> m_ownFile;
    CFile* m_file = nullptr;
    u64 m_base = 0;
    u32 m_mode = 0;
    bool m_changed = false;
    bool m_sorted = true;
    std::vector<KGDataFile*> m_open;
};
