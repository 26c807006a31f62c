// Numbered object properties: a size-prefixed block of 8-byte entries sorted
// by key, with the blobs of type-2 entries after the table. The block has the
// same layout in memory and in every file that stores it.
//
//   0  u32 size (the whole block, this field included)
//   4  u16 flags: bit 0 owned (in memory only), bit 1 has blobs
//   6  u16 entry count
//   8  entries {u16 key; u8 type; u8 reserved; u32 value}
//   .. blobs, one per type-2 entry in entry order: u32 length, then the bytes
//
// Blocks may sit at any alignment inside a loaded stream, so entries are read
// through byte-wise accessors.
#pragma once

#include "platform/types.h"

#include <string_view>

class ByteStream;

struct PropertyEntry {
    u8 bytes[8];

    u16 key() const;
    u8 type() const { return bytes[2]; }
    u32 value() const;
    i32 intValue() const { return static_cast<i32>(value()); }
    float floatValue() const;
};
static_assert(sizeof(PropertyEntry) == 8 && alignof(PropertyEntry) == 1);

struct PropertyBlob {
    const u8* data = nullptr;
    u32 size = 0;
};

constexpr u8 kPropertyBlob = 2;
constexpr u16 kPropertyOwned = 1;
constexpr u16 kPropertyHasBlobs = 2;

// One pointer to a block, null when the list is empty. Owners embed it and
// free it themselves (Free); it has no destructor so that it can live in
// zero-filled pool records.
struct PropertyList {
    u8* block = nullptr;

    // Bisection over the sorted keys; null when absent.
    const PropertyEntry* Find(u16 key) const;
    // Deletes the block when it is owned; always empties the list.
    void Free();
    // Reads a stored block (a u32 0 stands for no block) into a new owned
    // block. False, with the list empty, when the block is short or its
    // count and blobs do not fit its size.
    bool Read(ByteStream& in);
    // Writes the block as it stands, or a u32 0 when it is absent or empty.
    bool Write(ByteStream& out) const;
    // Points at a stored block inside a loaded buffer of `available` bytes
    // without copying it; the block is not owned. False, with the list
    // empty, when the block does not fit.
    bool Attach(u8* stored, u64 available);

    // The bytes of a blob entry; empty for other entries and for blocks
    // without the has-blobs flag.
    PropertyBlob Blob(const PropertyEntry* entry) const;
    // The text of a string entry (a blob up to its terminator); empty for
    // other entries.
    std::string_view Text(const PropertyEntry* entry) const;

    u32 Size() const;
    u16 Count() const;
    const PropertyEntry* Entries() const;
};

// Checks a stored block of `size` bytes (its size field included) against
// itself: room for the head and the entries, every blob inside.
bool PropertyBlockIsValid(const u8* stored, u32 size);
