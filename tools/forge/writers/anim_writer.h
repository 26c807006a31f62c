// "ANIM" animation records of the GUI framework and their text form.
//
// Version 0x200: "ANIM", u16 version (bit 15: images embedded), u8 name
// length and the name, the 23-byte header (u8 fps, u8 flags, u8 layer
// count, u16 frame count, u16 image count, u16 width, u16 height, u32 cell
// size, u32 image-entry size, u32 layer data size = layers x frames x cell
// size + 4), then each image name as a length byte and its bytes (none when
// embedded), then per layer a u32 id and frame count cells (u16 image,
// 0xFFFF for none; i16 x; i16 y; u32 flags; zeros up to the cell size), and
// with embedded images one "KIMG" record each.
#pragma once

#include "tools/forge/writers/bytes.h"

#include <string>

namespace forge {

struct AnimCell {
    u16 image = 0xFFFF;
    i16 x = 0, y = 0;
    u32 flags = 0;
};

struct AnimLayer {
    u32 id = 0;
    std::vector<AnimCell> cells;  // one per frame
};

struct AnimRecord {
    std::string name;
    u8 fps = 0, flags = 0;
    u16 width = 0, height = 0;
    u32 cellSize = 10;
    u32 imageEntrySize = 136;
    std::vector<std::string> images;  // resource ids such as "cursor:ICursor"
    std::vector<AnimLayer> layers;    // all with the same number of cells
    std::vector<Bytes> embedded;      // "KIMG" records: written instead of the names

    u16 frameCount() const { return layers.empty() ? 0 : static_cast<u16>(layers[0].cells.size()); }
};

Bytes writeAnim(const AnimRecord& animation);
// Version 0x100: a 33-byte name in a 48-byte header, 36-byte image entries
// (an unused u32 and a 32-byte name), 10-byte cells.
Bytes writeAnimV1(const AnimRecord& animation);
// The text form, as the framework writes it, with the name after
// "Animation" when it holds a ':'.
std::string writeAnimText(const AnimRecord& animation);

}  // namespace forge
