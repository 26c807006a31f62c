// What the fuzz targets of the loaders share: the engine's pool, a private
// data folder holding the sample files, in which the data-file lookup finds
// names, inputs handed to the loaders from memory, and walks over what a
// loader produced that read every byte the engine may later read without
// checks. The targets work under libFuzzer and under a plain driver that
// calls LLVMFuzzerInitialize (when there is one) and then
// LLVMFuzzerTestOneInput for each file of a corpus.
#pragma once

#include "engine/level_file.h"
#include "engine/loader_hooks.h"
#include "engine/rle_image.h"
#include "engine/sprite_library.h"
#include "engine/tile_set.h"
#include "platform/file.h"
#include "tests/support/engine_pool.h"
#include "tools/forge/writers/sample_files.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <unordered_set>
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

constexpr const char* kFolderPrefix = "mw-fuzz-";
constexpr const char* kLockName = "/.owner";

// Removes the folders of fuzz runs that have ended (a run that crashed or was
// stopped leaves its folder). A run holds a lock on a file in its folder for
// as long as it lives, so a folder whose lock can be taken has no owner; this
// holds for runs of other checkouts and other process namespaces too.
inline void removeStaleFolders(const std::filesystem::path& temp)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(temp, error)) {
        if (entry.path().filename().string().rfind(kFolderPrefix, 0) != 0 || !entry.is_directory(error))
            continue;
        const int lock = ::open((entry.path().string() + kLockName).c_str(), O_RDONLY | O_CLOEXEC);
        if (lock < 0)
            continue;  // being set up, or not ours
        const bool ended = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        ::close(lock);
        if (ended)
            std::filesystem::remove_all(entry.path(), error);
    }
}

// Sets up the pool and a folder with the sample files, once per run; the
// folder goes when the run ends. It is the program folder too, and holds the
// user folder ("data"), the settings ("config") and the locks ("run").
inline void start()
{
    startEnginePool();
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        temp = "/tmp";
    removeStaleFolders(temp);
    std::string pattern = (temp / (std::string(kFolderPrefix) + "XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        std::abort();
    folder() = pattern;
    // Held (and never closed) until the process ends.
    const int lock = ::open((folder() + kLockName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0)
        std::abort();
    std::filesystem::create_directories(folder() + "/run");
    forge::writeSampleFiles(folder());
    loaderHooks.findDataFile = findInFolder;
    setenv("MIRTHWICK_HOME", folder().c_str(), 1);
    setenv("XDG_DATA_HOME", (folder() + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder() + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder() + "/run").c_str(), 1);
    std::atexit([] {
        std::error_code error;
        std::filesystem::remove_all(folder(), error);
    });
}

// Once per run, whatever the driver: call at the top of a target.
inline void startOnce()
{
    static const bool started = (start(), true);
    (void)started;
}

// The input as text.
inline std::string_view text(const uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// Writes the input as a file of the folder; returns its path.
inline std::string writeInput(const std::string& name, const uint8_t* data, size_t size)
{
    std::string path = folder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

// A read handle over the input, so that a loader takes it without a file.
inline FileHandle* openInput(const char* name, const void* data, size_t size)
{
    return fileOpenBytes(name, data, static_cast<u32>(std::min<size_t>(size, UINT32_MAX)));
}

// The sample level, loaded from memory: the tile-set targets load their
// input under it, so that mirrored copies are made.
inline i32 loadSampleLevel()
{
    static const forge::Bytes bytes = forge::writeLevel(forge::sampleLevel());
    FileHandle* file = openInput("Sample.lvl", bytes.data(), bytes.size());
    i32 code = ReadLevelFile(file, "Sample.lvl", fileSize(file));
    fileClose(file);
    return code;
}

// The sample tile set under the sample level, loaded from memory: the level
// targets load it after each level.
inline i32 loadSampleTileSet()
{
    static const forge::Bytes bytes = forge::writeTileSet(forge::sampleTileSet());
    FileHandle* file = openInput("Sample.til", bytes.data(), bytes.size());
    i32 code = LoadTileSetFrom(file);
    fileClose(file);
    return code;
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

// Reads every byte that the tile drawers read of each tile word, as whole
// ranges (which the address sanitizer checks at once), and each block once
// however many words share it.
inline void walkTiles()
{
    static u8 scratch[kTilePixels];
    std::unordered_set<const u8*> seen;
    auto touch = [&](const u8* block, size_t size) {
        if (size && seen.insert(block).second) {
            std::memcpy(scratch, block, size);
            sink = sink + scratch[size - 1];
        }
    };
    for (u32 w = 0; w < 8192; ++w) {
        touch(TileSet.data[w], kTilePixels);
        touch(TileSet.mask[w], kTileMaskBytes);
        if (!seen.insert(TileSet.code[w]).second)
            continue;
        std::memcpy(scratch, TileSet.code[w], kTileCoverageBytes);
        const u8* at = TileSet.code[w] + kTileCoverageBytes;
        for (u32 r = 0; r < 32; ++r) {
            std::memcpy(scratch, at, 1u + 2u * at[0]);
            at += 1 + 2 * at[0];
        }
        sink = sink + scratch[0];
    }
}

}  // namespace fuzz
