// A source or sink of stored bytes. Stored records (property blocks, object
// state) are read and written through it field by field; a short transfer is
// reported, never fatal.
#pragma once

#include "platform/types.h"

#include <vector>

class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Moves exactly count bytes; false when fewer are available or written.
    virtual bool read(void* buffer, u32 count) = 0;
    virtual bool write(const void* buffer, u32 count) = 0;
    // Bytes left to read, so that sizes can be checked before allocating.
    virtual u64 remaining() const = 0;
};

class MemoryReader final : public ByteStream {
public:
    MemoryReader(const void* data, u64 size) : data_(static_cast<const u8*>(data)), size_(size) {}
    bool read(void* buffer, u32 count) override;
    bool write(const void*, u32) override { return false; }
    u64 remaining() const override { return size_ - position_; }
    u64 position() const { return position_; }

private:
    const u8* data_;
    u64 size_;
    u64 position_ = 0;
};

class MemoryWriter final : public ByteStream {
public:
    bool read(void*, u32) override { return false; }
    bool write(const void* buffer, u32 count) override;
    u64 remaining() const override { return 0; }
    const std::vector<u8>& bytes() const { return bytes_; }

private:
    std::vector<u8> bytes_;
};
