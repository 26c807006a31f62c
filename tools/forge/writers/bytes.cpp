/*
 * Appends little-endian fields to a growing buffer, overwrites fields already in it, and
 * compresses or saves the result.
 */
#include "tools/forge/writers/bytes.h"

#include <fstream>
#include <stdexcept>
#include <zlib.h>

namespace forge {

void putU8(Bytes& out, u8 v) { out.push_back(v); }

void putU16(Bytes& out, u16 v)
{
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

void putU32(Bytes& out, u32 v)
{
    for (int k = 0; k < 4; ++k)
        out.push_back(static_cast<u8>(v >> (8 * k)));
}

void putBytes(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void putText(Bytes& out, std::string_view text, size_t width)
{
    // One byte is kept for a closing zero: at width 4, "abcd" is stored as "abc" and a zero.
    size_t length = text.size() < width ? text.size() : width - 1;
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length));
    out.insert(out.end(), width - length, 0);
}

// Overwrites bytes that are already there, and at() throws when the field would reach past the
// end.
void setU16(Bytes& out, size_t at, u16 v)
{
    out.at(at) = static_cast<u8>(v);
    out.at(at + 1) = static_cast<u8>(v >> 8);
}

void setU32(Bytes& out, size_t at, u32 v)
{
    for (int k = 0; k < 4; ++k)
        out.at(at + k) = static_cast<u8>(v >> (8 * k));
}

namespace {

int packLevel = Z_BEST_COMPRESSION;

}  // namespace

void setPackLevel(int level)
{
    packLevel = level;
}

Bytes pack(const Bytes& bytes)
{
    uLongf length = compressBound(bytes.size());
    Bytes packed(length);
    // length goes in as the room available and comes back as the bytes used, hence the resize
    // below.
    if (compress2(packed.data(), &length, bytes.data(), bytes.size(), packLevel) != Z_OK)
        throw std::runtime_error("zlib compress failed");
    packed.resize(length);
    return packed;
}

void saveFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so it needs no check of its own.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

}  // namespace forge
