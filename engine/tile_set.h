// Tile sets (".til", signature "TILE" DE AD BE AF): the palette, per-tile
// flags and, for up to 4096 tiles of 32x32 pixels, their pixels, draw code
// (coverage rows and run lists) and collision masks, with the mirrored copies
// (tile + 0x1000) that the level asks for.
#pragma once

#include "platform/types.h"

struct FileHandle;

constexpr u32 kTileSetHeadersSize = 107524;
constexpr u32 kMaxTileSetTiles = 4096;
constexpr u32 kTilePixels = 1024;     // 32 rows of 32 palette indices
constexpr u32 kTileMaskBytes = 128;   // 32 u32 rows, bit k = column k
constexpr u32 kTileCoverageBytes = 128;
// Longest draw code: coverage and 32 run lists of at most 32 pairs.
constexpr u32 kMaxTileCodeBytes = kTileCoverageBytes + 32 * (1 + 64);

// Draw code of a tile: 32 u32 coverage rows (bit k = column k), then per row
// a run list {u8 n; n pairs of u8 skip, u8 run}, skips and runs adding up to
// at most 32. All three tables may point at any alignment.
struct TileSetHeaders {
    u8 palette[1024];
    u32 tileCount;
    u8 flags[8192];  // non-zero: opaque
    // Data and code of every word point at a checked tile, or at the blank
    // tile (transparent, nothing drawn) where the set has none. Masks are
    // the stored entries of all 8192 words (so mirrored copies take theirs
    // from the file); an entry outside the masks is the blank mask.
    const u8* data[8192];
    const u8* code[8192];
    const u8* mask[8192];
};

extern TileSetHeaders TileSet;

// 0 loaded; 1 after the box "File not found: %s"; -1 not opened; otherwise
// the code of ReadTileSetFile. On 0 the colour tables are rebuilt and the
// mirrored copies that the level's flip-copy flags ask for are made.
i32 LoadTileSet(const char* name);
// The same for a file already open (null: kFileNotFound); the caller closes
// it. The log line of a failure names the file when name is given.
i32 LoadTileSetFrom(FileHandle* file, const char* name = nullptr);

// 0, -3 signature, -5 length, -6 CRC or data error, -8 other zlib error,
// -9 read error or damaged records. A failed read leaves no tiles.
i32 ReadTileSetFile(FileHandle* file, u32 size);

// No tiles: every entry the blank tile, all flags 0.
void ResetTileSet();

// The blank tile's pixels, code and mask.
const u8* BlankTileData();
const u8* BlankTileCode();
const u8* BlankTileMask();
