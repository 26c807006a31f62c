// What the fuzz targets of the loaders share: the engine's pool, a private
// data folder holding the sample files, in which the data-file lookup finds
// names, and walks over what a loader produced that read every byte the
// engine may later read without checks.
#pragma once

#include "engine/game_hooks.h"
#include "engine/rle_image.h"
#include "engine/sprite_library.h"
#include "engine/tile_set.h"
#include "platform/file.h"
#include "tests/support/engine_pool.h"
#include "tools/forge/writers/sample_files.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzz {

inline std::string& folder()
{
    static std::string path;
    return path;
}

inline i32 findInFolder(const char* name, std::string& path)
{
    path = folder() + "/" + name;
    return fileExists(path.c_str()) ? 1 : 0;
}

// Sets up the pool and the folder with the sample files, once per run.
inline void start()
{
    startEnginePool();
    folder() = "/tmp/mw-fuzz-" + std::to_string(getpid());
    std::filesystem::create_directories(folder());
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    });
    forge::writeSampleFiles(folder());
    FindDataFileHook = findInFolder;
}

// Writes the input as a file of the folder; returns its path.
inline std::string writeInput(const std::string& name, const uint8_t* data, size_t size)
{
    std::string path = folder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// The unpacked streams of a file, stored one after the other as a u32
// length and the bytes, so that the fuzzer changes the contents of the
// streams rather than their zlib packing. A missing stream is empty.
inline std::vector<forge::Bytes> splitStreams(const uint8_t* data, size_t size, size_t count)
{
    std::vector<forge::Bytes> streams(count);
    size_t at = 0;
    for (forge::Bytes& stream : streams) {
        if (size - at < 4)
            break;
        u32 length;
        std::memcpy(&length, data + at, 4);
        at += 4;
        length = static_cast<u32>(std::min<size_t>(length, size - at));
        stream.assign(data + at, data + at + length);
        at += length;
    }
    return streams;
}

inline forge::Bytes joinStreams(const std::vector<forge::Bytes>& streams)
{
    forge::Bytes out;
    for (const forge::Bytes& stream : streams) {
        forge::putU32(out, static_cast<u32>(stream.size()));
        forge::putBytes(out, stream);
    }
    return out;
}

// Sums bytes so that the reads cannot be left out.
inline volatile unsigned sink;

// Draws a run-length image as the drawers do, trusting its rows.
inline void drawImage(const u8* pixels, u32 width, u32 height)
{
    unsigned sum = 0;
    const u8* p = pixels;
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0;;) {
            u8 c = *p++;
            if (c == kRleEndOfRow)
                break;
            if (c < kRleEndOfRow) {
                x += c;
                continue;
            }
            for (u32 k = kRleEndOfRow; k < c; ++k, ++x)
                sum += *p++ + x;
        }
    if (RleWidth(pixels) != width || RleHeight(pixels) != height)
        __builtin_trap();
    sink = sink + sum;
}

inline void walkFrames()
{
    for (u32 k = 0; k < FrameTableCount; ++k) {
        const AnimFrame& frame = FrameTable[k];
        drawImage(frame.image, frame.width, frame.height);
        if (frame.mask)
            for (u32 i = 0; i < (u32(frame.width) * frame.height + 31) / 32 * 4; ++i)
                sink = sink + frame.mask[i];
    }
}

inline void walkTiles()
{
    for (u32 w = 0; w < 8192; ++w) {
        unsigned sum = 0;
        for (u32 i = 0; i < kTilePixels; ++i)
            sum += TileSet.data[w][i];
        for (u32 i = 0; i < kTileMaskBytes; ++i)
            sum += TileSet.mask[w][i];
        const u8* at = TileSet.code[w] + kTileCoverageBytes;
        for (u32 r = 0; r < 32; ++r) {
            for (u32 k = 0; k < 2u * at[0]; ++k)
                sum += at[1 + k];
            at += 1 + 2 * at[0];
        }
        sink = sink + sum;
    }
}

}  // namespace fuzz
