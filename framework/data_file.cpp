/*
 * Gives callers one file interface over two kinds of storage. Open picks the kind: a loose disk
 * file leaves m_package null and the other methods hand over to CFile, while a package attaches an
 * entry, and reads and writes then work on the package's own file from the entry's offset. The
 * position within the entry is kept here, and the entry's record is asked of the package at each
 * use. Reading, writing, seeking, flushing and the queries for position and length throw on a file
 * that is not open.
 */
#include "framework/data_file.h"

#include "framework/drive_manager.h"
#include "framework/drive_package.h"
#include "host/paths.h"

#include <algorithm>
#include <cstring>

KGDataFile::KGDataFile() : m_manager(&KGDriveManager::Instance()) {}

KGDataFile::~KGDataFile() { Close(); }

void KGDataFile::AttachEntry(KGDrivePackage* package, u32 index, u32 mode)
{
    m_package = package;
    m_entryIndex = index;
    m_mode = mode;
    m_position = 0;
    m_isOpen = true;
}

void KGDataFile::DetachEntry()
{
    m_package = nullptr;
    m_isOpen = false;
    m_mode = 0;
    m_position = 0;
}

bool KGDataFile::Open(const char* name, u32 flags, CFileException* error)
{
    Close();
    if (!name)
        return false;
    if (KGDriveLooseFiles()) {
        // A loose file named by data stays inside the game's folders.
        const std::optional<std::string> confined = host::confineToFolder(name);
        if (confined && CFile::Open(confined->c_str(), flags, error)) {
            m_isOpen = true;
            return true;
        }
    }
    const bool create = (flags & modeCreate) != 0;
    // Adding an entry needs a package that can be written as well as read.
    KGDrivePackage* package = m_manager->FindPackage(name, create ? KGDRIVE_MODE_READ | KGDRIVE_MODE_WRITE : KGDRIVE_MODE_READ);
    std::string packageName, entry;
    m_manager->SplitName(name, packageName, entry);
    if (create) {
        // A new package goes under the first search path, and its name has to pass the confinement
        // to the game's folders first.
        if (!package && !packageName.empty() && m_manager->GetSearchPath(0)) {
            const std::optional<std::string> confined = host::confineToFolder(packageName);
            if (confined) {
                KGDrivePackage fresh;
                const std::string path = std::string(m_manager->GetSearchPath(0)) + *confined;
                // Closed again at once, so that the search below can find the new package through
                // the manager like any other.
                if (fresh.Create(path.c_str()))
                    fresh.Close();
                package = m_manager->FindPackage(name, KGDRIVE_MODE_READ | KGDRIVE_MODE_WRITE);
            }
        }
        return package && package->AddEntry(entry.c_str(), *this);
    }
    return package && package->OpenByName(entry.c_str(), *this);
}

void KGDataFile::Close()
{
    // The release comes first, while m_package still says which package holds the entry.
    if (m_package)
        m_package->ReleaseEntry(*this);
    m_package = nullptr;
    m_isOpen = false;
    CFile::Close();
}

void KGDataFile::RequireOpen() const
{
    if (!m_isOpen)
        ThrowNotOpen();
}

u32 KGDataFile::Read(void* buffer, u32 count)
{
    RequireOpen();
    if (!m_package)
        return CFile::Read(buffer, count);
    const KGDriveEntry* e = m_package->EntryOf(*this);
    if (!(m_mode & 1) || !e)
        return 0;
    const u64 available = m_position < e->dataSize ? e->dataSize - m_position : 0;
    // With 100 bytes in the entry and the position at 90, a request for 20 reads 10; at the end it
    // reads 0.
    const u32 n = static_cast<u32>(std::min<u64>(available, count));
    if (n == 0)
        return 0;
    m_package->m_file->SeekTo(static_cast<i64>(m_package->m_base + e->dataOffset + m_position), Begin);
    const u32 got = m_package->m_file->Read(buffer, n);
    m_position += got;
    return got;
}

bool KGDataFile::Write(const void* buffer, u32 count)
{
    RequireOpen();
    if (!m_package)
        return CFile::Write(buffer, count);
    KGDriveEntry* e = m_package->EntryOf(*this);
    if (!(m_mode & 2) || !e)
        ThrowError(CFileException::accessDenied, 0);
    // Checked before anything is written: the end of the data, counted from m_base, has to fit in
    // 32 bits.
    if (m_position + count > UINT32_MAX - e->dataOffset)
        ThrowError(CFileException::diskFull, 0);
    m_package->m_file->SeekTo(static_cast<i64>(m_package->m_base + e->dataOffset + m_position), Begin);
    m_package->m_file->Write(buffer, count);
    m_position += count;
    // The entry ends at its furthest byte, also when its writer seeked back.
    e->dataSize = static_cast<u32>(std::max<u64>(e->dataSize, m_position));
    return true;
}

u64 KGDataFile::GetPosition() const
{
    RequireOpen();
    return m_package ? m_position : CFile::GetPosition();
}

u64 KGDataFile::GetLength() const
{
    RequireOpen();
    if (!m_package)
        return CFile::GetLength();
    const KGDriveEntry* e = m_package->EntryOf(*this);
    return e ? e->dataSize : 0;
}

i64 KGDataFile::SeekTo(i64 offset, SeekFrom from)
{
    RequireOpen();
    if (!m_package)
        return CFile::SeekTo(offset, from);
    // A target outside 0 to the entry's size returns -1 and leaves the position as it was; the
    // size itself is allowed. From End the offset is 0 or negative: -10 in an entry of 100 bytes
    // gives 90.
    const i64 size = static_cast<i64>(GetLength());
    i64 target;
    switch (from) {
    case Begin:
        if (offset < 0 || offset > size)
            return -1;
        target = offset;
        break;
    case Current:
        target = static_cast<i64>(m_position) + offset;
        if (target > size || target < 0)
            return -1;
        break;
    case End:
        if (offset > 0 || size + offset < 0)
            return -1;
        target = size + offset;
        break;
    default:
        return static_cast<i64>(m_position);
    }
    m_position = static_cast<u64>(target);
    return target;
}

void KGDataFile::Flush()
{
    RequireOpen();
    if (!m_package)
        CFile::Flush();
}
