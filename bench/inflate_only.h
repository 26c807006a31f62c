// The baseline of the load benchmarks: the files a load reads, read whole
// and their zlib streams inflated into buffers made once, with nothing else
// done: the work that no loader can avoid.
#pragma once

#include "bench/beside_baseline.h"
#include "engine/little_endian.h"
#include "platform/file.h"

#include <zlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class InflateOnly {
public:
    explicit InflateOnly(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
            files_.push_back(describe(path));
        for (const File& file : files_)
            for (const Stream& stream : file.streams)
                outputs_.emplace_back(stream.unpacked + 1);
    }

    // Reads every file and inflates its streams; false when one fails.
    bool run()
    {
        bool ok = true;
        size_t out = 0;
        for (const File& file : files_) {
            ok = read(file.path) && ok;
            for (const Stream& s : file.streams) {
                uLongf length = s.unpacked;
                ok = s.at + s.packed <= bytes_.size() &&
                     uncompress(outputs_[out++].data(), &length, bytes_.data() + s.at, s.packed) == Z_OK && ok;
            }
        }
        return ok;
    }

private:
    struct Stream {
        size_t at;
        u32 packed, unpacked;
    };
    struct File {
        std::string path;
        std::vector<Stream> streams;
    };

    // Through the platform's files, as the loaders read them (names are
    // found in the user and program folders, in any letter case).
    bool read(const std::string& path)
    {
        FileHandle* f = fileOpen(path.c_str());
        if (!f)
            return false;
        fileSetSoftErrors(f);
        bytes_.resize(fileSize(f));
        const bool ok = fileRead(f, bytes_.data(), static_cast<u32>(bytes_.size()));
        fileClose(f);
        return ok;
    }

    // Levels and tile sets: four streams after an 82-byte header; libraries:
    // six after 69 bytes; other files are read only.
    File describe(const std::string& path)
    {
        File file{path, {}};
        const std::string extension = std::filesystem::path(path).extension().string();
        size_t sizesAt = 0, at = 0, count = 0;
        if (extension == ".lvl" || extension == ".LVL" || extension == ".til" || extension == ".TIL")
            sizesAt = 50, at = 82, count = 4;
        else if (extension == ".res" || extension == ".RES")
            sizesAt = 21, at = 69, count = 6;
        if (count == 0 || !read(path) || bytes_.size() < at)
            return file;
        for (size_t s = 0; s < count; ++s) {
            const u32 packed = loadU32(bytes_.data() + sizesAt + 8 * s);
            if (packed)  // a library without sounds or without images has empty streams
                file.streams.push_back({at, packed, loadU32(bytes_.data() + sizesAt + 4 + 8 * s)});
            at += packed;
        }
        return file;
    }

    std::vector<File> files_;
    std::vector<std::vector<u8>> outputs_;
    std::vector<u8> bytes_;
};

// A load timed in turn with reading and inflating the files it reads (see
// beside_baseline.h); false, with nothing timed, when the files cannot be
// read and inflated or the load fails.
inline bool TimeBesideInflate(benchmark::State& state, const std::vector<std::string>& files,
                              const std::function<bool()>& load)
{
    InflateOnly baseline(files);
    if (files.empty() || !baseline.run())
        return false;
    bool ok = true;
    TimeBesideBaseline(state, [&] { ok = load() && ok; }, [&] { ok = baseline.run() && ok; });
    return ok;
}
