// What the program asks of the operating system about itself and the system.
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

}  // namespace host
