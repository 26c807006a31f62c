// The desktop's frame on a 640x480 screen at 16 bits: a full-screen screen
// window with a grid of 48 bordered buttons, rendered when one button has
// changed (what most front-end frames do) and when the whole screen must be
// repainted, beside a memcpy of the frame in the same run. The region
// operations behind it are timed on a ragged region of many rectangles.
#include "bench/copy_baseline.h"
#include "framework/gui_desktop.h"
#include "framework/gui_window.h"
#include "framework/memory_surface.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr i32 kW = 640, kH = 480;

struct Scene {
    std::vector<u8> screen = std::vector<u8>(kW * kH * 2);
    KGfxMemorySurface surface;
    std::unique_ptr<KGuiDesktop> desktop;
    std::vector<KGuiWindow*> buttons;
    KGuiWindow* root = nullptr;

    Scene()
    {
        surface.Attach(kW, kH, 3, 0, screen.data());
        desktop = std::make_unique<KGuiDesktop>();
        desktop->SetScreenRect({0, 0, kW, kH});
        root = new KGuiWindow;
        root->Create(0, WS_VISIBLE, 0, 0, kW, kH, nullptr, 0);
        desktop->SetRoot(root);
        auto* screenWindow = new KGuiWindow;
        screenWindow->Create(0, WS_VISIBLE, 0, 0, kW, kH, root, 1);
        screenWindow->SetFrameElement(KGUI_ALL_STATES, 0x1234, false, 0);
        for (i32 row = 0; row < 6; ++row)
            for (i32 column = 0; column < 8; ++column) {
                auto* button = new KGuiWindow;
                button->Create(0, WS_VISIBLE | WS_BORDER, 16 + column * 78, 16 + row * 76, 64, 60, screenWindow, 100 + row * 8 + column);
                buttons.push_back(button);
            }
        surface.Lock();
        desktop->Render(surface);
    }
    ~Scene() { surface.Unlock(); }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void frames(benchmark::State& state) { state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH * 2); }

void desktopCopyFrame(benchmark::State& state)
{
    CopyBytesBaseline(state, scene().screen.size());
}

void renderOneButton(benchmark::State& state)
{
    Scene& s = scene();
    size_t next = 0;
    for (auto _ : state) {
        s.buttons[next++ % s.buttons.size()]->Invalidate();
        s.desktop->Render(s.surface);
        benchmark::ClobberMemory();
    }
    frames(state);
}

void renderWholeScreen(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        s.desktop->InvalidRegion().OrRect({0, 0, kW, kH});
        s.desktop->Render(s.surface);
        benchmark::ClobberMemory();
    }
    frames(state);
}

// A region of 64 rectangles in 8 bands, and another offset against it.
KGfxRegion ragged(i32 shift)
{
    KGfxRegion r;
    for (i32 row = 0; row < 8; ++row)
        for (i32 column = 0; column < 8; ++column)
            r.OrRect({shift + column * 80, shift + row * 60, shift + column * 80 + 50, shift + row * 60 + 40});
    return r;
}

void regionCombine(benchmark::State& state)
{
    const KGfxRegion a = ragged(0), b = ragged(25);
    for (auto _ : state) {
        KGfxRegion r = a;
        r.OrRegion(b);
        r.DiffRegion(a);
        r.AndRect({100, 100, 500, 400});
        benchmark::DoNotOptimize(r.Rects().data());
    }
}

// The same three results worked out pixel by pixel on a bitmap of the screen.
void regionCombineNaive(benchmark::State& state)
{
    std::vector<u8> a(kW * kH), b(kW * kH), r(kW * kH);
    auto paint = [](std::vector<u8>& bitmap, const KGfxRegion& region) {
        for (const KGfxRect& rect : region.Rects())
            for (i32 y = rect.top; y < std::min(rect.bottom, kH); ++y)
                std::memset(&bitmap[static_cast<size_t>(y) * kW + rect.left], 1, static_cast<size_t>(std::min(rect.right, kW) - rect.left));
    };
    const KGfxRegion regionA = ragged(0), regionB = ragged(25);
    paint(a, regionA);
    paint(b, regionB);
    for (auto _ : state) {
        for (i32 y = 0; y < kH; ++y)
            for (i32 x = 0; x < kW; ++x) {
                const size_t i = static_cast<size_t>(y) * kW + x;
                r[i] = static_cast<u8>(((a[i] | b[i]) & !a[i]) & (x >= 100 && x < 500 && y >= 100 && y < 400));
            }
        benchmark::DoNotOptimize(r.data());
    }
}

BENCHMARK(desktopCopyFrame);
BENCHMARK(renderOneButton);
BENCHMARK(renderWholeScreen);
BENCHMARK(regionCombine);
BENCHMARK(regionCombineNaive);

}  // namespace
