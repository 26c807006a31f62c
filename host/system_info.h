// What the program asks of the operating system about itself, the system,
// its memory and its processor.
#pragma once

#include <cstdint>
#include <string>

namespace host {


// The full path of the running program (/proc/self/exe); empty when unknown.
std::string programPath();

// The running kernel as uname names it: "Linux", release "6.1.0-18-amd64"
// gives 6, 1 and build 0; `details` is the machine ("x86_64").
struct SystemVersion {
    std::string name;
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t build = 0;
    std::string details;
};
SystemVersion systemVersion();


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
