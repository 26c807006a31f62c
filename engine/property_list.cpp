/*
 * Loads, searches and writes property blocks that stay in their stored layout. Read copies a block
 * out of a stream and Attach points into a buffer; both validate first, then turn blob entries
 * into offsets, and only then publish the block. Find returns entries that Blob and Text resolve
 * against the same list, and what they return points into the block, so it ends with Free or with
 * the attached buffer.
 */
#include "engine/property_list.h"

#include <cstring>

#include "engine/byte_stream.h"
#include "engine/little_endian.h"

#include <cstdlib>

namespace {

constexpr u32 kHeadSize = 8;

u16 blockFlags(const u8* block) { return loadU16(block + 4); }
u16 blockCount(const u8* block) { return loadU16(block + 6); }

// Replaces the value of every blob entry by the offset of its bytes from the
// block's start; the offsets were checked by PropertyBlockIsValid.
void fixUpBlobs(u8* block)
{
    if (!(blockFlags(block) & kPropertyHasBlobs))
        return;
    u16 count = blockCount(block);
    u32 cursor = kHeadSize + 8u * count;
    // With two blob entries the first length sits at 24 and its bytes at 28; a length of 5 puts
    // the second length at 33. Only the stored lengths are followed, not old entry values, so
    // fixing up a block twice gives the same result.
    for (u16 i = 0; i < count; ++i) {
        u8* entry = block + kHeadSize + 8u * i;
        if (entry[2] != kPropertyBlob)
            continue;
        storeU32(entry + 4, cursor + 4);
        cursor += 4 + loadU32(block + cursor);
    }
}

}  // namespace

u16 PropertyEntry::key() const { return loadU16(bytes); }
u32 PropertyEntry::value() const { return loadU32(bytes + 4); }

float PropertyEntry::floatValue() const
{
    float f;
    std::memcpy(&f, bytes + 4, sizeof f);
    return f;
}

bool PropertyBlockIsValid(const u8* stored, u32 size)
{
    if (size < kHeadSize)
        return false;
    u16 count = blockCount(stored);
    // The cursor is 64 bits wide so that a huge blob length cannot wrap it back inside the block.
    u64 cursor = kHeadSize + 8ull * count;
    if (cursor > size)
        return false;
    if (!(blockFlags(stored) & kPropertyHasBlobs))
        return true;
    for (u16 i = 0; i < count; ++i) {
        if (stored[kHeadSize + 8u * i + 2] != kPropertyBlob)
            continue;
        if (cursor + 4 > size)
            return false;
        cursor += 4ull + loadU32(stored + cursor);
        if (cursor > size)
            return false;
    }
    return true;
}

const PropertyEntry* PropertyList::Find(u16 key) const
{
    if (!block)
        return nullptr;
    const PropertyEntry* entries = Entries();
    // Entries are numbered 1..count; each probe narrows the open range (lo, hi].
    u32 lo = 0;
    u32 hi = blockCount(block);
    while (lo != hi) {
        // The added 1 keeps mid above lo, so lo = mid always makes progress. With three entries
        // the first probe is number 2.
        u32 mid = lo + (hi - lo) / 2 + 1;
        u16 probe = entries[mid - 1].key();
        if (key == probe)
            return &entries[mid - 1];
        if (key < probe)
            hi = mid - 1;
        else
            lo = mid;
    }
    return nullptr;
}

void PropertyList::Free()
{
    if (block && (blockFlags(block) & kPropertyOwned))
        std::free(block);
    block = nullptr;
}

bool PropertyList::Read(ByteStream& in)
{
    Free();
    u8 sizeField[4];
    if (!in.read(sizeField, 4))
        return false;
    u32 size = loadU32(sizeField);
    if (size == 0)
        return true;
    // The lower bound comes first because size - 4 would wrap for a smaller size.
    if (size < kHeadSize || size - 4 > in.remaining())
        return false;
    u8* stored = static_cast<u8*>(std::malloc(size));
    if (!stored)
        return false;
    storeU32(stored, size);
    if (!in.read(stored + 4, size - 4) || !PropertyBlockIsValid(stored, size)) {
        std::free(stored);
        return false;
    }
    fixUpBlobs(stored);
    // Ownership is set here whatever the stored flag said, since Free goes by this bit.
    storeU16(stored + 4, blockFlags(stored) | kPropertyOwned);
    block = stored;
    return true;
}

bool PropertyList::Write(ByteStream& out) const
{
    if (block && blockCount(block) != 0)
        return out.write(block, Size());
    const u8 none[4] = {};
    return out.write(none, 4);
}

bool PropertyList::Attach(u8* stored, u64 available)
{
    Free();
    if (available < 4)
        return false;
    u32 size = loadU32(stored);
    if (size == 0)
        return true;
    if (size > available || !PropertyBlockIsValid(stored, size))
        return false;
    fixUpBlobs(stored);
    // Clearing the bit keeps Free from releasing memory inside the caller's buffer. Attaching
    // writes to that buffer, so it must be writable and outlive the list.
    storeU16(stored + 4, blockFlags(stored) & ~kPropertyOwned);
    block = stored;
    return true;
}

PropertyBlob PropertyList::Blob(const PropertyEntry* entry) const
{
    if (!block || !entry || entry->type() != kPropertyBlob || !(blockFlags(block) & kPropertyHasBlobs))
        return {};
    u32 offset = entry->value();
    return {block + offset, loadU32(block + offset - 4)};
}

std::string_view PropertyList::Text(const PropertyEntry* entry) const
{
    const PropertyBlob text = Blob(entry);
    if (!text.data)
        return {};
    const char* chars = reinterpret_cast<const char*>(text.data);
    return {chars, strnlen(chars, text.size)};
}

u32 PropertyList::Size() const { return block ? loadU32(block) : 0; }
u16 PropertyList::Count() const { return block ? blockCount(block) : 0; }

const PropertyEntry* PropertyList::Entries() const
{
    return block ? reinterpret_cast<const PropertyEntry*>(block + kHeadSize) : nullptr;
}
