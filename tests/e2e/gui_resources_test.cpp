// The sample world's GUI packages: images and animations got by resource id
// from the packages the build made in game/ ("donebutton.res", the
// "PACK"-compressed "cursor.res", "donebutton.a") and drawn into the game's
// locked back buffer at 640x480x16, as the front end draws.
#include "engine/display.h"
#include "framework/animation.h"
#include "framework/memory_surface.h"
#include "framework/resource_manager.h"
#include "framework/tests/framework_fixture.h"
#include "platform/tests/platform_testing.h"
#include "tools/forge/writers/kimg_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const std::filesystem::path kGame = std::filesystem::absolute("game");

u32 rgb565(u8 r, u8 g, u8 b) { return forge::kimgPixel(3, r, g, b); }

// Draws every frame of the animation's layer 0 side by side from (x, y).
void drawFrames(KGfxAnimation& animation, KGfxSurface& surface, i32 x, i32 y)
{
    for (int f = 0; f < animation.FrameCount(); ++f) {
        const KGfxAnimCell cell = animation.GetCell(0, f);
        if (KGfxImage* image = animation.GetImage(cell.image))
            image->Draw(surface, x + 40 * f + cell.x, y + cell.y, -1, -1, 0, 0, 0, 0);
    }
}

// Runs in a child: the display and the drive manager are the process's own.
int drawIntoTheBackBuffer()
{
    if (!openHeadlessDisplay())
        return 10;
    SetVideoModeRules(-1);
    VidMode mode = {};
    mode.width = 640;
    mode.height = 480;
    mode.bpp = 16;
    mode.kind = VIDMODE_DIB;
    if (!SetVideoMode(&mode) || !BeginFrame(0) || !vidPixels)
        return 11;
    const u32 format = vidCurrentMode.greenMask == 0x03E0 ? KGFX_FORMAT_1555 : KGFX_FORMAT_565;
    if (format != KGFX_FORMAT_565)
        return 12;

    KGDriveManager::Instance().AddSearchPath(kGame.string().c_str());
    KGDriveManager::Instance().SetFilter(framework_testing::resolveResourceName);
    AppKorvex manager;
    manager.m_displayFormat = format;

    KGfxMemorySurface screen;
    if (!screen.Attach(640, 480, format, static_cast<u32>(vidPitch), vidPixels))
        return 13;
    screen.Lock();
    screen.SetColor(rgb565(0, 0, 80));
    screen.FillRect(0, 0, 640, 480);

    KGfxAnimation* done = manager.GetAnimation("DoneButton:ADone");
    KGfxAnimation* wait = manager.GetAnimation("donebutton:Await");
    KGfxImage* cursor = manager.GetImage("cursor:ICursor");
    if (!done || !wait || !cursor || done->FrameCount() != 3 || !done->GetImage(2))
        return 14;
    drawFrames(*done, screen, 100, 50);
    cursor->Draw(screen, 300, 200, -1, -1, 0, 0, 0, 0);

    const u32 background = rgb565(0, 0, 80);
    struct Expect {
        i32 x, y;
        u32 value;
    } expected[] = {
        {102, 51, background},                  // "Idoneup" is offset (2, 1) and its corner is transparent
        {155, 56, rgb565(210, 60, 40)},         // "Idonedown", a drawn face
        {190, 51, rgb565(240, 216, 120)},       // "Idonefocus", 5-5-5 stripes made 5-6-5
        {190, 55, rgb565(224, 176, 40)},
        {301, 202, rgb565(255, 255, 255)},      // the arrow's white
        {309, 200, background},                 // beside the arrow: transparent
    };
    for (const Expect& e : expected)
        if (screen.GetPixel(e.x, e.y) != e.value) {
            std::fprintf(stderr, "pixel (%d, %d) is %04x, not %04x\n", e.x, e.y, screen.GetPixel(e.x, e.y), e.value);
            return 15;
        }
    // The Idoneup face differs from the background inside its border.
    if (screen.GetPixel(103, 51) == background)
        return 16;

    // Both image packages unloaded: the animations still hold their images
    // and draw them the same.
    std::vector<u8> before(screen.m_buffer, screen.m_buffer + screen.m_pitch * 480);
    if (!manager.UnloadFile("donebutton.res") || !manager.UnloadFile("cursor.res"))
        return 17;
    screen.FillRect(0, 0, 640, 480);
    drawFrames(*done, screen, 100, 50);
    if (KGfxImage* disc = wait->GetImage(0))
        disc->Draw(screen, 400, 300, -1, -1, 0, 0, 0, 0);
    else
        return 18;
    if (screen.GetPixel(407, 307) == background)
        return 19;
    for (i32 y = 0; y < 200; ++y)
        if (std::memcmp(before.data() + y * screen.m_pitch, screen.m_buffer + y * screen.m_pitch, 640 * 2) != 0)
            return 20;
    screen.Unlock();
    if (!EndFrame())
        return 21;
    PresentFrame(0);
    return 0;
}

}  // namespace

TEST(GuiResources, PackagesOfTheSampleWorldDrawIntoTheBackBuffer)
{
    ASSERT_TRUE(std::filesystem::exists(kGame / "donebutton.a"));
    testing_support::ChildResult result = testing_support::runInChild(drawIntoTheBackBuffer);
    EXPECT_EQ(result.exitCode, 0) << result.output;
}
