// The present of a 640x480 frame at 8 bits (through the palette) and at 16
// bits, beside a plain copy of the same bytes: its upload alone, with every
// row changed since the last frame (a scrolling view) and with none changed
// (a still one), and the whole present into the window of the dummy video
// driver, sized as the game snaps it at zoom 1: the frame's size and the
// menu strip.
#include "bench/copy_baseline.h"
#include "host/palette_rows.h"
#include "host/sdl_present.h"
#include "platform/startup.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 640, kHeight = 480;

void* openWindow()
{
    static bool open = false;
    if (!open) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        winRegisterClasses();
        winGetFrameSize();
        winPlacement.left = winPlacement.top = static_cast<i32>(0x80000000u);  // placed by the system
        winPlacement.width = kWidth + winFrameWidth;
        winPlacement.height = kHeight + winFrameHeight;
        open = winCreateMainWindow();
    }
    return open ? winMainWnd : nullptr;
}

// Two frames of the depth that differ in every row; a held "second" is the
// first again, as the game shows it while nothing moves.
struct Frames {
    std::vector<u8> first, second;
    std::uint32_t palette[256];
    int bpp;

    explicit Frames(int depth) : bpp(depth)
    {
        const int pitch = kWidth * bpp / 8;
        first.resize(size_t(pitch) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < pitch; ++x)
                first[size_t(y) * pitch + x] = static_cast<u8>(x ^ y);
        second = first;
        for (u8& byte : second)
            ++byte;
        for (int i = 0; i < 256; ++i)
            palette[i] = static_cast<std::uint32_t>(i) * 0x010307u;
    }
    host::FrameDesc frame(bool other, host::FrameChange change = host::FrameChange::Unknown) const
    {
        host::FrameDesc f;
        f.change = change;
        f.pixels = (other && change != host::FrameChange::Held ? second : first).data();
        f.pitch = kWidth * bpp / 8;
        f.width = kWidth;
        f.height = kHeight;
        f.bpp = bpp;
        f.palette = palette;
        return f;
    }
};

void upload(benchmark::State& state, int bpp, bool changed)
{
    void* window = openWindow();
    const Frames frames(bpp);
    if (!window || !host::uploadFrame(window, frames.frame(false))) {
        state.SkipWithError("no window");
        return;
    }
    bool other = false;
    for (auto _ : state) {
        other = changed && !other;
        benchmark::DoNotOptimize(host::uploadFrame(window, frames.frame(other)));
    }
    state.SetBytesProcessed(i64(state.iterations()) * kWidth * kHeight * bpp / 8);
}

// The frame presented last, which gives a repaint its rows as the game's
// back buffer does.
host::FrameDesc lastPresented;

// The frames presented in turn into the window, each differing from the
// one before in every row (unless held), with what the game tells of them.
class Presents {
public:
    explicit Presents(int bpp, host::FrameChange change = host::FrameChange::Unknown)
        : window_(openWindow()), frames_(bpp), change_(change)
    {
        host::setFrameSource([](host::FrameDesc& frame) {
            frame = lastPresented;
            return true;
        });
        ready_ = window_ && show(frames_.frame(false));
    }
    ~Presents() { host::setFrameSource(nullptr); }
    bool ready() const { return ready_; }
    void next()
    {
        other_ = !other_;
        benchmark::DoNotOptimize(show(frames_.frame(other_, change_)));
    }

private:
    bool show(const host::FrameDesc& frame)
    {
        lastPresented = frame;
        return host::presentFrame(window_, frame);
    }

    void* window_;
    const Frames frames_;
    host::FrameChange change_;
    bool ready_ = false;
    bool other_ = false;
};

void present(benchmark::State& state, int bpp)
{
    Presents presents(bpp);
    if (!presents.ready()) {
        state.SkipWithError("no window");
        return;
    }
    for (auto _ : state)
        presents.next();
    state.SetBytesProcessed(i64(state.iterations()) * kWidth * kHeight * bpp / 8);
}

void presentBesideCopy(benchmark::State& state, int bpp, host::FrameChange change = host::FrameChange::Unknown)
{
    Presents presents(bpp, change);
    if (!presents.ready()) {
        state.SkipWithError("no window");
        return;
    }
    TimeBesideCopy(state, size_t(kWidth) * kHeight * bpp / 8, [&] { presents.next(); });
    state.SetLabel("the two in turn: ratio = present / copy of the frame");
}

// The conversion alone of an 8-bit frame's rows into a frame of 0x00RRGGBB
// pixels, in each way this processor has, beside a copy of the 8-bit frame.
void paletteRowsBesideCopy(benchmark::State& state, host::PaletteRows::Way way)
{
    if (!host::PaletteRows::available(way)) {
        state.SkipWithError("this processor has no such way");
        return;
    }
    const Frames frames(8);
    host::PaletteRows rows(way);
    rows.follow(frames.palette);
    std::vector<std::uint32_t> target(size_t(kWidth) * kHeight);
    TimeBesideCopy(state, size_t(kWidth) * kHeight, [&] {
        for (int y = 0; y < kHeight; ++y)
            rows.convert(frames.first.data() + size_t(y) * kWidth, target.data() + size_t(y) * kWidth, kWidth);
        benchmark::DoNotOptimize(target.data());
    });
    state.SetLabel("the two in turn: ratio = conversion / copy of the frame");
}

void copyFrame(benchmark::State& state, int bpp)
{
    CopyBytesBaseline(state, size_t(kWidth) * kHeight * bpp / 8);
}

}  // namespace

BENCHMARK_CAPTURE(copyFrame, 8 (baseline), 8);
BENCHMARK_CAPTURE(upload, 8 every row changed, 8, true);
BENCHMARK_CAPTURE(upload, 8 unchanged, 8, false);
BENCHMARK_CAPTURE(present, 8 every row changed, 8);
BENCHMARK_CAPTURE(presentBesideCopy, 8 every row changed, 8);
BENCHMARK_CAPTURE(presentBesideCopy, 8 view moved, 8, host::FrameChange::Moved);
BENCHMARK_CAPTURE(presentBesideCopy, 8 held, 8, host::FrameChange::Held);
BENCHMARK_CAPTURE(paletteRowsBesideCopy, 8 table, host::PaletteRows::Way::Table);
BENCHMARK_CAPTURE(paletteRowsBesideCopy, 8 table AVX2, host::PaletteRows::Way::TableAvx2);
BENCHMARK_CAPTURE(paletteRowsBesideCopy, 8 byte planes, host::PaletteRows::Way::BytePlanes);
BENCHMARK_CAPTURE(copyFrame, 16 (baseline), 16);
BENCHMARK_CAPTURE(upload, 16 every row changed, 16, true);
BENCHMARK_CAPTURE(upload, 16 unchanged, 16, false);
BENCHMARK_CAPTURE(present, 16 every row changed, 16);
BENCHMARK_CAPTURE(presentBesideCopy, 16 every row changed, 16);
BENCHMARK_CAPTURE(presentBesideCopy, 16 view moved, 16, host::FrameChange::Moved);
