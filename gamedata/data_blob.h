// A run of bytes held by a data store. Callers describe their own buffers
// with View; the store always keeps its own copy, which owns its bytes.
#pragma once

#include "platform/types.h"

struct DataBlob {
    i32 size = 0;          // never negative
    u8* data = nullptr;    // from malloc when owned
    bool owned = false;

    DataBlob() = default;
    // Describes bytes that stay the caller's; nothing is copied.
    static DataBlob View(const void* bytes, i32 size);

    // A copy owns a new buffer of exactly size bytes; a copy of an empty blob
    // has no buffer.
    DataBlob(const DataBlob& other);
    DataBlob& operator=(const DataBlob& other);
    DataBlob(DataBlob&& other) noexcept;
    DataBlob& operator=(DataBlob&& other) noexcept;
    ~DataBlob() { Release(); }

    // Frees the bytes when owned and present; the size is left as it was.
    void Release();

    // Same size and bytes.
    bool operator==(const DataBlob& other) const;
};
