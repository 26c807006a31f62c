// A file that is either an entry of a "DDRV" package or, when loose files
// are allowed, a plain disk file. Inside a package it reads at most to the
// entry's end and seeks only within it; it writes only an entry opened for
// writing, which grows at the end of the package's data.
#pragma once

#include "framework/file.h"

class KGDrivePackage;
class KGDriveManager;

class KGDataFile : public CFile {
public:
    KGDataFile();
    ~KGDataFile() override;

    // With loose files on, the name as a disk file first; otherwise (or when
    // that fails) the entry named by the drive manager's filter in the
    // package it names. With modeCreate the entry is added, and the
    // package made when none exists. Names from data never leave the game's
    // folders.
    bool Open(const char* name, u32 flags, CFileException* error = nullptr) override;
    void Close() override;
    bool IsOpen() const { return m_isOpen; }
    bool InPackage() const { return m_package != nullptr; }

    u32 Read(void* buffer, u32 count) override;
    bool Write(const void* buffer, u32 count) override;
    u64 GetPosition() const override;
    u64 GetLength() const override;
    i64 SeekTo(i64 offset, SeekFrom from) override;
    void Flush() override;
    void SetLength(u64) override {}
    void Abort() override { Close(); }

private:
    friend class KGDrivePackage;

    // Called by the package: reading (1) or writing (2) entry index.
    void AttachEntry(KGDrivePackage* package, u32 index, u32 mode);
    // Called by the package when it closes or releases the entry.
    void DetachEntry();
    void RequireOpen() const;

    bool m_isOpen = false;
    u32 m_entryIndex = 0;
    u64 m_position = 0;
    u32 m_mode = 0;  // 1 reading, 2 writing
    KGDrivePackage* m_package = nullptr;
    KGDriveManager* m_manager;
};
