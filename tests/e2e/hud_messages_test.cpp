// The heads-up display's centre messages, drawn with the sample world's
// fonts in each view of the screen: one player's whole screen, the lower
// half of two players' and the lower right quarter of four players'. A
// message shows whole in every view: as many of its pixels as on the whole
// screen, none outside the view, and no log line saying that it does not fit.
#include "engine/blitters.h"
#include "engine/display.h"
#include "engine/loader_hooks.h"
#include "gameplay/game_state.h"
#include "gameplay/hud.h"
#include "gameplay/player.h"
#include "platform/tests/platform_testing.h"
#include "platform/video.h"
#include "tests/support/engine_pool.h"
#include "tests/support/scoped_override.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 480;

struct View {
    const char* name;
    int x, y, width, height;
};

// The local player's view in each layout, as the split screen places it.
constexpr View kViews[] = {
    {"one player", 0, 0, 640, 480},
    {"two players", 0, 242, 640, 238},
    {"four players", 322, 242, 318, 238},
};

struct Message {
    const char* name;
    void (*show)();  // sets the state that shows the message
};

void showNothing() {}

// The bonus room's time ran out at this draw: its name and 00:00:00, the
// same on every view.
void showBonusRoom()
{
    LocalPlayer.m_bonusTime = 1;
    LocalPlayer.m_health = 1;
    LevelTimerStart = 1;
    LevelTimerLength = 0;
}

void showInvincible()
{
    HudInvincible = 1;
    LocalPlayer.m_invulnerableTicks = 1000;  // past the blinking
}

void showAtomicBall()
{
    LocalPlayer.m_subState = 1;
}

std::string gameFolder;

i32 findInGameFolder(const char* name, std::string& path)
{
    path = gameFolder + "/" + name;
    return std::filesystem::exists(path) ? 1 : 0;
}

class HudMessages : public ::testing::Test {
protected:
    Tplayer& p = LocalPlayer;
    testing_support::ScopedOverride<LoaderHooks, u8, u32, u32, u32, u8*, i32, u32, u32, i32, i32, i32, u8, u8, i32,
                                    i16>
        keep{loaderHooks,   HudInvincible, LevelTimerStart,  LevelTimerLength, GameTicks,
             vidPixels,     vidPitch,      vidGameWidth,     vidGameHeight,    ViewportWidth,
             ViewportHeight, p.m_bonusTime, p.m_subState,    p.m_hudShown,     p.m_invulnerableTicks,
             p.m_health};

    void SetUp() override
    {
        gameFolder = std::filesystem::absolute("game").string();
        loaderHooks.findDataFile = findInGameFolder;
        startEnginePool();
        vidBitsPerPixel = 8;
        SetBlitters(8);
        InitHud();
    }

    // The screen after one draw of the HUD in the view with the message's
    // state set.
    std::vector<u8> draw(const View& view, const Message& message)
    {
        std::vector<u8> screen(kScreenWidth * kScreenHeight, 0);
        p.m_hudShown = 1;
        p.m_bonusTime = 0;
        p.m_subState = 0;
        p.m_invulnerableTicks = 0;
        HudInvincible = 0;
        LevelTimerStart = 0;
        GameTicks = 0;
        message.show();
        vidPixels = screen.data() + view.y * kScreenWidth + view.x;
        vidPitch = kScreenWidth;
        vidGameWidth = ViewportWidth = view.width;
        vidGameHeight = ViewportHeight = view.height;
        DrawHud(0);
        return screen;
    }

    // Pixels where the message's screen differs from the plain HUD's: those
    // in the lower half of the view, where the centre messages stand (the
    // panel's animated head above them changes from draw to draw), and those
    // outside the view.
    struct Drawn {
        int inside = 0, outside = 0;
    };
    Drawn messagePixels(const View& view, const Message& message)
    {
        const std::vector<u8> plain = draw(view, {"nothing", showNothing});
        const std::vector<u8> shown = draw(view, message);
        Drawn drawn;
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                if (plain[y * kScreenWidth + x] == shown[y * kScreenWidth + x])
                    continue;
                const bool in =
                    x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height;
                if (!in)
                    ++drawn.outside;
                else if (y >= view.y + view.height / 2)
                    ++drawn.inside;
            }
        return drawn;
    }
};

TEST_F(HudMessages, EveryCentreMessageFitsEachViewSize)
{
    LogCapture log;
    for (const Message& message :
         {Message{"BONUS ROOM", showBonusRoom}, Message{"INVINCIBLE!!!", showInvincible},
          Message{"ATOMIC BALL!!!", showAtomicBall}}) {
        SCOPED_TRACE(message.name);
        const Drawn whole = messagePixels(kViews[0], message);
        ASSERT_GT(whole.inside, 100) << "the message is not drawn on the whole screen";
        for (const View& view : kViews) {
            SCOPED_TRACE(view.name);
            const Drawn drawn = messagePixels(view, message);
            EXPECT_EQ(drawn.inside, whole.inside) << "the message is cut by the view's edge";
            EXPECT_EQ(drawn.outside, 0);
        }
    }
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find("does not fit its view"), std::string::npos) << line;
}

}  // namespace
