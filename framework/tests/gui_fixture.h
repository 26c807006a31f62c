// What the tests of fonts, text blocks, frames and dialogs share: a resource
// manager over packages written into the program folder, two small bitmap
// fonts, a 5-6-5 screen to draw on and a desktop of the whole screen.
//
// The font "font" (and its white twin "lit") has the glyphs a (5 wide, red),
// b (6, green), c (stored 7 wide, blue, in a frame of 9) and the space (a
// single transparent pixel in a frame of 4), in lines 9 high; the pictures
// are 4 rows high, 2 rows down. Every other code has no glyph.
#pragma once

#include "framework/gui_desktop.h"
#include "framework/gui_window.h"
#include "framework/memory_surface.h"
#include "framework/resource_manager.h"
#include "framework/tests/framework_fixture.h"
#include "tools/forge/writers/font_writer.h"
#include "tools/forge/writers/kimg_writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace framework_testing {

constexpr u32 kRed = forge::opaque(248, 0, 0), kGreen = forge::opaque(0, 252, 0), kBlue = forge::opaque(0, 0, 248),
              kWhite = forge::opaque(248, 252, 248);

// A desktop of the whole 640 x 480 screen, with a visible root window.
inline std::unique_ptr<KGuiDesktop> WholeScreenDesktop()
{
    auto desktop = std::make_unique<KGuiDesktop>();
    desktop->SetScreenRect({0, 0, 640, 480});
    auto* root = new KGuiWindow;
    root->Create(0, WS_VISIBLE, 0, 0, 640, 480, nullptr, 0);
    desktop->SetRoot(root);
    return desktop;
}

inline u32 pixel565(u32 argb)
{
    return forge::kimgPixel(3, static_cast<u8>(argb >> 16), static_cast<u8>(argb >> 8), static_cast<u8>(argb));
}

inline forge::FontGlyph glyph(u8 code, u32 width, u32 advance, u32 colour)
{
    return {code, forge::Picture(width, 4, colour), advance, 2};
}

inline forge::FontPackages testFont(const std::string& stem, bool white)
{
    return forge::writeBitmapFont(stem, 9,
                                  {glyph('a', 5, 5, white ? kWhite : kRed), glyph('b', 6, 6, white ? kWhite : kGreen),
                                   glyph('c', 7, 9, white ? kWhite : kBlue), glyph(' ', 1, 4, 0)},
                                  128);
}

// The game's resource manager, keeping the reports it is given.
using KeepingManager = ReportKeeping<AppKorvex>;

class GuiTest : public FrameworkTest {
protected:
    GuiTest()
    {
        Drive().SetSearchPaths({});
        Drive().SetFilter(resolveResourceName);
        for (const char* stem : {"font", "lit"}) {
            const forge::FontPackages font = testFont(stem, std::string(stem) == "lit");
            WriteProgramFile(std::string(stem) + ".a", font.animations);
            WriteProgramFile(std::string(stem) + ".res", font.images);
        }
    }

    // A locked screen of w x h pixels filled with the background.
    KGfxMemorySurface& Screen(u32 w, u32 h)
    {
        screen_ = std::make_unique<KGfxMemorySurface>();
        screen_->Attach(w, h, KGFX_FORMAT_565, 0, nullptr);
        screen_->Lock();
        screen_->SetColor(kBackground);
        screen_->FillRect(0, 0, static_cast<i32>(w), static_cast<i32>(h));
        screen_->SetColor(0xFFFFFF);
        return *screen_;
    }
    u32 At(i32 x, i32 y) { return screen_->GetPixel(x, y); }
    // One row of the screen as letters: '.' background, r g b w for the
    // glyph colours, '?' for any other.
    std::string Row(i32 y, i32 from, i32 to)
    {
        std::string row;
        for (i32 x = from; x < to; ++x) {
            const u32 v = At(x, y);
            row += v == kBackground ? '.' : v == pixel565(kRed) ? 'r' : v == pixel565(kGreen) ? 'g' : v == pixel565(kBlue) ? 'b'
                 : v == pixel565(kWhite) ? 'w' : '?';
        }
        return row;
    }

    static constexpr u32 kBackground = 0x0841;
    KeepingManager manager;

private:
    std::unique_ptr<KGfxMemorySurface> screen_;
};

}  // namespace framework_testing
