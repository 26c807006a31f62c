// What keeping the game's pace costs by itself, to set beside real-time
// play: the process wakes at each tick of the 70 Hz clock, as the game does,
// and either does nothing or moves the least memory a frame must (a
// 640x480 frame of bytes written, compared with the last one and kept),
// then sleeps until the next tick. Prints the share of a core it took.
//   mw_tick_baseline SECONDS [idle|frame]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr long kTicksPerSecond = 70;
constexpr std::size_t kFrameBytes = 640 * 480;

double seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv)
{
    const int length = argc > 1 ? std::atoi(argv[1]) : 0;
    const bool frame = argc > 2 && std::strcmp(argv[2], "frame") == 0;
    if (length <= 0 || (argc > 2 && !frame && std::strcmp(argv[2], "idle") != 0)) {
        std::fprintf(stderr, "usage: %s SECONDS [idle|frame]\n", argv[0]);
        return 2;
    }
    std::vector<unsigned char> drawn(kFrameBytes), shown(kFrameBytes);
    int differed = 0;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    const double wall0 = seconds(CLOCK_MONOTONIC), cpu0 = seconds(CLOCK_PROCESS_CPUTIME_ID);
    for (long tick = 0; tick < length * kTicksPerSecond; ++tick) {
        due.tv_nsec += 1000000000L / kTicksPerSecond;
        if (due.tv_nsec >= 1000000000L) {
            due.tv_nsec -= 1000000000L;
            ++due.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
        }
        if (frame) {
            // The same bytes each time: the compare reads both frames whole.
            std::memset(drawn.data(), 0x5A, kFrameBytes);
            differed += std::memcmp(drawn.data(), shown.data(), kFrameBytes) != 0;
            std::memcpy(shown.data(), drawn.data(), kFrameBytes);
        }
    }
    const double wall = seconds(CLOCK_MONOTONIC) - wall0, cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    std::printf("%.2f%% of a core\n", cpu * 100 / wall);
    // Only the first tick's frame differs from the one kept before it.
    return differed <= 1 ? 0 : 1;
}
