// FNV-1a sums of bytes, for tests that hold a drawn frame or a built table
// to the figures it gave when they were taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

inline std::uint32_t Fnv1a32(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t sum = 2166136261u;
    for (std::size_t i = 0; i < count; ++i)
        sum = (sum ^ bytes[i]) * 16777619u;
    return sum;
}

inline std::uint32_t Fnv1a32(const std::vector<std::uint8_t>& bytes) { return Fnv1a32(bytes.data(), bytes.size()); }

inline std::uint64_t Fnv1a64(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t sum = 14695981039346656037ull;
    for (std::uint8_t byte : bytes)
        sum = (sum ^ byte) * 1099511628211ull;
    return sum;
}

}  // namespace testing_support
