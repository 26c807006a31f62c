// What the system tells about its memory and its processor.
#pragma once

#include <cstdint>

namespace host {

// Memory figures in bytes, from /proc/meminfo; all 0 when it cannot be read.
struct MemoryStatus {
    std::uint64_t physicalTotal = 0;
    std::uint64_t physicalFree = 0;  // what is available to programs
    std::uint64_t swapTotal = 0;
    std::uint64_t swapFree = 0;
    unsigned loadPercent = 0;        // share of physical memory in use
};
MemoryStatus readMemoryStatus();

// Runs CPUID with the given leaf into eax, ebx, ecx, edx; false where the
// processor has no CPUID (not an x86) or the leaf is beyond the highest one.
bool cpuid(std::uint32_t leaf, std::uint32_t registers[4]);

}  // namespace host
