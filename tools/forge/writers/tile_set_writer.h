// Writes tile sets (".til", "TILE" DE AD BE AF): per tile its pixels, its
// draw code (coverage from the pixels that are not 0, run lists) and its
// collision mask, with the masks of the mirrored copies.
#pragma once

#include "tools/forge/writers/bytes.h"

#include <array>
#include <optional>
#include <string>

namespace forge {

struct Tile {
    std::array<u8, 1024> pixels{};  // 32 rows of 32, pixel 0 transparent
    std::optional<std::array<u32, 32>> mask;  // default: the drawn pixels
};

// A tile of one colour, opaque, or with only its left `columns` drawn.
Tile solidTile(u8 colour, u32 columns = 32);

struct TileSetFile {
    std::string title = "Tiles";
    std::array<u8, 1024> palette{};
    std::vector<Tile> tiles;
};

struct TileSetStreams {
    std::string title;
    std::array<Bytes, 4> streams;  // headers, data, code, masks
};

TileSetStreams tileSetStreams(const TileSetFile& set);
Bytes packTileSet(const TileSetStreams& streams);
inline Bytes writeTileSet(const TileSetFile& set) { return packTileSet(tileSetStreams(set)); }

// Offsets in the headers stream.
constexpr size_t kTileCountAt = 1024;
constexpr size_t kTileFlagsAt = 1028;
constexpr size_t kTileDataOffsetsAt = 9220;
constexpr size_t kTileCodeOffsetsAt = 41988;
constexpr size_t kTileMaskOffsetsAt = 74756;

}  // namespace forge
