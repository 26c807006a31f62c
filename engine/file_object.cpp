/*
 * Implements a growable in-memory byte stream and the little-endian numbers stored in any File.
 * One position serves both reading and writing, so a caller seeks back before reading what it
 * wrote. The typed helpers go through Read and Write, and signed and floating values travel as
 * unsigned ones of the same size.
 */
#include "engine/file_object.h"

#include <bit>
#include <cstring>

MemFile::MemFile(const void* data, size_t size)
    : bytes_(static_cast<const u8*>(data), static_cast<const u8*>(data) + size)
{
}

u32 MemFile::Read(void* buffer, u32 count)
{
    // Zero when a seek has passed the end, so the read returns 0 and the position stays put.
    u64 available = Remaining();
    u32 n = available < count ? static_cast<u32>(available) : count;
    if (n)
        std::memcpy(buffer, bytes_.data() + position_, n);
    position_ += n;
    return n;
}

bool MemFile::Write(const void* buffer, u32 count)
{
    if (count == 0)
        return true;
    // With 4 bytes held and the position at 10, writing 2 bytes grows the file to 12 and leaves
    // bytes 4 to 9 zero.
    u64 end = position_ + count;
    if (end > bytes_.size())
        bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, buffer, count);
    position_ = end;
    return true;
}

void MemFile::Seek(i64 offset, SeekFrom from)
{
    i64 base = from == Begin ? 0 : from == Current ? static_cast<i64>(position_) : static_cast<i64>(bytes_.size());
    i64 target = base + offset;
    position_ = target < 0 ? 0 : static_cast<u64>(target);
}

std::vector<u8> MemFile::Detach()
{
    std::vector<u8> out = std::move(bytes_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly.
    bytes_.clear();
    position_ = 0;
    return out;
}

namespace {

template <typename T>
bool readLittleEndian(File& file, T& value)
{
    u8 raw[sizeof(T)];
    // A short read leaves value alone, but a MemFile's position has still moved past the bytes it
    // got.
    if (file.Read(raw, sizeof raw) != sizeof raw)
        return false;
    T v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<T>(v | static_cast<T>(raw[i]) << (8 * i));
    value = v;
    return true;
}

template <typename T>
bool writeLittleEndian(File& file, T value)
{
    u8 raw[sizeof(T)];
    // Shifting puts the lowest byte first on any host: 0x1234 goes out as 0x34, 0x12.
    for (size_t i = 0; i < sizeof(T); ++i)
        raw[i] = static_cast<u8>(value >> (8 * i));
    return file.Write(raw, sizeof raw);
}

}  // namespace

bool readU8(File& file, u8& value) { return file.Read(&value, 1) == 1; }
bool readU16(File& file, u16& value) { return readLittleEndian(file, value); }
bool readU32(File& file, u32& value) { return readLittleEndian(file, value); }

bool readI32(File& file, i32& value)
{
    u32 raw;
    if (!readU32(file, raw))
        return false;
    value = static_cast<i32>(raw);
    return true;
}

bool readF64(File& file, double& value)
{
    u64 raw;
    if (!readLittleEndian(file, raw))
        return false;
    value = std::bit_cast<double>(raw);
    return true;
}

bool writeU8(File& file, u8 value) { return file.Write(&value, 1); }
bool writeU16(File& file, u16 value) { return writeLittleEndian(file, value); }
bool writeU32(File& file, u32 value) { return writeLittleEndian(file, value); }
bool writeI32(File& file, i32 value) { return writeU32(file, static_cast<u32>(value)); }
bool writeF64(File& file, double value) { return writeLittleEndian(file, std::bit_cast<u64>(value)); }
