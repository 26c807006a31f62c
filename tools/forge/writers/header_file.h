// The 82-byte header and four zlib streams that level and tile-set files
// share; fills the length and the CRC-32 of everything after the header.
#pragma once

#include "tools/forge/writers/bytes.h"

#include <array>
#include <string>

namespace forge {

Bytes packHeaderFile(const std::array<u8, 8>& signature, const std::string& title, u16 version,
                     const std::array<Bytes, 4>& streams);

// Recomputes the CRC field after a test has changed bytes past the header.
void refreshHeaderCrc(Bytes& file);

}  // namespace forge
