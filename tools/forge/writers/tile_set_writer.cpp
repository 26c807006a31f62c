/*
 * Turns a tile set into four byte streams and packs them into one file. The headers stream is a
 * block of fixed tables; the pixel data, draw code and masks grow tile by tile, and each tile's
 * start in them is written into the tables just before its bytes are appended. Bit k of a row word
 * stands for column k throughout, so mirroring a tile is reversing the bits of its rows.
 */
#include "tools/forge/writers/tile_set_writer.h"

#include "tools/forge/writers/header_file.h"

namespace forge {

namespace {

std::array<u32, 32> coverage(const Tile& tile)
{
    std::array<u32, 32> rows{};
    for (u32 r = 0; r < 32; ++r)
        for (u32 k = 0; k < 32; ++k)
            if (tile.pixels[r * 32 + k])
                rows[r] |= 1u << k;
    return rows;
}

u32 reverseBits(u32 v)
{
    u32 r = 0;
    for (int k = 0; k < 32; ++k)
        r |= ((v >> k) & 1u) << (31 - k);
    return r;
}

// Writes the 32 coverage words, then per row a pair count and its (skip, run) byte pairs. Row
// 0x0000FFFF becomes 1, 0, 16; an empty row is a single 0, as a gap reaching the right edge gets
// no pair. Pairs are collected first because their count precedes them. Testing x < 32 first keeps
// the shift within the word.
void putCode(Bytes& out, const std::array<u32, 32>& rows)
{
    for (u32 row : rows)
        putU32(out, row);
    for (u32 row : rows) {
        Bytes pairs;
        u32 x = 0;
        while (x < 32) {
            u32 skip = 0, run = 0;
            while (x < 32 && !(row >> x & 1))
                ++skip, ++x;
            while (x < 32 && (row >> x & 1))
                ++run, ++x;
            if (run == 0)
                break;
            putU8(pairs, static_cast<u8>(skip));
            putU8(pairs, static_cast<u8>(run));
        }
        putU8(out, static_cast<u8>(pairs.size() / 2));
        putBytes(out, pairs);
    }
}

}  // namespace

Tile solidTile(u8 colour, u32 columns)
{
    Tile tile;
    for (u32 r = 0; r < 32; ++r)
        for (u32 k = 0; k < columns && k < 32; ++k)
            tile.pixels[r * 32 + k] = colour;
    return tile;
}

TileSetStreams tileSetStreams(const TileSetFile& set)
{
    TileSetStreams out{set.title, {}};
    const u32 count = static_cast<u32>(set.tiles.size());
    Bytes& headers = out.streams[0];
    // The mask table at 74756 has 8192 four-byte slots, which ends the block at 107524. Slots from
    // 0x1000 on belong to mirrored tiles, so a set may hold at most 4096 tiles.
    headers.assign(107524, 0);
    std::copy(set.palette.begin(), set.palette.end(), headers.begin());
    setU32(headers, kTileCountAt, count);
    Bytes& data = out.streams[1];
    Bytes& code = out.streams[2];
    Bytes& masks = out.streams[3];
    std::vector<std::array<u32, 32>> tileMasks;
    for (u32 t = 0; t < count; ++t) {
        const Tile& tile = set.tiles[t];
        std::array<u32, 32> rows = coverage(tile);
        bool opaque = true;
        for (u32 row : rows)
            opaque = opaque && row == 0xFFFFFFFFu;
        headers[kTileFlagsAt + t] = opaque ? 1 : 0;
        headers[kTileFlagsAt + 0x1000 + t] = opaque ? 1 : 0;
        setU32(headers, kTileDataOffsetsAt + 4 * t, static_cast<u32>(data.size()));
        data.insert(data.end(), tile.pixels.begin(), tile.pixels.end());
        setU32(headers, kTileCodeOffsetsAt + 4 * t, static_cast<u32>(code.size()));
        putCode(code, rows);
        // A tile's own mask replaces only the collision mask; the draw code above still follows
        // the pixels.
        tileMasks.push_back(tile.mask.value_or(rows));
    }
    for (u32 t = 0; t < count; ++t) {
        setU32(headers, kTileMaskOffsetsAt + 4 * t, static_cast<u32>(masks.size()));
        for (u32 row : tileMasks[t])
            putU32(masks, row);
    }
    // Mirrored masks follow all the plain ones: with six tiles of 128 bytes each, the first starts
    // at 768.
    for (u32 t = 0; t < count; ++t) {
        setU32(headers, kTileMaskOffsetsAt + 4 * (0x1000 + t), static_cast<u32>(masks.size()));
        for (u32 row : tileMasks[t])
            putU32(masks, reverseBits(row));
    }
    return out;
}

Bytes packTileSet(const TileSetStreams& set)
{
    return packHeaderFile({'T', 'I', 'L', 'E', 0xDE, 0xAD, 0xBE, 0xAF}, set.title, 0x0100, set.streams);
}

}  // namespace forge
