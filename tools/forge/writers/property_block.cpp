/*
 * Serialises properties as a sized header, a table of 8-byte entries in key order, and then the
 * blobs. Blobs are length-prefixed and follow the order of their table entries, whose value field
 * is 0.
 */
#include "tools/forge/writers/property_block.h"

#include <algorithm>

namespace forge {

Bytes propertyBlock(std::vector<Property> properties)
{
    Bytes out;
    if (properties.empty()) {
        putU32(out, 0);
        return out;
    }
    std::stable_sort(properties.begin(), properties.end(),
                     [](const Property& a, const Property& b) { return a.key < b.key; });
    bool blobs = std::any_of(properties.begin(), properties.end(), [](const Property& p) { return p.type == 2; });
    // Placeholder for the total size, which counts these four bytes too: one plain value makes 16.
    putU32(out, 0);
    putU16(out, blobs ? 2 : 0);
    putU16(out, static_cast<u16>(properties.size()));
    for (const Property& p : properties) {
        putU16(out, p.key);
        putU8(out, p.type);
        putU8(out, 0);
        putU32(out, p.type == 2 ? 0 : p.value);
    }
    for (const Property& p : properties) {
        if (p.type != 2)
            continue;
        putU32(out, static_cast<u32>(p.blob.size()));
        putBytes(out, p.blob);
    }
    setU32(out, 0, static_cast<u32>(out.size()));
    return out;
}

}  // namespace forge
