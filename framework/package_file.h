// A package file as the resource manager takes it: a "DDRV" package whole,
// or a "PACK" file, which holds one compressed:
//
//   0 "PACK"  4 u32 packed size  8 u32 unpacked size  12 a zlib stream
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

class CFile;

// The largest package accepted, packed or unpacked.
constexpr u64 KG_MAX_PACKAGE_SIZE = u64{256} << 20;

struct KGPackageBytes {
    std::vector<u8> bytes;  // the "DDRV" package; empty when there is none
    bool packed = false;
    u32 packedSize = 0;     // of a "PACK" file's stream
    u32 readTime = 0, unpackTime = 0;  // milliseconds
    // Why a file gave no package, in words that follow its name ("ends
    // early"); "" when it gave one.
    std::string problem;
};

// The package of a "PACK" file's bytes: what the stream unpacks to, which
// may be fewer bytes than announced; empty when a size does not fit the file
// or the limit, or the stream is damaged or unpacks to more than announced.
std::vector<u8> KGUnpackPackage(const std::vector<u8>& file);

// Reads the file and gives its package: empty, with the problem said, for a
// file that cannot be read, is larger than the limit, or is neither "DDRV"
// nor a "PACK" file that unpacks.
KGPackageBytes KGReadPackageFile(const std::string& path);
