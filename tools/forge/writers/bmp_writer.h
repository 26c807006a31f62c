// 32-bit BMP pictures with an alpha channel: the program's window icon.
#pragma once

#include "tools/forge/writers/bytes.h"

namespace forge {

// The file of a width x height picture; pixels are 0xAARRGGBB, top row first.
Bytes writeBmp32(u32 width, u32 height, const std::vector<u32>& pixels);

}  // namespace forge
