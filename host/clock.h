// The monotonic clock behind the program's millisecond and tick clocks.
#pragma once

#include <cstdint>

namespace host {

// Nanoseconds of CLOCK_MONOTONIC.
std::uint64_t monotonicNanoseconds();
void sleepMilliseconds(std::uint32_t ms);
// Sleeps until CLOCK_MONOTONIC reads `due` nanoseconds.
void sleepUntilNanoseconds(std::uint64_t due);

}  // namespace host
