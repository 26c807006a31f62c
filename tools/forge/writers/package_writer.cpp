/*
 * Builds a package in memory: a header, the data of the entries in the order given, then a
 * directory sorted by lowered name. The directory's position is known only after the data, so its
 * header field is written as 0 and set later. The compressed form wraps such a finished package
 * whole.
 */
#include "tools/forge/writers/package_writer.h"

#include <algorithm>
#include <stdexcept>

namespace forge {

namespace {

std::string lowered(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

Bytes writePackage(const std::vector<PackageEntry>& entries)
{
    Bytes out = {'D', 'D', 'R', 'V'};
    putU32(out, 0);
    putU32(out, static_cast<u32>(entries.size()));
    std::vector<u32> offsets;
    for (const PackageEntry& e : entries) {
        // The name field has 128 bytes, and one is kept for the terminating zero.
        if (e.name.size() > 127)
            throw std::invalid_argument("a package entry's name has at most 127 characters");
        offsets.push_back(static_cast<u32>(out.size()));
        putBytes(out, e.data);
    }
    std::vector<size_t> order(entries.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorting indices instead of entries keeps offsets[i] matched to entries[i]. Names that differ
    // only in case keep their given order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return lowered(entries[a].name) < lowered(entries[b].name); });
    setU32(out, 4, static_cast<u32>(out.size()));
    for (size_t i : order) {
        const PackageEntry& e = entries[i];
        putU32(out, e.flags);
        putU32(out, static_cast<u32>(e.time));
        putU32(out, static_cast<u32>(e.time >> 32));
        putU32(out, offsets[i]);
        putU32(out, static_cast<u32>(e.data.size()));
        putText(out, e.name, 128);
    }
    putU32(out, static_cast<u32>(entries.size()));
    return out;
}

Bytes packPackage(const Bytes& package)
{
    const Bytes packed = pack(package);
    Bytes out = {'P', 'A', 'C', 'K'};
    putU32(out, static_cast<u32>(packed.size()));
    putU32(out, static_cast<u32>(package.size()));
    putBytes(out, packed);
    return out;
}

}  // namespace forge
