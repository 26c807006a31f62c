/*
 * Checks how the list of display modes is built, ordered, filtered and searched, and how mode
 * names and error codes turn into text. The Modes fixture puts injectedModes in place of the
 * system query, so a test decides which full-screen modes exist. The list is cached, so a changed
 * injection takes effect only after vidForgetDisplayModes. Most checks go through vidFindMode,
 * where a null request matches the whole list. The name tests at the end need no fixture.
 */
#include "platform_fixture.h"

#include "tests/support/scoped_override.h"

#include <string>

namespace {

std::vector<VidMode> injected;
// Follows the query's contract: write at most max modes and return how many were written.
int injectedModes(VidMode* out, int max)
{
    int n = 0;
    for (const VidMode& m : injected)
        if (n < max)
            out[n++] = m;
    return n;
}

VidMode raw(u32 w, u32 h, u8 bpp)
{
    VidMode m{};
    m.width = w;
    m.height = h;
    m.bpp = bpp;
    return m;
}

class Modes : public ::testing::Test {
protected:
    void SetUp() override
    {
        vidSettings = VidSettings{};
        vidQueryDisplayModes = injectedModes;
        vidForgetDisplayModes();
    }
    // The injected list and its cached modes must not reach later tests.
    void TearDown() override
    {
        vidForgetDisplayModes();
    }
    // The cache is dropped after the new list is in place, so the next search asks injectedModes
    // again.
    void withFullScreen(std::vector<VidMode> modes)
    {
        injected = std::move(modes);
        vidForgetDisplayModes();
        vidFullScreenAvailable = true;
    }
    std::vector<VidMode> list()
    {
        VidMode out[64];
        // The result is the number of modes written, so it can be used directly as the end of the
        // range.
        int n = vidFindMode(nullptr, out, 64);
        return std::vector<VidMode>(out, out + n);
    }

private:
    // Saves the three globals before SetUp changes them and puts them back when the fixture is
    // destroyed, which is after TearDown has dropped the cached list.
    testing_support::ScopedOverride<VidSettings, int (*)(VidMode*, int), bool> keep_{vidSettings, vidQueryDisplayModes,
                                                                                     vidFullScreenAvailable};
};

std::string name(const VidMode& m)
{
    return std::to_string(m.width) + "x" + std::to_string(m.height) + "x" + std::to_string(m.bpp) + "/" +
           std::to_string(m.kind);
}

TEST_F(Modes, WithoutFullScreenThereAreTwentyOneWindowModesDeepestAndLargestFirst)
{
    vidFullScreenAvailable = false;
    auto modes = list();
    // Seven sizes in three depths. Depth sorts before size, so indices 0 to 6 are 32-bit and index
    // 7 starts again at 800x600 in 16 bits.
    ASSERT_EQ(modes.size(), 21u);
    EXPECT_EQ(name(modes.front()), "800x600x32/4");
    EXPECT_EQ(name(modes[6]), "320x200x32/4");
    EXPECT_EQ(name(modes[7]), "800x600x16/4");
    EXPECT_EQ(name(modes.back()), "320x200x8/4");
}

TEST_F(Modes, FullScreenModesComeFirstWithoutDuplicatesOrOtherDepths)
{
    withFullScreen({raw(640, 480, 16), raw(640, 480, 8), raw(1920, 1080, 32), raw(640, 480, 16), raw(800, 600, 24),
                    raw(320, 240, 8)});
    auto modes = list();
    // Of the six injected modes the second 640x480x16 and the 24-bit one are dropped; the
    // remaining four and the 21 window modes make 25.
    ASSERT_EQ(modes.size(), 25u);
    EXPECT_EQ(name(modes[0]), "1920x1080x32/5");
    EXPECT_EQ(name(modes[1]), "640x480x16/5");
    EXPECT_EQ(name(modes[2]), "640x480x8/5");
    EXPECT_EQ(name(modes[3]), "320x240x8/5");
    EXPECT_EQ(modes[1].access, 1);
    EXPECT_EQ(modes[1].flipCount, 1);
    EXPECT_EQ(modes[4].kind, VIDMODE_DIB);
    EXPECT_EQ(modes[4].access, 0);
}

TEST_F(Modes, RequestsMatchByKindAccessSizeDepthAndMasks)
{
    withFullScreen({raw(640, 480, 16), raw(640, 480, 8)});
    struct Case {
        VidMode request;
        int count;
        const char* first;
    };
    // Only the red mask is filled in. With matchMasks set, the zero green and blue masks must
    // match too, so no 16-bit mode fits.
    VidMode masked = modeRequest(0, 0, 16, VIDMODE_DIB);
    masked.matchMasks = 1;
    masked.redMask = 0xF800;
    // Zero for width, height or depth matches any value. An open request therefore finds the 2
    // injected and 21 window modes, 23 in all, while direct access rules the window modes out.
    const Case cases[] = {
        {modeRequest(640, 480, 16, VIDMODE_ANY), 2, "640x480x16/5"},
        {modeRequest(640, 480, 16, VIDMODE_ANYWINDOWED), 1, "640x480x16/4"},
        {modeRequest(640, 480, 0, VIDMODE_ANYFULLSCREEN), 2, "640x480x16/5"},
        {modeRequest(0, 0, 8, VIDMODE_DDRAW), 1, "640x480x8/5"},
        {modeRequest(640, 480, 16, VIDMODE_DDRAWWIN), 0, ""},
        {modeRequest(640, 480, 16, VIDMODE_DIRECT3D), 0, ""},
        {modeRequest(640, 480, 16, VIDMODE_ANYWINDOWED, VAM_DIRECT), 0, ""},
        {modeRequest(640, 480, 16, VIDMODE_ANY, VAM_DIRECT), 1, "640x480x16/5"},
        {modeRequest(0, 0, 0, VIDMODE_ANY), 23, "640x480x16/5"},
        {modeRequest(1024, 768, 0, VIDMODE_ANY), 0, ""},
        {masked, 0, ""},
    };
    for (const Case& c : cases) {
        VidMode out[64];
        int n = vidFindMode(&c.request, out, 64);
        EXPECT_EQ(n, c.count) << name(c.request);
        if (n > 0) {
            EXPECT_EQ(name(out[0]), c.first) << name(c.request);
        }
    }
    VidMode one[1];
    // The list holds many more modes, but the count stops at the room given, so the result is not
    // the total number of matches.
    EXPECT_EQ(vidFindMode(nullptr, one, 1), 1);
}

int smallOnly(VidMode* m)
{
    // Nonzero keeps a mode in the list.
    return m->width <= 400;
}

TEST_F(Modes, TheFilterAndNoWindowModesShapeTheList)
{
    withFullScreen({raw(640, 480, 16), raw(320, 240, 16)});
    vidSettings.modeFilter = smallOnly;
    auto modes = list();
    // The filter applies to both sorts of mode: one full-screen mode passes, and three window
    // sizes in three depths make nine.
    ASSERT_EQ(modes.size(), 1u + 9u);
    EXPECT_EQ(name(modes[0]), "320x240x16/5");
    vidSettings.noWindowModes = 1;
    // The filter is still set, so only 320x240x16 is left. The new setting must count without
    // dropping the cache by hand.
    EXPECT_EQ(list().size(), 1u);
}

TEST(ModeNames, KindsAndErrors)
{
    EXPECT_STREQ(vidGetModeName(VIDMODE_ANY), "Any compatible mode");
    EXPECT_STREQ(vidGetModeName(VIDMODE_DIB), "Window (DIB)");
    EXPECT_STREQ(vidGetModeName(VIDMODE_DDRAW), "DirectDraw");
    EXPECT_EQ(vidGetModeName(3), nullptr);
    EXPECT_EQ(vidGetModeName(7), nullptr);
    EXPECT_EQ(vidGetModeName(-1), nullptr);
    EXPECT_FALSE(vidCheckDdResult(0x887601C2));
    EXPECT_STREQ(vidGetErrorText(), "Surface lost");
    EXPECT_FALSE(vidCheckDdResult(0x8876ABCD));
    EXPECT_STREQ(vidGetErrorText(), "Unknown DirectDraw error code 8876ABCD");
    vidErrorQuiet = 1;
    // This code has a text of its own in the table, but in quiet mode the failure is only returned
    // and the earlier text stays.
    EXPECT_FALSE(vidCheckDdResult(0x8007000E));
    EXPECT_STREQ(vidGetErrorText(), "Unknown DirectDraw error code 8876ABCD");
    vidErrorQuiet = 0;
    EXPECT_TRUE(vidCheckDdResult(0));
    VidMemInfo memory{};
    EXPECT_FALSE(vidGetVideoMemory(&memory));
    EXPECT_EQ(vidGetCaps(VIDMODE_DDRAW), 0u);
}

}  // namespace
