/*
 * Loads a packed tile set into the global TileSet, whose pointers lead into pool blocks or to the
 * blank tile. LoadTileSet finds and opens the file and LoadTileSetFrom reports failures; on
 * success the latter also rebuilds the colour tables and makes the mirrored copies. The reading
 * itself checks sizes, offsets and run lists first and fills TileSet only when nothing can fail
 * any more. A read that fails resets every entry to the blank tile, so data and code pointers are
 * never left null.
 */
#include "engine/tile_set.h"

#include "engine/data_names.h"
#include "engine/layer_renderer.h"
#include "engine/level_header.h"
#include "engine/level_info.h"
#include "engine/little_endian.h"
#include "engine/load_report.h"
#include "engine/packed_stream.h"
#include "engine/palette.h"
#include "engine/pool_room.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/memory.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <string>

TileSetHeaders TileSet;

namespace {

const u8 kSignature[8] = {'T', 'I', 'L', 'E', 0xDE, 0xAD, 0xBE, 0xAF};
// The unpacked headers lie end to end: palette 0..1023, tile count at 1024, 8192 flag bytes from
// 1028, then three tables of 8192 u32 offsets. 1028 + 8192 = 9220, each table adds 32768, and
// 74756 + 32768 = 107524, which is kTileSetHeadersSize.
constexpr u32 kFlagsAt = 1028;
constexpr u32 kDataOffsetsAt = 9220;
constexpr u32 kCodeOffsetsAt = 41988;
constexpr u32 kMaskOffsetsAt = 74756;

alignas(32) const u8 blankData[kTilePixels] = {};
// Zero coverage rows followed by 32 empty run lists, each a single byte n = 0.
alignas(32) const u8 blankCode[kTileCoverageBytes + 32] = {};
alignas(32) const u8 blankMask[kTileMaskBytes] = {};

// The skips and runs of a run list's n pairs (n at most 32) that start at
// `pairs`, reading 64 bytes from there.
#ifdef __SSE2__
u32 runListTotal(const u8* pairs, u32 n)
{
    const __m128i zero = _mm_setzero_si128();
    // The comparison below is of signed bytes, which holds because 2 * n is at most 64. With n = 3
    // the first six bytes are kept and the rest of the load counts as zero.
    const __m128i bytes = _mm_set1_epi8(static_cast<char>(2 * n));
    __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    __m128i sum = zero;
    for (u32 at = 0; at < 2 * n; at += 16) {
        const __m128i kept = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pairs + at)),
                                           _mm_cmplt_epi8(index, bytes));
        sum = _mm_add_epi64(sum, _mm_sad_epu8(kept, zero));
        index = _mm_add_epi8(index, _mm_set1_epi8(16));
    }
    // The byte sums gather in two 64-bit halves, one for each eight bytes of a load, so both are
    // added at the end.
    return static_cast<u32>(_mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sum, sum)));
}
#endif

// Bytes of the draw code at `code` when it is well formed within `available`.
u32 tileCodeLength(const u8* code, u64 available)
{
    // A return of 0 means malformed; well-formed code is at least 160 bytes long, the coverage and
    // 32 empty lists.
    if (available < kTileCoverageBytes)
        return 0;
    u64 at = kTileCoverageBytes;
    for (int row = 0; row < 32; ++row) {
        if (at >= available)
            return 0;
        u32 pairs = code[at];
        if (pairs > 32 || at + 1 + 2ull * pairs > available)
            return 0;
        u32 total = 0;
#ifdef __SSE2__
        // The wide sum reads 64 bytes however short the list is, so it is used only where they lie
        // inside the block. Lists near the end are added byte by byte.
        if (at + 1 + 64 <= available) {
            total = runListTotal(code + at + 1, pairs);
        } else
#endif
        {
            for (u32 k = 0; k < pairs; ++k)
                total += code[at + 1 + 2 * k] + code[at + 2 + 2 * k];
        }
        // A row is 32 pixels wide. buildMirroredCopy relies on this limit too, since it stores 32
        // - total as a skip.
        if (total > 32)
            return 0;
        at += 1 + 2ull * pairs;
    }
    return static_cast<u32>(at);
}

// Room for size bytes that a stream is unpacked into, on a 32-byte boundary;
// the bytes around them are zero.
u8* alignedBlock(u32 size)
{
    auto* raw = static_cast<u8*>(memPoolAllocToFill(0, size + 32));
    // Rounding up leaves 0 to 31 bytes in front and 1 to 32 behind. A raw address of 0x1008 gives
    // a block at 0x1020, with 24 zero bytes before it and 8 after.
    u8* block = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(raw) + 31) & ~uintptr_t(31));
    std::memset(raw, 0, static_cast<size_t>(block - raw));
    std::memset(block + size, 0, static_cast<size_t>(raw + size + 32 - (block + size)));
    return block;
}

// Bit k of v becomes bit 31 - k: neighbours, pairs and nibbles swap places,
// then the bytes.
u32 reverseBits(u32 v)
{
    v = (v >> 1 & 0x55555555u) | (v & 0x55555555u) << 1;
    v = (v >> 2 & 0x33333333u) | (v & 0x33333333u) << 2;
    v = (v >> 4 & 0x0F0F0F0Fu) | (v & 0x0F0F0F0Fu) << 4;
    return __builtin_bswap32(v);
}

// A row of 32 pixels read from its end: its four words of eight in the
// other order, each with its bytes the other way round.
void mirrorRow(const u8* in, u8* out)
{
    for (int k = 0; k < 4; ++k) {
        u64 word;
        // Copying through a word allows any alignment. The two rows must not overlap: the first
        // step writes the start of out, which the last step would read from in.
        std::memcpy(&word, in + 8 * (3 - k), 8);
        word = __builtin_bswap64(word);
        std::memcpy(out + 8 * k, &word, 8);
    }
}

// Makes word t + 0x1000 from tile t, which must be below 4096 and have code that passed
// tileCodeLength. The mask entry is left alone, as the file supplies its own for mirrored words.
void buildMirroredCopy(u32 t)
{
    const u32 m = t | 0x1000;
    TileSet.flags[m] = TileSet.flags[t];

    const u8* sourceData = TileSet.data[t];
    auto* data = static_cast<u8*>(memPoolAllocToFill(0, kTilePixels));
    for (u32 row = 0; row < 32; ++row)
        mirrorRow(sourceData + 32 * row, data + 32 * row);
    TileSet.data[m] = data;

    const u8* source = TileSet.code[t];
    // The longest code is 128 + 32 * 65 = 2208 bytes, so 4096 is enough; the commit below passes
    // the length really written.
    auto* code = static_cast<u8*>(memPoolReserve(0, 4096));
    for (u32 row = 0; row < 32; ++row)
        storeU32(code + 4 * row, reverseBits(loadU32(source + 4 * row)));
    u32 at = kTileCoverageBytes;
    for (u32 row = 0; row < 32; ++row) {
        const u8* in = source + at;
        u8* out = code + at;
        const u32 n = in[0];
        u32 total = 0;
        for (u32 k = 0; k < n; ++k)
            total += in[1 + 2 * k] + in[2 + 2 * k];
        // (n; s0, r0 .. s(n-1), r(n-1)) becomes (n; 32 - T, r(n-1), s(n-1), r(n-2), .., s1, r0).
        out[0] = static_cast<u8>(n);
        // The gap after the last run becomes the first skip, and the old first skip is dropped.
        // For (2; 4, 10, 2, 8) the total is 24, which gives (2; 8, 8, 2, 10). The list keeps its
        // length, so one offset serves both source and copy.
        for (u32 k = 0; k < n; ++k) {
            out[1 + 2 * k] = static_cast<u8>(k == 0 ? 32 - total : in[1 + 2 * (n - k)]);
            out[2 + 2 * k] = in[2 + 2 * (n - 1 - k)];
        }
        at += 1 + 2 * n;
    }
    memPoolCommit(0, at);
    TileSet.code[m] = code;
}

i32 readTileSet(FileHandle* file, u32 size)
{
    u8 head[kLevelHeaderSize];
    if (!ReadSoft(file, head, sizeof head))
        return kPrematureEnd;
    if (std::memcmp(head, kSignature, sizeof kSignature) != 0)
        return kHeaderCorrupt;
    LevelHeader header = ParseLevelHeader(head);
    if (i32 code = CheckFileLengthAndCrc(file, size, header))
        return code;
    static const char* const kStreamLines[] = {
        "TILESET: Headers    = %u (%u packed)", "TILESET: Tiles Data = %u (%u packed)",
        "TILESET: Tiles Code = %u (%u packed)", "TILESET: Masks      = %u (%u packed)"};
    for (int s = 0; s < kHeaderStreams; ++s)
        logPrintf(kStreamLines[s], header.streams[s].unpacked, header.streams[s].packed);

    const auto& streams = header.streams;
    // The headers buffer has a fixed size, so a longer first stream must be refused before it is
    // unpacked.
    if (!StreamsFitFile(header, size) || streams[0].unpacked > kTileSetHeadersSize)
        return kFileCorrupt;
    auto unpack = [&](int s, u8* destination) -> i32 {
        switch (UnpackStream(file, streams[s].packed, destination, streams[s].unpacked)) {
        case UnpackResult::Ok: return 0;
        case UnpackResult::ReadError: return kFileCorrupt;
        case UnpackResult::DataError: return kCrcError;
        default: return kDecompressionError;
        }
    };

    // A short headers stream leaves the rest of the headers zero.
    WorkBuffer headers(kTileSetHeadersSize, WorkBuffer::ToFill);
    if (i32 code = unpack(0, headers.data()))
        return code;
    std::memset(headers.data() + streams[0].unpacked, 0, kTileSetHeadersSize - streams[0].unpacked);
    const u8* h = headers.data();
    const u32 count = loadU32(h + 1024);
    if (count > kMaxTileSetTiles)
        return kFileCorrupt;
    // The sums are made in 64 bits because an offset such as 0xFFFFFF00 plus 1024 would wrap to
    // 768 and pass. For code only the coverage rows are checked here; the run lists can be walked
    // only once unpacked.
    for (u32 t = 0; t < count; ++t)
        if (u64(loadU32(h + kDataOffsetsAt + 4 * t)) + kTilePixels > streams[1].unpacked ||
            u64(loadU32(h + kCodeOffsetsAt + 4 * t)) + kTileCoverageBytes > streams[2].unpacked)
            return kFileCorrupt;
    auto maskFits = [&](u32 t) { return u64(loadU32(h + kMaskOffsetsAt + 4 * t)) + kTileMaskBytes <= streams[3].unpacked; };
    // Each tile needs a mask for its mirrored word as well, whether or not the level asks for that
    // copy.
    for (u32 t = 0; t < count; ++t)
        if (!maskFits(t) || !maskFits(t | 0x1000))
            return kFileCorrupt;

    // Room for the three blocks and for the mirrored copies the level asks for.
    u64 need = 0;
    // Sizes come from the file, so they are checked before any pool memory is taken for them.
    for (int s = 1; s < kHeaderStreams; ++s) {
        if (!UnpackedSizePossible(streams[s].packed, streams[s].unpacked))
            return kDecompressionError;
        need += streams[s].unpacked + 64ull;
    }
    const u8* flip = LevelInfoBlock.flipCopyFlags();
    for (u32 t = 0; t < count; ++t)
        if (flip[t])
            need += kTilePixels + kMaxTileCodeBytes;
    if (!PoolHasRoom(need))
        return kFileCorrupt;

    u8* block[3];
    for (int s = 1; s < kHeaderStreams; ++s) {
        block[s - 1] = alignedBlock(streams[s].unpacked);
        if (i32 result = unpack(s, block[s - 1]))
            return result;
    }
    const u8* data = block[0];
    const u8* code = block[1];
    const u8* masks = block[2];
    // The earlier offset check keeps this subtraction from going below zero.
    for (u32 t = 0; t < count; ++t) {
        u32 offset = loadU32(h + kCodeOffsetsAt + 4 * t);
        if (!tileCodeLength(code + offset, streams[2].unpacked - offset))
            return kFileCorrupt;
    }

    // Nothing from here on can fail, so the shared tables change only for a set that passed every
    // check.
    std::memcpy(TileSet.palette, h, sizeof TileSet.palette);
    std::memcpy(CurrentPalette, h, sizeof CurrentPalette);
    ClearTileWorkTable();
    TileSet.tileCount = count;
    std::memcpy(TileSet.flags, h + kFlagsAt, sizeof TileSet.flags);
    // Every entry is written, those past the tiles with the blank tile.
    for (u32 t = 0; t < count; ++t) {
        TileSet.data[t] = data + loadU32(h + kDataOffsetsAt + 4 * t);
        TileSet.code[t] = code + loadU32(h + kCodeOffsetsAt + 4 * t);
    }
    // This includes the mirrored words, 4096 and up; buildMirroredCopy later replaces those the
    // level asks for.
    for (u32 t = count; t < 8192; ++t) {
        TileSet.data[t] = blankData;
        TileSet.code[t] = blankCode;
    }
    for (u32 t = 0; t < 8192; ++t)
        TileSet.mask[t] = maskFits(t) ? masks + loadU32(h + kMaskOffsetsAt + 4 * t) : blankMask;
    return 0;
}

// No tile set is loaded at start: every word is the blank tile.
const bool startsBlank = (ResetTileSet(), true);

}  // namespace

const u8* BlankTileData() { return blankData; }
const u8* BlankTileCode() { return blankCode; }
const u8* BlankTileMask() { return blankMask; }

// Only the table is reset: pool blocks it pointed into are not released, and CurrentPalette keeps
// its colours.
void ResetTileSet()
{
    std::memset(TileSet.palette, 0, sizeof TileSet.palette);
    TileSet.tileCount = 0;
    std::memset(TileSet.flags, 0, sizeof TileSet.flags);
    for (u32 t = 0; t < 8192; ++t) {
        TileSet.data[t] = blankData;
        TileSet.code[t] = blankCode;
        TileSet.mask[t] = blankMask;
    }
}

i32 ReadTileSetFile(FileHandle* file, u32 size)
{
    // A read that succeeds fills every entry; one that fails leaves none.
    i32 code = readTileSet(file, size);
    if (code)
        ResetTileSet();
    return code;
}

i32 LoadTileSetFrom(FileHandle* file, const char* name)
{
    // The file, when known, is named in the log.
    const std::string named = name ? std::string(name) + ": " : std::string();
    // TileSet is not reset on this path, so the tiles loaded before stay in place.
    if (!file) {
        LogLoadFailure("TILESET: %s%s", named.c_str(), PackedFileErrorText(kFileNotFound));
        return kFileNotFound;
    }
    i32 code = ReadTileSetFile(file, fileSize(file));
    if (code == 0) {
        // This must follow the read, as the caption strip is made from the new palette, pixels and
        // tile count.
        BuildTrueColourTiles();
        BuildPaletteTables();
        const u8* flip = LevelInfoBlock.flipCopyFlags();
        // Flip flags belong to the level and may be set past the set's last tile; those words stay
        // blank.
        for (u32 t = 0; t < kPlainTileCount; ++t)
            if (flip[t] && t < TileSet.tileCount)
                buildMirroredCopy(t);
    } else {
        LogLoadFailure("TILESET: %s%s", named.c_str(), PackedFileErrorText(code));
    }
    return code;
}

// When no data file is found it returns 1 before opening anything, with TileSet unchanged. A file
// that does not open is passed on as null, which LoadTileSetFrom reports.
i32 LoadTileSet(const char* name)
{
    const u32 start = winGetTimeMs();
    std::string fileName = WithExtension(name, ".til");
    std::string path;
    if (FindDataFile(fileName, path) == 0) {
        ShowLoadFailure("File not found: %s", fileName.c_str());
        return 1;
    }
    FileHandle* file = fileOpen(path.c_str());
    i32 code = LoadTileSetFrom(file, fileName.c_str());
    fileClose(file);
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    logPrintf("Time for loading tile set: %d msec", static_cast<int>(winGetTimeMs() - start));
    return code;
}
