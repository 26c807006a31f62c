/*
 * Reads, searches, extends and writes back packages, with the directory held in memory as
 * m_entries. Open or ReadDirectory loads it, OpenEntry and AddEntry attach a KGDataFile to one
 * entry, ReleaseEntry or Close detaches it, and Close writes a changed directory to the file.
 * m_file is the file in use, whether owned through m_ownFile or lent by the caller. New data goes
 * to m_dataEnd, and the directory later goes behind that data, at m_directoryOffset.
 */
#include "framework/drive_package.h"

#include "engine/ascii_case.h"
#include "engine/little_endian.h"
#include "framework/data_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr u64 kUnixEpochAsFileTime = 116444736000000000ull;

// Sorting and the binary search in IndexOf both rely on this order. Bytes compare as unsigned, so
// those above 127 come after the ASCII letters, and a name that is the start of another comes
// first: "map" before "map1".
int compareNames(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const u8 x = static_cast<u8>(toLowerAscii(a[i])), y = static_cast<u8>(toLowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

void storeEntry(u8* p, const KGDriveEntry& e)
{
    // Clearing first ends the name with a zero byte and leaves no stray bytes behind it, since the
    // copy stops at 127 characters.
    std::memset(p, 0, DDRV_ENTRY_SIZE);
    storeU32(p, e.flags);
    storeU32(p + 4, e.timeLow);
    storeU32(p + 8, e.timeHigh);
    storeU32(p + 12, e.dataOffset);
    storeU32(p + 16, e.dataSize);
    std::memcpy(p + 20, e.name.data(), std::min<size_t>(e.name.size(), DDRV_NAME_SIZE - 1));
}

}  // namespace

u64 KGFileTimeNow()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return kUnixEpochAsFileTime + static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() / 100);
}

KGDrivePackage::KGDrivePackage(u32 openCapacity) { m_open.reserve(openCapacity); }

KGDrivePackage::~KGDrivePackage() { Close(); }

bool KGDrivePackage::Create(const char* path)
{
    Close();
    auto file = std::make_unique<CFile>();
    if (!file->Open(path, CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyNone))
        return false;
    try {
        InitNew(*file);
    } catch (const CFileException&) {
        // InitNew has already pointed m_file at this local file, so Close must clear it before the
        // file is destroyed.
        Close();
        return false;
    }
    m_ownFile = std::move(file);
    m_path = path ? path : "";
    return true;
}

void KGDrivePackage::InitNew(CFile& file)
{
    m_file = &file;
    m_base = file.GetPosition();
    m_entries.clear();
    m_directoryOffset = m_dataEnd = DDRV_HEADER_SIZE;
    u8 header[DDRV_HEADER_SIZE];
    std::memcpy(header, "DDRV", 4);
    storeU32(header + 4, DDRV_HEADER_SIZE);
    storeU32(header + 8, 0);
    file.Write(header, sizeof header);
    m_mode = KGDRIVE_MODE_READ | KGDRIVE_MODE_WRITE;
    m_changed = true;
    m_sorted = true;
}

bool KGDrivePackage::Open(const char* path, u32 mode)
{
    Close();
    auto file = std::make_unique<CFile>();
    const bool writable = (mode & KGDRIVE_MODE_WRITE) != 0;
    if (!file->Open(path, (writable ? CFile::modeReadWrite : CFile::modeRead) | CFile::shareDenyNone))
        return false;
    CFile* raw = file.get();
    // Ownership moves before the directory is read, so that the Close on failure also closes the
    // file.
    m_ownFile = std::move(file);
    if (!ReadDirectory(*raw, mode)) {
        Close();
        return false;
    }
    m_path = path ? path : "";
    return true;
}

bool KGDrivePackage::ReadDirectory(CFile& file, u32 mode)
{
    try {
        m_file = &file;
        m_base = file.GetPosition();
        const u64 length = file.GetLength();
        const u64 size = length > m_base ? length - m_base : 0;
        u8 header[DDRV_HEADER_SIZE];
        if (file.Read(header, sizeof header) != sizeof header || std::memcmp(header, "DDRV", 4) != 0) {
            Close();
            return false;
        }
        const u32 directoryOffset = loadU32(header + 4), count = loadU32(header + 8);
        // Worked out in 64 bits, because 29020050 entries of 148 bytes would wrap round to 104 in
        // 32 bits.
        const u64 directoryBytes = u64{count} * DDRV_ENTRY_SIZE;
        // With size 1000 and the directory at 700, two entries take 296 bytes and fit in the 300
        // left; three take 444 and are refused. The offset is tested first so that the subtraction
        // cannot go below zero.
        if (directoryOffset < DDRV_HEADER_SIZE || directoryOffset > size || directoryBytes > size - directoryOffset) {
            Close();
            return false;
        }
        std::vector<u8> raw(static_cast<size_t>(directoryBytes));
        file.SeekTo(static_cast<i64>(m_base + directoryOffset), CFile::Begin);
        if (file.Read(raw.data(), static_cast<u32>(raw.size())) != raw.size()) {
            Close();
            return false;
        }
        std::vector<KGDriveEntry> entries(count);
        for (u32 i = 0; i < count; ++i) {
            const u8* p = raw.data() + size_t{i} * DDRV_ENTRY_SIZE;
            KGDriveEntry& e = entries[i];
            e.flags = loadU32(p);
            e.timeLow = loadU32(p + 4);
            e.timeHigh = loadU32(p + 8);
            e.dataOffset = loadU32(p + 12);
            e.dataSize = loadU32(p + 16);
            const u8* name = p + 20;
            const void* end = std::memchr(name, 0, DDRV_NAME_SIZE);
            // An entry must lie inside the file, and its name be terminated.
            if (!end || e.dataOffset < DDRV_HEADER_SIZE || e.dataOffset > size || e.dataSize > size - e.dataOffset) {
                Close();
                return false;
            }
            e.name.assign(reinterpret_cast<const char*>(name), static_cast<const u8*>(end) - name);
        }
        m_entries = std::move(entries);
        m_directoryOffset = directoryOffset;
        // Two entries at 700 give 700 + 296 + 4 = 1000, the 4 being the repeated count; the limit
        // covers a file that ends before it. With no entries, new data may start at the directory
        // offset itself.
        m_dataEnd = count ? static_cast<u32>(std::min<u64>(directoryOffset + directoryBytes + 4, size)) : directoryOffset;
        m_mode = mode;
        m_changed = false;
        m_sorted = true;
        return true;
    } catch (const CFileException&) {
        Close();
        return false;
    }
}

bool KGDrivePackage::WriteDirectory()
{
    if (m_entries.size() > 1)
        std::stable_sort(m_entries.begin(), m_entries.end(),
                         [](const KGDriveEntry& a, const KGDriveEntry& b) { return compareNames(a.name, b.name) < 0; });
    m_sorted = true;
    std::vector<u8> raw(m_entries.size() * DDRV_ENTRY_SIZE + 4);
    for (size_t i = 0; i < m_entries.size(); ++i)
        storeEntry(raw.data() + i * DDRV_ENTRY_SIZE, m_entries[i]);
    storeU32(raw.data() + raw.size() - 4, static_cast<u32>(m_entries.size()));
    u8 header[DDRV_HEADER_SIZE];
    std::memcpy(header, "DDRV", 4);
    storeU32(header + 4, m_directoryOffset);
    storeU32(header + 8, static_cast<u32>(m_entries.size()));
    try {
        // A fresh package is its header alone.
        if (!m_entries.empty() || m_directoryOffset != DDRV_HEADER_SIZE) {
            m_file->SeekTo(static_cast<i64>(m_base + m_directoryOffset), CFile::Begin);
            m_file->Write(raw.data(), static_cast<u32>(raw.size()));
            // The directory is flushed before the header is touched, so that the header does not
            // come to point at a directory still unwritten.
            m_file->Flush();
        }
        m_file->SeekTo(static_cast<i64>(m_base), CFile::Begin);
        m_file->Write(header, sizeof header);
        m_file->Flush();
    } catch (const CFileException&) {
        return false;
    }
    m_changed = false;
    // One entry of 100 bytes in a fresh package has its data at 12, the directory at 112 and
    // m_dataEnd at 112 + 148 + 4 = 264, so data added next leaves this directory intact.
    m_dataEnd = m_entries.empty() ? m_directoryOffset : m_directoryOffset + static_cast<u32>(raw.size());
    return true;
}

bool KGDrivePackage::Close()
{
    // Must come first, while the entries, the file and the mode it needs are still set.
    if (m_file && m_changed && (m_mode & KGDRIVE_MODE_WRITE))
        WriteDirectory();
    while (!m_open.empty()) {
        KGDataFile* file = m_open.back();
        m_open.pop_back();
        file->DetachEntry();
    }
    m_entries.clear();
    m_ownFile.reset();
    m_file = nullptr;
    m_path.clear();
    m_mode = 0;
    m_changed = false;
    return true;
}

int KGDrivePackage::IndexOf(const char* name) const
{
    if (!name)
        return -1;
    const std::string wanted = name;
    // AddEntry appends out of order, so until the directory is written again the search has to go
    // through the entries one by one.
    if (m_sorted) {
        size_t lo = 0, hi = m_entries.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            const int c = compareNames(m_entries[mid].name, wanted);
            if (c == 0)
                return static_cast<int>(mid);
            if (c < 0)
                lo = mid + 1;
            else
                hi = mid;
        }
        return -1;
    }
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (compareNames(m_entries[i].name, wanted) == 0)
            return static_cast<int>(i);
    return -1;
}

const KGDriveEntry* KGDrivePackage::FindEntry(const char* name) const
{
    const int i = IndexOf(name);
    // Points into m_entries, so it holds only until an entry is added, the directory is sorted or
    // the package is closed.
    return i < 0 ? nullptr : &m_entries[static_cast<size_t>(i)];
}

KGDriveEntry* KGDrivePackage::EntryOf(const KGDataFile& file)
{
    return file.m_entryIndex < m_entries.size() ? &m_entries[file.m_entryIndex] : nullptr;
}

bool KGDrivePackage::OpenEntry(u32 index, KGDataFile& file)
{
    if (!m_file || index >= m_entries.size() || m_entries[index].flags != 0)
        return false;
    file.Close();
    file.AttachEntry(this, index, 1);
    // The list holds a plain pointer, so the file must stay alive until ReleaseEntry or Close
    // takes it out.
    m_open.push_back(&file);
    return true;
}

bool KGDrivePackage::OpenByName(const char* name, KGDataFile& file)
{
    const int index = IndexOf(name);
    if (index < 0)
        return false;
    for (const KGDataFile* open : m_open)
        if (open->m_mode == 2 && open->m_entryIndex == static_cast<u32>(index))
            return false;
    return OpenEntry(static_cast<u32>(index), file);
}

bool KGDrivePackage::AddEntry(const char* name, KGDataFile& file, const u64* fileTime)
{
    if (!m_file || !(m_mode & KGDRIVE_MODE_WRITE) || !name)
        return false;
    // Only one entry can be written at a time: its data starts at m_dataEnd, and where it ends is
    // not settled until ReleaseEntry.
    for (const KGDataFile* open : m_open)
        if (open->m_mode == 2)
            return false;
    const std::string entryName = std::string(name).substr(0, DDRV_NAME_SIZE - 1);
    int index = -1;
    for (size_t i = 0; i < m_entries.size() && index < 0; ++i)
        if (compareNames(m_entries[i].name, entryName) == 0)
            index = static_cast<int>(i);
    if (index < 0) {
        // Appended rather than inserted in order, so that the indexes held by open files still
        // fit.
        m_entries.emplace_back();
        index = static_cast<int>(m_entries.size() - 1);
    }
    KGDriveEntry& e = m_entries[static_cast<size_t>(index)];
    // An entry of the same name starts afresh with size 0 at a new offset; its old data stays in
    // the file, but this entry no longer points to it.
    e = {};
    e.name = entryName;
    e.dataOffset = m_dataEnd;
    const u64 time = fileTime ? *fileTime : KGFileTimeNow();
    e.timeLow = static_cast<u32>(time);
    e.timeHigh = static_cast<u32>(time >> 32);
    file.Close();
    file.AttachEntry(this, static_cast<u32>(index), 2);
    m_open.push_back(&file);
    m_changed = true;
    m_sorted = false;
    return true;
}

bool KGDrivePackage::ReleaseEntry(KGDataFile& file)
{
    auto at = std::find(m_open.begin(), m_open.end(), &file);
    if (at == m_open.end())
        return false;
    m_open.erase(at);
    // Done before DetachEntry, while the file still has its mode and index. Data of 50 bytes
    // written at 264 moves both offsets to 314, where the next entry or the directory goes; a file
    // open for reading leaves them alone.
    if (file.m_mode == 2)
        if (const KGDriveEntry* e = EntryOf(file)) {
            m_directoryOffset = e->dataOffset + e->dataSize;
            m_dataEnd = m_directoryOffset;
        }
    file.DetachEntry();
    return true;
}
