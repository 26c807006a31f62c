// File objects: the byte streams that stored records are read from and
// written to (a store's binary form, an object's saved state, a property
// list), and the growable memory file whose bytes become blobs.
#pragma once

#include "platform/types.h"

#include <vector>

class File {
public:
    enum SeekFrom { Begin, Current, End };

    virtual ~File() = default;

    // Reads up to count bytes and returns how many were read: fewer only at
    // the end of the file.
    virtual u32 Read(void* buffer, u32 count) = 0;
    // Writes count bytes at the position; false when not all were written.
    virtual bool Write(const void* buffer, u32 count) = 0;
    virtual u64 GetPosition() const = 0;
    virtual u64 GetLength() const = 0;
    // Moves the position; it never goes below 0 but may pass the end.
    virtual void Seek(i64 offset, SeekFrom from) = 0;

    u64 Remaining() const
    {
        u64 position = GetPosition(), length = GetLength();
        return position < length ? length - position : 0;
    }
};

// A file in memory. Writing past the end grows it (a gap left by a seek
// reads as zero bytes).
class MemFile final : public File {
public:
    MemFile() = default;
    explicit MemFile(std::vector<u8> bytes) : bytes_(std::move(bytes)) {}
    MemFile(const void* data, size_t size);

    u32 Read(void* buffer, u32 count) override;
    bool Write(const void* buffer, u32 count) override;
    u64 GetPosition() const override { return position_; }
    u64 GetLength() const override { return bytes_.size(); }
    void Seek(i64 offset, SeekFrom from) override;

    const std::vector<u8>& Bytes() const { return bytes_; }
    // Hands the bytes over and leaves the file empty.
    std::vector<u8> Detach();

private:
    std::vector<u8> bytes_;
    u64 position_ = 0;
};

// Little-endian fields, as every stored form keeps them. The readers return
// false, leaving the value alone, when the file ends first.
bool readU8(File& file, u8& value);
bool readU16(File& file, u16& value);
bool readU32(File& file, u32& value);
bool readI32(File& file, i32& value);
bool readF64(File& file, double& value);
bool writeU8(File& file, u8 value);
bool writeU16(File& file, u16 value);
bool writeU32(File& file, u32 value);
bool writeI32(File& file, i32 value);
bool writeF64(File& file, double value);
