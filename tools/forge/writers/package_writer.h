// "DDRV" packages of the GUI framework and their "PACK" compressed form.
//
//   0 "DDRV"  4 u32 directory offset  8 u32 entry count
//   12 the entries' data, one after the other
//   directory: per entry 148 bytes (u32 flags, u32 time low, u32 time high,
//   u32 data offset, u32 data size, a 128-byte zero-terminated name), sorted
//   by name without regard to letter case, then the u32 count again
//
//   "PACK", u32 packed size, u32 unpacked size, a zlib stream of the package
#pragma once

#include "tools/forge/writers/bytes.h"

#include <string>

namespace forge {

struct PackageEntry {
    std::string name;  // at most 127 characters
    Bytes data;
    u32 flags = 0;     // not 0: an entry the game skips
    u64 time = 0;      // a FILETIME
};

// The entries' data in the given order, and the sorted directory.
Bytes writePackage(const std::vector<PackageEntry>& entries);
Bytes packPackage(const Bytes& package);

}  // namespace forge
