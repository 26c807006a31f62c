/*
 * Loads a package file into memory and, if it is compressed, inflates it. The reader checks the
 * size, reads the whole file, then chooses by the first four bytes between unpacking and passing
 * the bytes on as they are. Failures come back as text in the result, with no bytes, rather than
 * as exceptions.
 */
#include "framework/package_file.h"

#include "engine/little_endian.h"
#include "framework/file.h"
#include "platform/input.h"

#include <cstring>
#include <zlib.h>

std::vector<u8> KGUnpackPackage(const std::vector<u8>& file)
{
    constexpr size_t kHeader = 12;
    if (file.size() < kHeader || std::memcmp(file.data(), "PACK", 4) != 0)
        return {};
    const u32 packed = loadU32(file.data() + 4), unpacked = loadU32(file.data() + 8);
    // The size test above keeps this subtraction from wrapping. A file of 100 bytes can hold a
    // stream of at most 88.
    if (packed > file.size() - kHeader || unpacked > KG_MAX_PACKAGE_SIZE)
        return {};
    // A stream that ends before the size announced gives what it holds; one
    // that is damaged or runs past that size gives nothing.
    std::vector<u8> out(unpacked);
    // zlib takes the buffer's capacity in this variable and leaves the number of bytes written
    // there, which the resize below uses.
    uLongf size = unpacked;
    if (uncompress(out.data(), &size, file.data() + kHeader, packed) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

KGPackageBytes KGReadPackageFile(const std::string& path)
{
    KGPackageBytes result;
    const u32 start = winGetTimeMs();
    std::vector<u8> bytes;
    CFile file;
    if (!file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone)) {
        result.problem = "cannot be opened";
        return result;
    }
    try {
        const u64 length = file.GetLength();
        if (length > KG_MAX_PACKAGE_SIZE) {
            result.problem = "is larger than " + std::to_string(KG_MAX_PACKAGE_SIZE >> 20) + " MB";
            return result;
        }
        bytes.resize(static_cast<size_t>(length));
        // The limit checked above keeps the length within 32 bits, so the cast loses nothing.
        if (length && file.Read(bytes.data(), static_cast<u32>(length)) != length) {
            result.problem = "cannot be read";
            return result;
        }
    } catch (const CFileException&) {
        result.problem = "cannot be read";
        return result;
    }
    const u32 read = winGetTimeMs();
    result.readTime = read - start;
    const bool pack = bytes.size() >= 4 && std::memcmp(bytes.data(), "PACK", 4) == 0;
    // The test for 12 bytes must come first: in a file of 10 bytes the size field would be read
    // past the end, and 10 - 12 would wrap to a huge number.
    if (pack && (bytes.size() < 12 || loadU32(bytes.data() + 4) > bytes.size() - 12)) {
        result.problem = "ends early: it holds " + std::to_string(bytes.size()) + " bytes, fewer than its header says";
    } else if (pack) {
        result.packed = true;
        result.packedSize = loadU32(bytes.data() + 4);
        result.bytes = KGUnpackPackage(bytes);
        result.unpackTime = winGetTimeMs() - read;
        // Empty bytes stand for every failure in KGUnpackPackage, an announced size over the limit
        // included.
        if (result.bytes.empty())
            result.problem = "does not unpack to the size its header says";
    } else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "DDRV", 4) == 0) {
        result.bytes = std::move(bytes);
    } else {
        result.problem = bytes.size() < 4 ? "ends early: it holds " + std::to_string(bytes.size()) + " bytes"
                                          : "is no package";
    }
    return result;
}
