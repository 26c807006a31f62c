// What the tests of windows, the desktop and the controls share: a desktop
// over a small 5-6-5 screen with a black root window, a clock the test
// moves, windows that record the messages they get, and packages "gui.res"
// and "gui.a" with the pictures of buttons, thumbs and animations.
//
// gui.a holds "Abutton" (four 8 x 6 frames: red, green, blue, grey, the
// looks of the four states), "Atwo" (its first two frames only), "Ablink"
// (red, green, blue at 10 frames a second) and "Agrow" (one 12 x 10 yellow
// frame); gui.res holds the images and "Ithumb" (4 x 6 white).
// The fonts "font" and "lit" of gui_fixture.h are loaded.
#pragma once

#include "framework/animation.h"
#include "framework/bitmap_font.h"
#include "framework/gui_desktop.h"
#include "framework/gui_element.h"
#include "framework/gui_window.h"
#include "framework/tests/gui_fixture.h"
#include "tests/support/scoped_override.h"
#include "tools/forge/writers/anim_writer.h"
#include "tools/forge/writers/kimg_writer.h"
#include "tools/forge/writers/package_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace framework_testing {

constexpr u32 kGrey = forge::opaque(128, 128, 128), kYellow = forge::opaque(248, 252, 0);

// A window that keeps every message it gets, and what it was told.
class Recorder : public KGuiWindow {
public:
    struct Message {
        u32 msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    LRESULT WindowProc(u32 msg, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({msg, wParam, lParam});
        if (msg == WM_COMMAND)
            commands.push_back({LoWord(wParam), HiWord(wParam)});
        if (msg == WM_NOTIFY) {
            const auto* n = reinterpret_cast<const KGuiFocusNotify*>(lParam);
            notices.push_back({static_cast<u32>(n->id), n->code});
        }
        if (msg == WM_HSCROLL || msg == WM_VSCROLL)
            scrolls.push_back({LoWord(wParam), HiWord(wParam)});
        if (onMessage)
            onMessage(msg, wParam, lParam);
        return KGuiWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<u32> Numbers() const
    {
        std::vector<u32> numbers;
        for (const Message& m : messages)
            numbers.push_back(m.msg);
        return numbers;
    }
    void Clear() { messages.clear(), commands.clear(), notices.clear(), scrolls.clear(); }

    // (control id, code) pairs
    using Pair = std::pair<u32, u32>;
    std::vector<Message> messages;
    std::vector<Pair> commands, notices, scrolls;
    std::function<void(u32, WPARAM, LPARAM)> onMessage;
};

class DesktopTest : public GuiTest {
protected:
    static constexpr i32 kWidth = 32, kHeight = 24;

    DesktopTest()
    {
        s_now = 1000;
        KGuiTickCount = [] { return s_now; };
        WriteGuiPackages();
        desktop = std::make_unique<KGuiDesktop>();
        desktop->SetScreenRect({0, 0, kWidth, kHeight});
        root = new Recorder;
        root->Create(0, WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, 0);
        desktop->SetRoot(root);
        screen = &Screen(kWidth, kHeight);
        EXPECT_TRUE(font.Load("font:Afont"));
        EXPECT_TRUE(lit.Load("lit:Alit"));
    }

    ~DesktopTest() override
    {
        desktop.reset();
    }

    // A window of the class with a plain fill of the colour (0xAARRGGBB).
    template <typename Window = Recorder>
    Window* Panel(KGuiWindow* parent, RECT r, u32 colour, u32 style = WS_VISIBLE, u32 exStyle = 0, i32 id = 0)
    {
        auto* w = new Window;
        EXPECT_TRUE(w->Create(exStyle, style, r.left, r.top, r.Width(), r.Height(), parent, id));
        if (colour)
            w->SetFrameElement(KGUI_ALL_STATES, pixel565(colour), false, 0);
        return w;
    }

    void Render() { desktop->Render(*screen); }
    void Dispatch() { desktop->DispatchPosted(); }
    // Posts input as the GUI manager does: routed when it is delivered.
    void Mouse(u32 msg, i32 x, i32 y, WPARAM buttons = 0)
    {
        desktop->PostMessage(nullptr, msg, buttons, host::makeLParam(static_cast<unsigned>(x), static_cast<unsigned>(y)));
        Dispatch();
    }
    void Click(i32 x, i32 y)
    {
        Mouse(WM_MOUSEMOVE, x, y);
        Mouse(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, x, y);
    }
    // A key as the GUI manager posts it: the character first, then the key-up.
    void Key(u32 key, char character = 0)
    {
        if (character)
            desktop->PostMessage(nullptr, WM_CHAR, static_cast<u8>(character), 1);
        desktop->PostMessage(nullptr, WM_KEYUP, key, 1);
        Dispatch();
    }
    void KeyDown(u32 key)
    {
        desktop->PostMessage(nullptr, WM_KEYDOWN, key, 1);
        Dispatch();
    }

    // The screen as letters, one per pixel of every step-th row and column
    // starting at (offset, offset): '.' the untouched background, '-' the
    // root's black, r g b w y k for red, green, blue, white, yellow, grey.
    std::vector<std::string> Picture(i32 step = 4, i32 offset = 1)
    {
        std::vector<std::string> rows;
        for (i32 y = offset; y < kHeight; y += step) {
            std::string row;
            for (i32 x = offset; x < kWidth; x += step)
                row += Letter(At(x, y));
            rows.push_back(row);
        }
        return rows;
    }
    // Pixels from..to-1 of row y as letters.
    std::string Line(i32 y, i32 from, i32 to)
    {
        std::string row;
        for (i32 x = from; x < to; ++x)
            row += Letter(At(x, y));
        return row;
    }
    static char Letter(u32 v)
    {
        const std::map<u32, char> letters = {{kBackground, '.'}, {0, '-'}, {pixel565(kRed), 'r'}, {pixel565(kGreen), 'g'},
                                             {pixel565(kBlue), 'b'}, {pixel565(kWhite), 'w'}, {0xFFFF, 'w'}, {pixel565(kYellow), 'y'},
                                             {pixel565(kGrey), 'k'}};
        auto it = letters.find(v);
        return it == letters.end() ? '?' : it->second;
    }
    // Paints the whole screen with the background again, so that the next
    // render shows what it repainted.
    void Wipe()
    {
        screen->SetColor(kBackground);
        screen->FillRect(0, 0, kWidth, kHeight);
    }

    testing_support::ScopedOverride<KGuiDesktop*, u32 (*)()> keep_{theKGuiDesktop, KGuiTickCount};
    static inline u32 s_now = 0;
    // The test fonts: "font" draws a red, b green, c blue (5, 6 and 7 wide,
    // 9-pixel lines, pictures in rows 2 to 5), "lit" the same in white.
    KGfxBitmapFont font, lit;
    std::unique_ptr<KGuiDesktop> desktop;
    Recorder* root = nullptr;
    KGfxMemorySurface* screen = nullptr;

private:
    void WriteGuiPackages()
    {
        auto image = [](u32 colour, u32 w = 8, u32 h = 6) { return forge::writeKimg(forge::plainKimg(forge::Picture(w, h, colour), 3)); };
        WriteProgramFile("gui.res", forge::writePackage({{"Ired", image(kRed)},
                                                         {"Igreen", image(kGreen)},
                                                         {"Iblue", image(kBlue)},
                                                         {"Igrey", image(kGrey)},
                                                         {"Iyellow", image(kYellow, 12, 10)},
                                                         {"Ithumb", image(kWhite, 4, 6)}}));
        auto anim = [](const char* name, std::vector<std::string> images, u8 fps, u16 w, u16 h) {
            forge::AnimRecord a;
            a.name = name;
            a.fps = fps;
            a.width = w;
            a.height = h;
            a.images = std::move(images);
            forge::AnimLayer layer;
            for (size_t i = 0; i < a.images.size(); ++i)
                layer.cells.push_back({static_cast<u16>(i), 0, 0, 0});
            a.layers = {layer};
            return forge::writeAnim(a);
        };
        WriteProgramFile("gui.a", forge::writePackage({
                                      {"Abutton", anim("Abutton", {"gui:Ired", "gui:Igreen", "gui:Iblue", "gui:Igrey"}, 0, 8, 6)},
                                      {"Atwo", anim("Atwo", {"gui:Ired", "gui:Igreen"}, 0, 8, 6)},
                                      {"Ablink", anim("Ablink", {"gui:Ired", "gui:Igreen", "gui:Iblue"}, 10, 8, 6)},
                                      {"Agrow", anim("Agrow", {"gui:Iyellow"}, 0, 12, 10)},
                                  }));
    }
};

}  // namespace framework_testing
