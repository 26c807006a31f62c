// Writes property blocks: entries sorted by key, blobs after the table.
#pragma once

#include "tools/forge/writers/bytes.h"

namespace forge {

struct Property {
    u16 key = 0;
    u8 type = 0;  // 2: blob
    u32 value = 0;
    Bytes blob;
};

inline Property valueProperty(u16 key, u32 value, u8 type = 0) { return {key, type, value, {}}; }
inline Property blobProperty(u16 key, Bytes blob) { return {key, 2, 0, std::move(blob)}; }

// The stored block, or a u32 0 for no properties.
Bytes propertyBlock(std::vector<Property> properties);

}  // namespace forge
