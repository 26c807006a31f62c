// forge dump of a tile set: what ReadTileSetFile leaves in the tile tables.
// A tile set alone has no level, so it has no mirrored copies.
#include "engine/level_header.h"
#include "engine/little_endian.h"
#include "engine/tile_set.h"
#include "platform/file.h"
#include "tools/forge/dump/dump_support.h"
#include "tools/forge/registry.h"

namespace forge {

namespace {

// Writes one tile from three tables that share the word as index: data holds 32 x 32 palette bytes
// row by row, code holds the coverage words and the runs, and mask holds one 32-bit word per row.
void writeTile(JsonWriter& json, u32 word)
{
    json.beginObject().field("tile", word).field("flags", static_cast<unsigned>(TileSet.flags[word]));
    json.key("pixels").beginArray();
    for (u32 r = 0; r < 32; ++r)
        json.numberArray(TileSet.data[word] + 32 * r, 32);
    json.endArray();
    u32 coverage[32], mask[32];
    for (u32 r = 0; r < 32; ++r) {
        coverage[r] = loadU32(TileSet.code[word] + 4 * r);
        mask[r] = loadU32(TileSet.mask[word] + 4 * r);
    }
    json.numbers("coverage", coverage, 32);
    json.key("runs").beginArray();
    // The runs follow the coverage words in the same block. Each row is a count n and then n pairs
    // of bytes: a count of 2 writes 4 numbers and moves on 5 bytes, and a count of 0 writes an
    // empty array and moves on 1. The rows vary in length, so they can only be walked in order.
    const u8* at = TileSet.code[word] + kTileCoverageBytes;
    for (u32 r = 0; r < 32; ++r) {
        json.numberArray(at + 1, 2u * at[0]);
        at += 1 + 2 * at[0];
    }
    json.endArray();
    json.numbers("mask", mask, 32);
    json.endObject();
}

int dumpTileSet(const std::string& path, JsonWriter& json)
{
    DumpFolder folder(path, "");
    LevelHeader header{};
    bool headed = readLevelHeader(path, header);
    FileHandle* file = fileOpen(path.c_str());
    i32 code = kFileNotFound;
    if (file) {
        code = ReadTileSetFile(file, fileSize(file));
        fileClose(file);
    }
    if (code)
        return reportFailure("LoadTileSet", code, PackedFileErrorText(code));
    json.beginObject().field("format", "tileSet").field("file", path);
    if (headed)
        writeLevelHeader(json, header);
    json.field("tileCount", TileSet.tileCount);
    json.key("palette").beginArray();
    // Each palette entry takes four bytes, and all four are written as stored.
    for (u32 i = 0; i < 256; ++i)
        json.numberArray(TileSet.palette + 4 * i, 4);
    json.endArray();
    json.key("tiles").beginArray();
    for (u32 t = 0; t < TileSet.tileCount; ++t)
        writeTile(json, t);
    json.endArray();
    json.endObject();
    return 0;
}

const RegisterDumper tileSetDumper({"tileSet",
                                    [](const std::string& path, const std::string& head) {
                                        // The extension or the eight-byte signature is enough to
                                        // claim the file.
                                        return hasExtension(path, ".til") ||
                                               (head.size() >= 8 && head.compare(0, 8, "TILE\xDE\xAD\xBE\xAF") == 0);
                                    },
                                    dumpTileSet});

}  // namespace

}  // namespace forge
