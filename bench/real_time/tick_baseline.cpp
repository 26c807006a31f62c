// What keeping the game's pace costs by itself, to set beside real-time
// play: the process wakes at each tick of the 70 Hz clock, as the game does,
// and does nothing (idle), moves the least memory a frame must (frame: a
// 640x480 frame of bytes written, compared with the last one and kept), or
// shows a 640x480 frame whose every row changes each tick, as a running
// player's view does (present: drawn, converted through a palette into a
// window's surface and handed to the display, on the SDL video driver the
// environment names); then it sleeps until the next tick. Prints the share
// of a core it took and how often its thread woke from a sleep. With
// `first` it shows one such frame as soon as it can and prints when it was
// shown (seconds of the wall clock), which set beside the moment it was
// started is the least a window's first frame takes.
//   mw_tick_baseline SECONDS [idle|frame|present|first]
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr long kTicksPerSecond = 70;
constexpr int kWidth = 640, kHeight = 480;
constexpr std::size_t kFrameBytes = std::size_t{kWidth} * kHeight;

double seconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The least a player's window takes to show a moving 8-bit frame: a window
// of the frame's size whose own surface the frame is converted into, row by
// row through the palette, with nothing drawn around it.
class Presenter {
public:
    bool open()
    {
        // As the game's window does: the display's own surface, not one
        // that SDL backs with a texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_Init(SDL_INIT_VIDEO) != 0)
            return fail("SDL_Init");
        window_ = SDL_CreateWindow("mw_tick_baseline", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kWidth,
                                   kHeight, 0);
        if (!window_)
            return fail("SDL_CreateWindow");
        for (int i = 0; i < 256; ++i)
            palette_[i] = static_cast<std::uint32_t>(i) << 16 | static_cast<std::uint32_t>(255 - i) << 8 |
                          static_cast<std::uint32_t>(i * 7 & 255);
        return true;
    }

    ~Presenter()
    {
        if (window_)
            SDL_DestroyWindow(window_);
        SDL_Quit();
    }

    // The frame of the tick, shifted a pixel from the last one, shown.
    bool present(long tick, std::vector<unsigned char>& frame)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                frame[static_cast<std::size_t>(y) * kWidth + x] = static_cast<unsigned char>(x + y + tick);
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface || surface->format->BytesPerPixel != 4)
            return fail("a 32-bit window surface");
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return fail("SDL_LockSurface");
        const int rows = std::min(surface->h, kHeight), columns = std::min(surface->w, kWidth);
        for (int y = 0; y < rows; ++y) {
            auto* target = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(surface->pixels) +
                                                            static_cast<std::size_t>(y) * surface->pitch);
            const unsigned char* source = frame.data() + static_cast<std::size_t>(y) * kWidth;
            for (int x = 0; x < columns; ++x)
                target[x] = palette_[source[x]];
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        return SDL_UpdateWindowSurface(window_) == 0 || fail("SDL_UpdateWindowSurface");
    }

private:
    static bool fail(const char* what)
    {
        std::fprintf(stderr, "mw_tick_baseline: %s failed: %s\n", what, SDL_GetError());
        return false;
    }

    SDL_Window* window_ = nullptr;
    std::uint32_t palette_[256] = {};
};

}  // namespace

int main(int argc, char** argv)
{
    const int length = argc > 1 ? std::atoi(argv[1]) : 0;
    const char* mode = argc > 2 ? argv[2] : "idle";
    const bool frame = std::strcmp(mode, "frame") == 0;
    const bool present = std::strcmp(mode, "present") == 0;
    const bool first = std::strcmp(mode, "first") == 0;
    if (length <= 0 || (!frame && !present && !first && std::strcmp(mode, "idle") != 0)) {
        std::fprintf(stderr, "usage: %s SECONDS [idle|frame|present|first]\n", argv[0]);
        return 2;
    }
    std::vector<unsigned char> drawn(kFrameBytes), shown(kFrameBytes);
    Presenter presenter;
    if ((present || first) && !presenter.open())
        return 1;
    if (first) {
        if (!presenter.present(0, drawn))
            return 1;
        std::printf("%.6f\n", seconds(CLOCK_REALTIME));
        return 0;
    }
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
        } else if (present && !presenter.present(tick, drawn)) {
            return 1;
        }
    }
    const double wall = seconds(CLOCK_MONOTONIC) - wall0, cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    std::printf("%.2f%% of a core, %.0f wake-ups a second\n", cpu * 100 / wall,
                static_cast<double>(usage.ru_nvcsw) / wall);
    // Only the first tick's frame differs from the one kept before it.
    return differed <= 1 ? 0 : 1;
}
