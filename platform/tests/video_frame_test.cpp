// Headless displays: set modes, lock, draw, present and read the frame back.
#include "platform/audio_kit.h"
#include "platform/sound.h"
#include "platform_fixture.h"
#include "tests/support/scoped_override.h"

#include <cstring>

namespace {

// Fixture for tests that need a display. A test sets a mode, draws between vidLock and vidUnlock,
// presents, and then reads the result from the captured frame or window.
class Display : public HeadlessWindow {
protected:
    void setMode(u32 w, u32 h, u8 bpp, u8 kind, u8 access = VAM_SIMPLE)
    {
        VidMode mode = modeRequest(w, h, bpp, kind, access);
        // A failed ASSERT leaves only this helper, so the calling test runs on with whatever
        // display it had; the streamed error text is there to explain the failures that follow.
        ASSERT_TRUE(vidSetMode(&mode)) << vidGetErrorText();
    }
    u32 framePixel(int x, int y)
    {
        // Pixels lie row by row without padding, so (3, 5) in a 320 wide frame is element 5 * 320
        // + 3 = 1603. Values read as 0xRRGGBB.
        const host::CapturedImage& frame = host::capturedFrame();
        return frame.pixels[static_cast<size_t>(y) * frame.width + x];
    }
};

TEST_F(Display, EightBitFrameGoesThroughThePalette)
{
    setMode(320, 240, 8, VIDMODE_DIB);
    EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DIB);
    EXPECT_EQ(vidGameWidth, 320u);
    EXPECT_EQ(vidPixelShift, 0u);
    // Each entry takes four bytes: red, green, blue and one unused. Entry i becomes (i, 255 - i,
    // 0x40), so each index has its own colour and a wrong index shows up.
    u8 palette[256 * 4] = {};
    for (int i = 0; i < 256; ++i) {
        palette[4 * i] = static_cast<u8>(i);
        palette[4 * i + 1] = static_cast<u8>(255 - i);
        palette[4 * i + 2] = 0x40;
    }
    vidSetPalette(palette, 0);
    ASSERT_TRUE(vidLock(nullptr));
    // A lock is exclusive: a second one must fail until the first is given back, and the same goes
    // for the second unlock below.
    EXPECT_FALSE(vidLock(nullptr));
    ASSERT_NE(vidPixels, nullptr);
    EXPECT_EQ(vidPitch, 320);
    // Row y holds index y * 7 modulo 256: row 0 holds 0, row 1 holds 7 and row 20 holds 140. The
    // later checks rely on these three.
    for (int y = 0; y < 240; ++y)
        std::memset(vidPixels + y * vidPitch, (y * 7) % 256, 320);
    vidPixels[5 * vidPitch + 3] = 100;
    vidSetPalette(palette, 0);   // ignored while the buffer is out
    ASSERT_TRUE(vidUnlock(nullptr));
    EXPECT_FALSE(vidUnlock(nullptr));
    ASSERT_TRUE(vidPresent(nullptr));
    const host::CapturedImage& frame = host::capturedFrame();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 240);
    // Pixel (3, 5) was set to index 100, which gives red 100 = 0x64, green 155 = 0x9B and blue
    // 0x40.
    EXPECT_EQ(framePixel(3, 5), 0x649B40u);
    EXPECT_EQ(framePixel(0, 20), (140u << 16) | (115u << 8) | 0x40u);
    // The window mode keeps the desktop's twenty colours.
    EXPECT_EQ(framePixel(0, 0), 0x000000u);
    // Row 1 holds index 7, which the palette above sets to (7, 248, 64). Light grey shows that the
    // low entries come from the desktop and not from the caller.
    EXPECT_EQ(framePixel(0, 1), 0xC0C0C0u);
    // The window shows it below the strip at zoom 1.
    const host::CapturedImage& window = host::capturedWindow();
    ASSERT_EQ(window.width, 320);
    ASSERT_EQ(window.height, 240 + winFrameHeight);
    EXPECT_EQ(window.pixels[static_cast<size_t>(winFrameHeight + 5) * 320 + 3], 0x649B40u);
}

// The present uploads only what changed since the last frame: a row changed
// in the middle, a new palette over the same pixels, and a frame that did
// not change at all must all show as a full upload would.
TEST_F(Display, EveryPresentShowsTheWholeCurrentFrame)
{
    setMode(320, 240, 8, VIDMODE_DIB);
    u8 palette[256 * 4] = {};
    for (int i = 0; i < 256; ++i)
        palette[4 * i] = static_cast<u8>(i);
    vidSetPalette(palette, 0);
    // Changes a single row and then presents, so each call gives the upload just one row of
    // difference. A failed ASSERT leaves only the lambda.
    auto draw = [](int row, u8 index) {
        ASSERT_TRUE(vidLock(nullptr));
        std::memset(vidPixels + row * vidPitch, index, 320);
        ASSERT_TRUE(vidUnlock(nullptr));
        ASSERT_TRUE(vidPresent(nullptr));
    };
    // Reads the window and not the frame, because a partial upload can go wrong only there. Row 0
    // of the frame lies winFrameHeight rows down.
    auto shown = [](int x, int y) {
        const host::CapturedImage& window = host::capturedWindow();
        return window.pixels[static_cast<size_t>(winFrameHeight + y) * window.width + x];
    };
    for (int y = 0; y < 240; ++y)
        draw(y, 100);
    EXPECT_EQ(shown(5, 0), 100u << 16);
    // Changes one row in the middle. The row above it and the last row must keep the old colour,
    // which catches an upload that starts or ends at the wrong row.
    draw(120, 101);
    EXPECT_EQ(shown(5, 119), 100u << 16);
    EXPECT_EQ(shown(5, 120), 101u << 16);
    EXPECT_EQ(shown(5, 239), 100u << 16);
    // Only the green byte of entry 100 changes, and no pixel does. Comparing pixels alone would
    // miss this, yet 239 rows must turn to 0x640700 while row 120, with index 101, keeps its
    // colour.
    palette[4 * 100 + 1] = 7;
    vidSetPalette(palette, 0);
    ASSERT_TRUE(vidPresent(nullptr));
    EXPECT_EQ(shown(5, 0), 100u << 16 | 7u << 8);
    EXPECT_EQ(shown(319, 239), 100u << 16 | 7u << 8);
    EXPECT_EQ(shown(5, 120), 101u << 16);
    // Neither pixels nor palette changed since the last present, so nothing needs uploading and
    // the picture must stay as it was.
    ASSERT_TRUE(vidPresent(nullptr));
    EXPECT_EQ(shown(5, 0), 100u << 16 | 7u << 8);
    EXPECT_EQ(shown(5, 120), 101u << 16);
}

TEST_F(Display, SixteenBitFrameIsShownAsFiveSixFive)
{
    setMode(320, 200, 16, VIDMODE_ANYWINDOWED);
    // The shift turns a pixel count into bytes: 320 << 1 is the pitch of 640 checked below. In
    // 8-bit modes it is 0.
    EXPECT_EQ(vidPixelShift, 1u);
    EXPECT_EQ(vidPixelFormat.code, 0x565u);
    EXPECT_EQ(vidCurrentMode.redMask, 0xF800u);
    ASSERT_TRUE(vidLock(nullptr));
    EXPECT_EQ(vidPitch, 640);
    // vidPitch counts bytes, so the row offset is added to the byte pointer before the cast to
    // 16-bit pixels.
    auto* row = reinterpret_cast<u16*>(vidPixels + 10 * vidPitch);
    row[0] = 0xF800;
    row[1] = 0x07E0;
    row[2] = 0x001F;
    row[3] = 0xFFFF;
    ASSERT_TRUE(vidUnlock(nullptr));
    ASSERT_TRUE(vidPresent(nullptr));
    // Full five-bit and six-bit channels must widen to 255. A plain shift would give 0xF80000 here
    // instead of 0xFF0000.
    EXPECT_EQ(framePixel(0, 10), 0xFF0000u);
    EXPECT_EQ(framePixel(1, 10), 0x00FF00u);
    EXPECT_EQ(framePixel(2, 10), 0x0000FFu);
    EXPECT_EQ(framePixel(3, 10), 0xFFFFFFu);
    // Pixel 4 was not written, so black here also shows that the new mode began with a zero pixel
    // there.
    EXPECT_EQ(framePixel(4, 10), 0x000000u);
}

TEST_F(Display, FullScreenFlipsItsChainAndShowsTheBackBuffer)
{
    setMode(320, 240, 16, VIDMODE_ANYFULLSCREEN);
    // The request names a group of kinds; the current mode must name the concrete kind that was
    // picked.
    EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DDRAW);
    EXPECT_EQ(vidCurrentMode.flipCount, 2);
    EXPECT_EQ(vidCurrentMode.backCount, 1);
    EXPECT_EQ(winStyleState, 2);
    EXPECT_FALSE(winMenu->attached);
    ASSERT_NE(vidGetSurface(VID_FLIP_CHAIN, 1), nullptr);
    // The chain has two surfaces, 0 and 1, so an index past its end must give null.
    EXPECT_EQ(vidGetSurface(VID_FLIP_CHAIN, 2), nullptr);
    ASSERT_TRUE(vidLock(nullptr));
    reinterpret_cast<u16*>(vidPixels)[7] = 0xF800;
    ASSERT_TRUE(vidUnlock(nullptr));
    ASSERT_TRUE(vidPresent(nullptr));
    EXPECT_EQ(framePixel(7, 0), 0xFF0000u);
    // The frame is shown at three times its size, the largest whole
    // multiple that fits the desktop, centred with black around it: frame
    // pixel (7, 0) covers window columns 53 to 55 of rows 24 to 26.
    const host::CapturedImage& window = host::capturedWindow();
    ASSERT_EQ(window.width, 1024);
    ASSERT_EQ(window.height, 768);
    // The lambda holds a reference that is read again after the second present below, so the test
    // counts on capturedWindow refreshing the same image.
    auto at = [&window](int x, int y) { return window.pixels[static_cast<size_t>(y) * 1024 + x]; };
    EXPECT_EQ(at(53, 24), 0xFF0000u);
    EXPECT_EQ(at(55, 26), 0xFF0000u);
    EXPECT_EQ(at(56, 25), 0x000000u);
    EXPECT_EQ(at(54, 23), 0x000000u);
    // Fills one row, storePitch bytes, straight through the back buffer's storage without a lock.
    // The next present must still pick it up.
    std::memset(vidGetSurface(VID_BACK_BUFFERS, 0)->store, 0xFF, vidGetSurface(VID_BACK_BUFFERS, 0)->storePitch);
    ASSERT_TRUE(vidPresent(nullptr));
    // Frame row 0 is now white and covers window columns 32 to 32 + 320 * 3 - 1 = 991 and rows 24
    // to 26. The checks take both ends, the first column outside each, and row 27, which belongs
    // to frame row 1.
    EXPECT_EQ(at(32, 24), 0xFFFFFFu);
    EXPECT_EQ(at(991, 24), 0xFFFFFFu);
    EXPECT_EQ(at(31, 24), 0x000000u);
    EXPECT_EQ(at(992, 24), 0x000000u);
    EXPECT_EQ(at(32, 27), 0x000000u);
}

TEST_F(Display, DirectAccessTakesTheRequestedCounts)
{
    VidMode mode = modeRequest(320, 240, 8, VIDMODE_DDRAW, VAM_DIRECT);
    // With direct access the caller chooses the counts. Three chain surfaces and two back buffers
    // make 2 and 1 the highest valid indices, which are the ones asked for below.
    mode.flipCount = 3;
    mode.backCount = 2;
    ASSERT_TRUE(vidSetMode(&mode));
    EXPECT_NE(vidGetSurface(VID_FLIP_CHAIN, 2), nullptr);
    EXPECT_NE(vidGetSurface(VID_BACK_BUFFERS, 1), nullptr);
    VidSurface* back = vidGetSurface(VID_FLIP_CHAIN, 1);
    ASSERT_TRUE(vidLock(back));
    back->pixels[0] = 9;
    ASSERT_TRUE(vidUnlock(back));
    // The 9 was drawn into chain surface 1, and after the flip it must be found in surface 0. Both
    // accesses go through pixels while the surface is locked.
    ASSERT_TRUE(vidFlip());
    ASSERT_TRUE(vidLock(vidGetSurface(VID_FLIP_CHAIN, 0)));
    EXPECT_EQ(vidGetSurface(VID_FLIP_CHAIN, 0)->pixels[0], 9);
    vidUnlock(vidGetSurface(VID_FLIP_CHAIN, 0));
}

TEST_F(Display, AOneSurfaceChainHasNoBlitTargetButStillFlips)
{
    VidMode mode = modeRequest(320, 240, 8, VIDMODE_DDRAW, VAM_DIRECT);
    mode.flipCount = 1;
    mode.backCount = 1;
    ASSERT_TRUE(vidSetMode(&mode));
    // A chain of one has no surface behind the visible one, so the default present has nowhere to
    // copy the back buffer and must report failure.
    EXPECT_FALSE(vidPresent(nullptr));
}

TEST_F(Display, ToggleSwitchesBetweenWindowAndFullScreen)
{
    setMode(320, 240, 8, VIDMODE_DIB);
    // The flag only asks for the switch; the switch itself happens while pump() handles messages,
    // so the mode must not be checked before that.
    winTogglePending = 1;
    pump();
    EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DDRAW);
    EXPECT_EQ(vidGameWidth, 320u);
    winTogglePending = 1;
    pump();
    EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DIB);
    // Style state 1 with the menu attached goes with a window; full screen has state 2 and a
    // detached menu.
    EXPECT_EQ(winStyleState, 1);
    EXPECT_TRUE(winMenu->attached);
}

int switched = 0;
int countSwitch(int)
{
    return ++switched;
}

TEST_F(Display, AToggleCallbackTakesOverTheSwitch)
{
    setMode(320, 240, 8, VIDMODE_DIB);
    VidSettings settings{};
    // With a callback installed, a pending toggle calls it once and leaves the display to it. This
    // callback only counts, so the mode stays VIDMODE_DIB.
    settings.displaySwitch = countSwitch;
    vidSetup(&settings);
    winTogglePending = 1;
    pump();
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DIB);
}

TEST_F(Display, AFailedSwitchChangesNothingOrLeavesNoDisplay)
{
    setMode(320, 240, 8, VIDMODE_DIB);
    // No listed mode has this size, so the request must fail without touching the running display:
    // its width and back buffer are checked afterwards.
    VidMode bad = modeRequest(1000, 1000, 8, VIDMODE_ANY);
    EXPECT_FALSE(vidSetMode(&bad));
    EXPECT_EQ(vidGameWidth, 320u);
    EXPECT_NE(vidGetSurface(VID_BACK_BUFFERS, 0), nullptr);
    // A switch the list accepts whose surfaces cannot be made closes what
    // it built, so a retry starts from no display.
    vidQueryDisplayModes = [](VidMode* out, int) {
        out[0] = VidMode{};
        out[0].width = 60000;
        out[0].height = 60000;
        out[0].bpp = 32;
        return 1;
    };
    // The mode list is cached. Without this call the search would go on using the old list and
    // refuse the giant mode before any surface is tried.
    vidForgetDisplayModes();
    // One surface would need 60000 * 60000 * 4 = 14,400,000,000 bytes, more than a 32-bit size can
    // hold, so the failure comes after the mode was accepted.
    VidMode giant = modeRequest(60000, 60000, 32, VIDMODE_DDRAW);
    EXPECT_FALSE(vidSetMode(&giant));
    // Kind 255 means that no display is open.
    EXPECT_EQ(vidCurrentMode.kind, 255);
    EXPECT_EQ(vidGetSurface(VID_FLIP_CHAIN, 0), nullptr);
    EXPECT_EQ(vidGetSurface(VID_BACK_BUFFERS, 0), nullptr);
    VidMode any = modeRequest(320, 240, 8, VIDMODE_ANYWINDOWED);
    EXPECT_TRUE(vidSetMode(&any));
}

TEST_F(Display, SurfacesLockOnceAndTheWindowHasNoPixels)
{
    setMode(320, 240, 8, VIDMODE_DIB);
    VidMode shape{};
    shape.width = 64;
    shape.height = 32;
    shape.placement = 1;
    // Placement 1 asks for video memory, which a window mode does not have. Placement 3, system
    // memory, works below once the size is valid.
    EXPECT_EQ(vidCreateSurface(&shape), nullptr);
    shape.placement = 3;
    shape.width = 0;
    EXPECT_EQ(vidCreateSurface(&shape), nullptr);
    shape.width = 64;
    VidSurface* surface = vidCreateSurface(&shape);
    ASSERT_NE(surface, nullptr);
    // The shape left bpp at 0, so the surface takes the depth of the current mode.
    EXPECT_EQ(surface->bpp, 8);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(surface->store) % 32, 0u);
    // Colour keys are refused in this window mode; the Blits fixture, which runs full screen, can
    // set one.
    EXPECT_FALSE(vidSetColorKey(surface, 0));
    EXPECT_TRUE(vidLock(surface));
    EXPECT_FALSE(vidLock(surface));
    EXPECT_TRUE(vidUnlock(surface));
    EXPECT_FALSE(vidUnlock(surface));
    // Chain surface 0 stands for the window itself in this mode and has no memory to hand out.
    EXPECT_FALSE(vidLock(vidGetSurface(VID_FLIP_CHAIN, 0)));
    EXPECT_TRUE(vidReleaseSurface(surface));
    EXPECT_FALSE(vidReleaseSurface(nullptr));
}

// Adds a small numbered source surface and uses the first back buffer as target, so each copied
// pixel tells where it came from.
class Blits : public Display {
protected:
    void SetUp() override
    {
        Display::SetUp();
        setMode(320, 240, 16, VIDMODE_DDRAW);
        VidMode shape{};
        shape.width = 8;
        shape.height = 4;
        shape.placement = 3;
        source = vidCreateSurface(&shape);
        ASSERT_NE(source, nullptr);
        auto* p = reinterpret_cast<u16*>(source->store);
        // Pixel (x, y) holds y * 8 + x + 1, so (1, 2) holds 18. Counting from 1 keeps 0 free to
        // mean a target pixel that was not written. storePitch is in bytes, hence the division by
        // 2.
        for (u32 i = 0; i < 32; ++i)
            p[(i / 8) * source->storePitch / 2 + i % 8] = static_cast<u16>(i + 1);
        target = vidBackSlots[0];
    }
    void TearDown() override
    {
        // The surface goes before the base class tears the display down. If SetUp stopped early,
        // source is still null, which vidReleaseSurface answers with false.
        vidReleaseSurface(source);
        Display::TearDown();
    }
    u16 at(u32 x, u32 y) { return reinterpret_cast<u16*>(target->store + y * target->storePitch)[x]; }
    VidSurface* source = nullptr;
    VidSurface* target = nullptr;
};

TEST_F(Blits, RectanglesAreClippedToBothSurfaces)
{
    host::WinRect to{316, 238, 330, 250};
    // Cutting the two columns left of the source moves the target's left edge from 316 to 318.
    // Source pixel (0, 1), value 9, therefore lands on (318, 238), and 317 stays untouched.
    host::WinRect from{-2, 1, 8, 4};
    VidBlit blit{target, &to, source, &from, 1};
    ASSERT_TRUE(vidPresent(&blit));
    // Two columns were cut on the left of the source, and all beyond the
    // destination's right and bottom edges.
    EXPECT_EQ(at(318, 238), 9);
    EXPECT_EQ(at(318, 239), 17);
    EXPECT_EQ(at(319, 239), 18);
    EXPECT_EQ(at(317, 238), 0);
    // A rectangle wholly outside the target leaves nothing to copy, which counts as success and
    // not as an error.
    host::WinRect outside{400, 400, 500, 500};
    blit.destinationRect = &outside;
    EXPECT_TRUE(vidPresent(&blit));
    // Null rectangles mean the whole surface. The 8 by 4 source lands in the corner at its own
    // size, so (7, 3) is its last pixel and (8, 3) stays 0.
    VidBlit whole{target, nullptr, source, nullptr, 1};
    ASSERT_TRUE(vidPresent(&whole));
    EXPECT_EQ(at(7, 3), 32);
    EXPECT_EQ(at(8, 3), 0);
    VidBlit none{target, nullptr, nullptr, nullptr, 1};
    EXPECT_FALSE(vidPresent(&none));
    // The last field picks the method: 1 copies, 2 uses the colour key and 3 blends. Values
    // outside the known methods must be refused.
    VidBlit method0{target, nullptr, source, nullptr, 0};
    EXPECT_FALSE(vidPresent(&method0));
    VidBlit method9{target, nullptr, source, nullptr, 9};
    EXPECT_FALSE(vidPresent(&method9));
}

TEST_F(Blits, ColourKeyAndDestinationAlpha)
{
    VidBlit keyed{target, nullptr, source, nullptr, 2};
    EXPECT_FALSE(vidPresent(&keyed));
    // Key 3 is the value of source pixel (2, 0), so that one is skipped and the target's 0x1234
    // shows through, while its neighbours 2 and 4 are copied.
    ASSERT_TRUE(vidSetColorKey(source, 3));
    reinterpret_cast<u16*>(target->store)[2] = 0x1234;
    ASSERT_TRUE(vidPresent(&keyed));
    EXPECT_EQ(at(1, 0), 2);
    EXPECT_EQ(at(2, 0), 0x1234);
    EXPECT_EQ(at(3, 0), 4);
    reinterpret_cast<u16*>(source->store)[0] = 0xFFFF;
    reinterpret_cast<u16*>(target->store)[0] = 0x0000;
    VidBlit alpha{target, nullptr, source, nullptr, 3};
    ASSERT_TRUE(vidPresent(&alpha));
    // The destination keeps 20/255 of its colour.
    EXPECT_EQ(at(0, 0), ((31 * 235 / 255) << 11) | ((63 * 235 / 255) << 5) | (31 * 235 / 255));
}

// Off-screen surfaces of video memory: a creation limit, a display switch
// that loses them, and no blit while a surface is locked.
TEST_F(Blits, VideoMemoryRunsOutIsLostAndIsBusyWhileLocked)
{
    VidMode shape{};
    shape.width = 4;
    shape.height = 2;
    shape.placement = 1;
    // Allows one off-screen video surface. The display's own surfaces do not use it up, since the
    // first creation succeeds.
    vidVideoSurfaceLimit = 1;
    VidSurface* video = vidCreateSurface(&shape);
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(vidCreateSurface(&shape), nullptr);
    EXPECT_STREQ(vidGetErrorText(), "Out of Video Memory");
    // System memory is not under the limit, so this works while video memory is full. Releasing
    // the video surface then makes room for placement 2.
    shape.placement = 3;
    VidSurface* system = vidCreateSurface(&shape);
    ASSERT_NE(system, nullptr);
    ASSERT_TRUE(vidReleaseSurface(video));
    shape.placement = 2;
    video = vidCreateSurface(&shape);
    ASSERT_NE(video, nullptr);
    // Lifts the limit again, since it is a global that would reach later tests.
    vidVideoSurfaceLimit = ~0u;

    reinterpret_cast<u16*>(video->store)[0] = 0x1234;
    // Losing surfaces marks them and spoils their contents, so code that skips the redraw is
    // noticed. System surfaces and the flip chain must stay unmarked.
    vidLoseVideoSurfaces();
    EXPECT_EQ(video->lost, 1);
    EXPECT_NE(reinterpret_cast<u16*>(video->store)[0], 0x1234);
    EXPECT_EQ(system->lost, 0);
    EXPECT_EQ(source->lost, 0);
    EXPECT_EQ(vidGetSurface(VID_FLIP_CHAIN, 0)->lost, 0);

    VidBlit blit{target, nullptr, video, nullptr, 1};
    ASSERT_TRUE(vidLock(video));
    EXPECT_FALSE(vidPresent(&blit));
    EXPECT_STREQ(vidGetErrorText(), "Surface busy");
    ASSERT_TRUE(vidUnlock(video));
    EXPECT_TRUE(vidPresent(&blit));
    vidReleaseSurface(video);
    vidReleaseSurface(system);
}

TEST_F(Display, PixelTablesForFiveSixFiveAndFiveFiveFive)
{
    // Four entries of red, green, blue and an unused byte: white, red, green and 0x123456.
    const u8 entries[] = {255, 255, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0x12, 0x34, 0x56, 0};
    u16 out[4];
    u32 wide[4];
    setMode(320, 240, 8, VIDMODE_DIB);
    EXPECT_FALSE(vidMakePixelTable(0, out, entries, 4));
    EXPECT_FALSE(vidMakePixelTable(1, wide, entries, 4));
    // An empty table succeeds even in the 8-bit mode, where tables with entries are refused.
    EXPECT_TRUE(vidMakePixelTable(0, out, entries, 0));
    setMode(320, 240, 16, VIDMODE_DIB);
    ASSERT_TRUE(vidMakePixelTable(0, out, entries, 4));
    EXPECT_EQ(out[0], 0xFFFF);
    EXPECT_EQ(out[1], 0xF800);
    EXPECT_EQ(out[2], 0x07E0);
    // Each channel keeps its top bits: 0x12 gives 2, 0x34 gives 13 and 0x56 gives 10, packed as
    // 0x11AA.
    EXPECT_EQ(out[3], (0x12 >> 3) << 11 | (0x34 & 0xFC) << 3 | 0x56 >> 3);
    ASSERT_TRUE(vidMakePixelTable(1, wide, entries, 4));
    EXPECT_EQ(wide[3], 0x123456u);
    vidCurrentMode.redMask = 0x7C00;
    vidCurrentMode.greenMask = 0x03E0;
    vidCurrentMode.blueMask = 0x001F;
    // The masks were changed by hand, so the derived format must be computed again before the
    // tables use it.
    vidComputePixelFormat();
    EXPECT_EQ(vidPixelFormat.code, 0x555u);
    ASSERT_TRUE(vidMakePixelTable(0, out, entries, 2));
    EXPECT_EQ(out[0], 0x7FFF);
    EXPECT_EQ(out[1], 0x7C00);
    setMode(320, 240, 32, VIDMODE_DIB);
    EXPECT_FALSE(vidMakePixelTable(0, out, entries, 4));
    ASSERT_TRUE(vidMakePixelTable(1, wide, entries, 4));
    EXPECT_EQ(wide[1], 0xFF0000u);
}

TEST_F(Display, FrameRateCountsPresentsOfTheLastSecond)
{
    static u64 now = 0;
    // The clock is a plain function pointer, so the lambda cannot capture; now is static for that
    // reason. The clock runs at 1000 ticks a second.
    winSetClockSource([] { return now; }, 1000);
    setMode(320, 240, 8, VIDMODE_DIB);
    vidResetPresentTimes();
    now = 5000;
    for (int i = 0; i < 10; ++i) {
        now += 100;
        vidPresent(nullptr);
    }
    EXPECT_EQ(vidGetFrameRate(), 10);
    now += 450;
    // The presents came at 5100, 5200 and so on to 6000. At 6450 the last second starts at 5450,
    // which leaves the six from 5500 to 6000.
    EXPECT_EQ(vidGetFrameRate(), 6);
    winSetClockSource(nullptr, 0);
}

}  // namespace

namespace {

// An output device that counts how often it is opened and closed.
struct CountingDevice {
    static inline int opens = 0, closes = 0;
    static int open(u32, u8, u8, u32) { return ++opens, AUD_OK; }
    static void close() { ++closes; }
};
const AudOutputDevice counting = {CountingDevice::open, CountingDevice::close};

}  // namespace

// The first display opens sound output; a change between window and full
// screen (Alt+Enter) leaves the open output alone, so the music goes on.
TEST_F(Display, SoundOutputOpensWithTheFirstDisplayAndStaysOpenAcrossASwitch)
{
    const testing_support::ScopedOverride keep(sndEnabled);
    // The counters are static and outlive a test, so they start from zero here.
    CountingDevice::opens = CountingDevice::closes = 0;
    sndEnabled = 1;
    audSetOutputDevice(&counting);
    sndInit();
    audSetMemoryFuncs(nullptr, nullptr, nullptr);

    setMode(640, 480, 8, VIDMODE_DIB);
    EXPECT_EQ(CountingDevice::opens, 1);
    setMode(640, 480, 8, VIDMODE_DDRAW);
    setMode(640, 480, 8, VIDMODE_DIB);
    EXPECT_EQ(CountingDevice::opens, 1);
    EXPECT_EQ(CountingDevice::closes, 0);
    EXPECT_TRUE(sndOutputOpen);

    // Output is stopped and audio shut down while the counting device is still installed; only
    // then is the device taken out.
    sndStopOutput();
    audShutdown();
    audSetOutputDevice(nullptr);
}
