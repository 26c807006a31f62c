/*
 * Reads CLOCK_MONOTONIC as a single nanosecond count and sleeps for a span or until a reading of
 * it.
 */
#include "host/clock.h"

#include <ctime>

namespace host {

std::uint64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u + static_cast<std::uint64_t>(now.tv_nsec);
}

void sleepMilliseconds(std::uint32_t ms)
{
    timespec delay{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    // A signal ends nanosleep early with the unslept time left in delay, so each retry sleeps only
    // the rest.
    while (nanosleep(&delay, &delay) != 0) {
    }
}

void sleepUntilNanoseconds(std::uint64_t due)
{
    const timespec at{static_cast<time_t>(due / 1000000000u), static_cast<long>(due % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
}

}  // namespace host
