/*
 * Packs four streams behind an 82-byte header, with length and CRC written as zeros and patched
 * once the bodies are in place.
 */
#include "tools/forge/writers/header_file.h"

#include <zlib.h>

namespace forge {

Bytes packHeaderFile(const std::array<u8, 8>& signature, const std::string& title, u16 version,
                     const std::array<Bytes, 4>& streams)
{
    Bytes out(signature.begin(), signature.end());
    putText(out, title, 32);
    putU16(out, version);
    putU32(out, 0);  // length
    putU32(out, 0);  // CRC
    Bytes body;
    for (const Bytes& stream : streams) {
        Bytes packed = pack(stream);
        putU32(out, static_cast<u32>(packed.size()));
        putU32(out, static_cast<u32>(stream.size()));
        putBytes(body, packed);
    }
    putBytes(out, body);
    // 42 is 8 signature, 32 title and 2 version bytes. The CRC follows at 46, then four size pairs
    // up to 82.
    setU32(out, 42, static_cast<u32>(out.size()));
    refreshHeaderCrc(out);
    return out;
}

void refreshHeaderCrc(Bytes& file)
{
    uLong crc = crc32(0, Z_NULL, 0);
    // The file must hold at least 82 bytes, or the unsigned length wraps.
    crc = crc32(crc, file.data() + 82, static_cast<uInt>(file.size() - 82));
    setU32(file, 46, static_cast<u32>(crc));
}

}  // namespace forge
