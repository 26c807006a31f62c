// Byte buffers for the format writers: little-endian fields, fixed-width
// texts and zlib packing.
#pragma once

#include "platform/types.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace forge {

using Bytes = std::vector<u8>;

void putU8(Bytes& out, u8 v);
void putU16(Bytes& out, u16 v);
void putU32(Bytes& out, u32 v);
inline void putI16(Bytes& out, i16 v) { putU16(out, static_cast<u16>(v)); }
inline void putI32(Bytes& out, i32 v) { putU32(out, static_cast<u32>(v)); }
void putBytes(Bytes& out, const Bytes& bytes);
// The text cut to width - 1 characters and padded with zeros to width.
void putText(Bytes& out, std::string_view text, size_t width);

void setU16(Bytes& out, size_t at, u16 v);
void setU32(Bytes& out, size_t at, u32 v);

// zlib's one-shot compression, at the best level unless setPackLevel chose
// another (the fuzz targets that pack every input choose the fastest).
Bytes pack(const Bytes& bytes);
void setPackLevel(int level);

// Writes the bytes to a file; throws on failure.
void saveFile(const std::filesystem::path& path, const Bytes& bytes);

}  // namespace forge
