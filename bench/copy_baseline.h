// The baseline that most benchmarks are measured beside: a plain copy of
// the same number of bytes. Both buffers start on a page. glibc copies a
// few kilobytes and more with `rep movsb`, which on some processors runs
// ten times slower when the target lies a few bytes past the source's
// alignment; buffers wherever the heap puts them would make the baseline,
// and every ratio taken against it, a matter of luck.
#pragma once

#include "bench/beside_baseline.h"
#include "platform/types.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

class PageAlignedBytes {
public:
    PageAlignedBytes(size_t size, u8 fill)
        : size_(size), bytes_(static_cast<u8*>(std::aligned_alloc(kPage, (size + kPage - 1) / kPage * kPage)))
    {
        std::memset(bytes_.get(), fill, size_);
    }
    u8* data() { return bytes_.get(); }
    size_t size() const { return size_; }

private:
    static constexpr size_t kPage = 4096;
    struct Free {
        void operator()(u8* bytes) const { std::free(bytes); }
    };
    size_t size_;
    std::unique_ptr<u8, Free> bytes_;
};

// A plain copy of the bytes from one such buffer to another.
class BytesCopy {
public:
    explicit BytesCopy(size_t bytes) : from_(bytes, 7), to_(bytes, 0) {}
    void run() { std::memcpy(to_.data(), from_.data(), from_.size()); }

private:
    PageAlignedBytes from_, to_;
};

inline void CopyBytesBaseline(benchmark::State& state, size_t bytes)
{
    BytesCopy copy(bytes);
    for (auto _ : state) {
        copy.run();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(i64(state.iterations()) * i64(bytes));
}

// The subject timed in turn with a copy of `bytes` (see beside_baseline.h).
inline void TimeBesideCopy(benchmark::State& state, size_t bytes, const std::function<void()>& subject)
{
    BytesCopy copy(bytes);
    TimeBesideBaseline(state, subject, [&] { copy.run(); });
}
