#include "host/sdl_present.h"

#include "host/menu_strip.h"
#include "host/sdl_internal.h"
#include "host/sdl_window.h"
#include "host/tests/dummy_video.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(ConvertFrame, SixteenBitLayoutsAndThePalette)
{
    const std::uint16_t pixels565[3] = {0xF800, 0x07E0, 0x001F};
    FrameDesc frame;
    frame.pixels = reinterpret_cast<const std::uint8_t*>(pixels565);
    frame.pitch = 6;
    frame.width = 3;
    frame.height = 1;
    frame.bpp = 16;
    std::vector<std::uint32_t> out;
    convertFrame(frame, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0xFF0000, 0x00FF00, 0x0000FF}));
    const std::uint16_t pixels555[2] = {0x7C00, 0x7FFF};
    frame.pixels = reinterpret_cast<const std::uint8_t*>(pixels555);
    frame.width = 2;
    frame.format16 = 0x555;
    convertFrame(frame, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0xFF0000, 0xFFFFFF}));
    const std::uint8_t indices[2] = {1, 0};
    const std::uint32_t palette[256] = {0x102030, 0x405060};
    frame.pixels = indices;
    frame.bpp = 8;
    frame.palette = palette;
    convertFrame(frame, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t>{0x405060, 0x102030}));
}

// Every 16-bit pixel of both layouts widens channel by channel, each
// channel's top bits repeated below it (green of 5-5-5 first made six bits
// the same way).
TEST(ConvertFrame, EverySixteenBitPixelWidensItsChannels)
{
    std::vector<std::uint16_t> pixels(65536);
    for (std::uint32_t v = 0; v < 65536; ++v)
        pixels[v] = static_cast<std::uint16_t>(v);
    FrameDesc frame;
    frame.pixels = reinterpret_cast<const std::uint8_t*>(pixels.data());
    frame.pitch = 2 * 65536;
    frame.width = 65536;
    frame.height = 1;
    frame.bpp = 16;
    auto expand = [](std::uint32_t c, int bits) { return bits == 5 ? (c << 3 | c >> 2) : (c << 2 | c >> 4); };
    for (std::uint32_t layout : {0x565u, 0x555u}) {
        frame.format16 = layout;
        std::vector<std::uint32_t> out;
        convertFrame(frame, out);
        for (std::uint32_t v = 0; v < 65536; ++v) {
            const bool is555 = layout == 0x555;
            const std::uint32_t g5 = (v >> 5) & 31;
            const std::uint32_t g = is555 ? expand(g5 << 1 | g5 >> 4, 6) : expand((v >> 5) & 63, 6);
            const std::uint32_t r = expand(is555 ? (v >> 10) & 31 : v >> 11, 5);
            const std::uint32_t want = r << 16 | g << 8 | expand(v & 31, 5);
            ASSERT_EQ(out[v], want) << std::hex << "layout " << layout << " pixel " << v;
        }
    }
}

// Every pixel of an 8-bit row is its own index's colour, whatever the row's
// width (pairs, and a last odd pixel) and after the palette changed.
TEST(ConvertFrame, EightBitPixelsFollowTheirPaletteAtEveryWidth)
{
    std::uint32_t palette[256];
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = i * 0x010307u & 0xFFFFFF;
    std::vector<std::uint8_t> indices(2 * 256 + 11);
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = static_cast<std::uint8_t>(i * 37 + i / 256);
    FrameDesc frame;
    frame.pixels = indices.data();
    frame.height = 1;
    frame.bpp = 8;
    frame.palette = palette;
    std::vector<std::uint32_t> out;
    for (int round = 0; round < 2; ++round) {
        for (int width : {1, 2, 7, 8, 9, 15, 16, 17, static_cast<int>(indices.size())}) {
            frame.width = width;
            frame.pitch = width;
            convertFrame(frame, out);
            ASSERT_EQ(out.size(), static_cast<size_t>(width));
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(out[x], palette[indices[x]]) << "round " << round << " width " << width << " pixel " << x;
        }
        for (std::uint32_t& colour : palette)
            colour ^= 0x00A5C3;
    }
}

// A window on SDL's dummy driver (unless a driver is given) with the strip
// above a 320 x 240 frame, whose presents are read back.
class PresentWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(video.started()) << video.error();
        window = createWindow("present", {0, 0, 320, 240 + kMenuStripHeight});
        ASSERT_NE(window, nullptr);
        MenuNode game;
        game.kind = MenuNode::Kind::Popup;
        game.text = "&Game";
        for (const char* text : {"&Pause", "&Options", "E&xit"}) {
            MenuNode item;
            item.text = text;
            game.children.push_back(item);
        }
        bar.attached = true;
        bar.items = {game};
        setMenuBar(window, &bar);
        setFrameCapture(true);
        palette[1] = 0x00FF00;
        palette[2] = 0xFF0000;
        pixels.assign(320 * 240, 1);
        frame.pixels = pixels.data();
        frame.pitch = frame.width = 320;
        frame.height = 240;
        frame.palette = palette;
    }
    void TearDown() override
    {
        setFrameSource(nullptr);
        setFrameCapture(false);
        if (window)
            destroyWindow(window);
    }
    // The window's pixel at frame pixel (x, y).
    static std::uint32_t shown(int x, int y)
    {
        const CapturedImage& image = capturedWindow();
        return image.pixels[static_cast<size_t>(y + kMenuStripHeight) * image.width + x];
    }

    testing::DummyVideo video;
    void* window = nullptr;
    MenuBar bar;
    std::uint32_t palette[256] = {};
    std::vector<std::uint8_t> pixels;
    FrameDesc frame;
};

// An open popup of the strip lies over the frame through the presents that
// change other rows, and the frame comes back whole where it lay when it
// closes.
TEST_F(PresentWindow, TheFrameComesBackWhereAPopupOfTheStripLay)
{
    ASSERT_TRUE(presentFrame(window, frame));
    EXPECT_EQ(shown(20, 10), 0x00FF00u);
    MenuStrip& strip = asWindow(window)->strip;
    std::deque<WinMsg> out;
    ASSERT_TRUE(strip.mouseDown(10, 10, out));
    refreshWindow(window);
    EXPECT_NE(shown(20, 10), 0x00FF00u);
    std::fill_n(pixels.begin() + 200 * 320, 320, 2);
    ASSERT_TRUE(presentFrame(window, frame));
    EXPECT_NE(shown(20, 10), 0x00FF00u);
    EXPECT_EQ(shown(20, 200), 0xFF0000u);
    strip.close(out);
    refreshWindow(window);
    for (int y : {0, 10, 30, 60})
        EXPECT_EQ(shown(20, y), 0x00FF00u) << "row " << y;
    EXPECT_EQ(shown(20, 200), 0xFF0000u);
    EXPECT_EQ(shown(319, 239), 0x00FF00u);
}

// A window sized away and back to the size it had gets a new surface all the
// same, which holds nothing of the frame: the next present shows the whole
// frame again, although no row of it changed.
TEST_F(PresentWindow, AfterTheWindowIsSizedTheWholeFrameIsShownAgain)
{
    ASSERT_TRUE(presentFrame(window, frame));
    SDL_Window* sdl = asWindow(window)->sdl;
    SDL_SetWindowSize(sdl, 400, 300);
    SDL_SetWindowSize(sdl, 320, 240 + kMenuStripHeight);
    ASSERT_TRUE(presentFrame(window, frame));
    // What the display is handed: the surface SDL holds for the window now.
    SDL_Surface* surface = SDL_GetWindowSurface(sdl);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->format, SDL_PIXELFORMAT_RGB888) << "the frame goes through a texture here";
    for (int y : {0, 120, 239}) {
        const auto* row = static_cast<const std::uint8_t*>(surface->pixels) +
                          static_cast<size_t>(y + kMenuStripHeight) * surface->pitch;
        EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(row)[20] & 0xFFFFFF, 0x00FF00u) << "row " << y;
    }
    SDL_FlushEvent(SDL_WINDOWEVENT);
}

// What the game tells of a frame changes how much of it is converted, never
// what is shown: a moved frame is kept for the popup's return as any other,
// and a held one still follows a new palette and a window sized anew.
TEST_F(PresentWindow, AHeldOrMovedFrameShowsItsOwnPixels)
{
    ASSERT_TRUE(presentFrame(window, frame));
    frame.change = FrameChange::Held;
    ASSERT_TRUE(presentFrame(window, frame));
    EXPECT_EQ(shown(20, 10), 0x00FF00u);
    EXPECT_EQ(capturedFrame().pixels[20], 0x00FF00u) << "the capture of a held frame";

    std::fill_n(pixels.begin() + 200 * 320, 320, 2);
    frame.change = FrameChange::Moved;
    ASSERT_TRUE(presentFrame(window, frame));
    EXPECT_EQ(shown(20, 200), 0xFF0000u);
    EXPECT_EQ(shown(20, 10), 0x00FF00u);
    MenuStrip& strip = asWindow(window)->strip;
    std::deque<WinMsg> out;
    ASSERT_TRUE(strip.mouseDown(10, 10, out));
    refreshWindow(window);
    strip.close(out);
    refreshWindow(window);
    EXPECT_EQ(shown(20, 10), 0x00FF00u) << "under the popup, after a moved frame";
    EXPECT_EQ(shown(20, 200), 0xFF0000u) << "the moved frame's own row";

    palette[1] = 0x0000FF;
    frame.change = FrameChange::Held;
    ASSERT_TRUE(presentFrame(window, frame));
    EXPECT_EQ(shown(20, 10), 0x0000FFu) << "a held frame under a new palette";

    SDL_Window* sdl = asWindow(window)->sdl;
    SDL_SetWindowSize(sdl, 400, 300);
    SDL_SetWindowSize(sdl, 320, 240 + kMenuStripHeight);
    ASSERT_TRUE(presentFrame(window, frame));
    SDL_Surface* surface = SDL_GetWindowSurface(sdl);
    ASSERT_NE(surface, nullptr);
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + static_cast<size_t>(120 + kMenuStripHeight) * surface->pitch;
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(row)[20] & 0xFFFFFF, 0x0000FFu) << "a held frame in a window sized anew";
    SDL_FlushEvent(SDL_WINDOWEVENT);
}

// Where a source gives back the frame presented last, a moved frame's rows
// are not kept: the next frame is converted whole, not compared with rows
// kept before it, and a popup's return is repainted from the source through
// the palette the frame was shown in.
const FrameDesc* sourceFrame = nullptr;

TEST_F(PresentWindow, AMovedFrameIsRepaintedFromItsSource)
{
    sourceFrame = &frame;
    setFrameSource([](FrameDesc& out) {
        out = *sourceFrame;
        return true;
    });
    ASSERT_TRUE(presentFrame(window, frame));
    std::fill_n(pixels.begin() + 200 * 320, 320, 2);
    frame.change = FrameChange::Moved;
    ASSERT_TRUE(presentFrame(window, frame));
    EXPECT_EQ(shown(20, 200), 0xFF0000u);
    std::fill_n(pixels.begin() + 200 * 320, 320, 1);
    frame.change = FrameChange::Unknown;
    ASSERT_TRUE(presentFrame(window, frame));
    EXPECT_EQ(shown(20, 200), 0x00FF00u) << "a row the moved frame changed, back as it was before it";

    std::fill_n(pixels.begin() + 200 * 320, 320, 2);
    frame.change = FrameChange::Moved;
    ASSERT_TRUE(presentFrame(window, frame));
    palette[1] = 0x0000FF;
    MenuStrip& strip = asWindow(window)->strip;
    std::deque<WinMsg> out;
    ASSERT_TRUE(strip.mouseDown(10, 10, out));
    refreshWindow(window);
    EXPECT_NE(shown(20, 10), 0x00FF00u);
    EXPECT_EQ(shown(200, 100), 0x00FF00u) << "beside the popup, in the palette the frame was shown in";
    strip.close(out);
    refreshWindow(window);
    for (int y : {0, 10, 30, 60})
        EXPECT_EQ(shown(20, y), 0x00FF00u) << "row " << y << " under the popup";
    EXPECT_EQ(shown(20, 200), 0xFF0000u) << "the moved frame's own row";
}

// A moving view whose rows a source gives back, under a band that stands
// still but for a row now and then (a heads-up display): each frame shows
// every pixel of its own, whichever rows changed, the band's first and last
// among them, back as they were a frame later, and the view's rows back as
// they were two frames before (a player walking to and fro).
TEST_F(PresentWindow, AMovedViewUnderABandThatStandsStillShowsEachOfItsRows)
{
    sourceFrame = &frame;
    setFrameSource([](FrameDesc& out) {
        out = *sourceFrame;
        return true;
    });
    for (std::uint32_t i = 0; i < 256; ++i)
        palette[i] = (i * 0x3B1D07u + 0x102030u) & 0xFFFFFF;
    constexpr int kBand = 70;
    const auto draw = [&](int step, int changedRow) {
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                pixels[static_cast<size_t>(y) * 320 + x] =
                    static_cast<std::uint8_t>(y < kBand ? 1 + x % 3 : 4 + (x + y + step % 2) % 9);
        if (changedRow >= 0)
            std::fill_n(pixels.begin() + changedRow * 320 + step, 7, static_cast<std::uint8_t>(20 + step));
    };
    draw(0, -1);
    ASSERT_TRUE(presentFrame(window, frame));
    // The row of the band changed in each frame (-1: none; 100 lies below it).
    const int bandRows[] = {-1, -1, 0, -1, 5, 69, -1, -1, 69, 0, 100, -1, 35, 36, -1, 68, 69, -1};
    int step = 0;
    for (int changedRow : bandRows) {
        draw(++step, changedRow);
        frame.change = FrameChange::Moved;
        ASSERT_TRUE(presentFrame(window, frame)) << "frame " << step;
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                ASSERT_EQ(shown(x, y), palette[pixels[static_cast<size_t>(y) * 320 + x]])
                    << "frame " << step << " pixel " << x << "," << y;
    }
}

TEST(Bmp, TwentyFourBitsBottomUpWithPaddedRows)
{
    testing_support::TempDir dir;
    const std::uint32_t pixels[2 * 2] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    ASSERT_TRUE(writeBmp24((dir / "a.bmp").string(), pixels, 2, 2));
    std::string bytes = testing_support::readFile(dir / "a.bmp");
    ASSERT_EQ(bytes.size(), 54u + 2 * 8);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 24);
    // The last row comes first, blue green red.
    EXPECT_EQ(static_cast<unsigned char>(bytes[54]), 0x99);
    EXPECT_EQ(static_cast<unsigned char>(bytes[56]), 0x77);
    EXPECT_EQ(static_cast<unsigned char>(bytes[62]), 0x33);
    EXPECT_FALSE(writeBmp24((dir / "no/such/folder.bmp").string(), pixels, 2, 2));
}

}  // namespace
}  // namespace host
