// Split screen with two and four players: the screen is cut into views, and
// the local player's view (the last of the layout) shows his part of the
// level with its sky, deck and heads-up display, drawn from the view's own
// corner, while the dividing lines stay black.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace {

struct Area {
    int x0, y0, x1, y1;
};

// How many pixels of the area have each colour.
std::map<uint32_t, int> coloursIn(const e2e::Shot& shot, const Area& area)
{
    std::map<uint32_t, int> count;
    for (int y = area.y0; y < area.y1; ++y)
        for (int x = area.x0; x < area.x1; ++x)
            ++count[shot.rgb(x, y)];
    return count;
}

e2e::Shot shotOf(const std::string& players, const std::filesystem::path& file)
{
    const e2e::GameRun run = e2e::playLevel(std::filesystem::absolute("game"), "EBridgeA",
                                            "1500 shot " + file.string() + "\n1600 quit\n",
                                            {.arguments = {"-PLAYER", players}});
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    return e2e::Shot(file);
}

TEST(SplitScreen, TheLocalViewShowsItsPartOfTheLevelInItsCorner)
{
    testing_support::TempDir work;
    const e2e::Shot alone = shotOf("1", work / "one.bmp");
    ASSERT_TRUE(alone.valid());
    // The sky above the start, in the single view.
    const uint32_t sky = alone.rgb(320, 150);

    const struct {
        const char* players;
        Area view;                 // the local player's view
        Area black;                // a view of nobody on this computer, or a divider
        int headX, headY;          // a point of the panel's frame, at the view's corner
    } layouts[] = {
        {"2", {0, 242, 640, 480}, {0, 0, 640, 242}, 1, 243},
        {"4", {322, 242, 640, 480}, {0, 0, 322, 480}, 323, 243},
    };
    const uint32_t panelEdge = alone.rgb(1, 1);
    for (const auto& layout : layouts) {
        SCOPED_TRACE(std::string(layout.players) + " players");
        const e2e::Shot shot = shotOf(layout.players, work / (std::string(layout.players) + ".bmp"));
        ASSERT_TRUE(shot.valid());
        const Area& v = layout.view;
        std::map<uint32_t, int> colours = coloursIn(shot, v);
        const int pixels = (v.x1 - v.x0) * (v.y1 - v.y0);
        EXPECT_GT(colours[sky], pixels / 10) << "the view shows no sky";
        EXPECT_GE(colours.size(), 8u) << "the view shows no level";
        EXPECT_LT(colours[0], pixels / 10) << "the view is left black";
        std::map<uint32_t, int> outside = coloursIn(shot, layout.black);
        EXPECT_EQ(outside.size(), 1u);
        EXPECT_EQ(outside.begin()->first, 0u);
        EXPECT_EQ(shot.rgb(layout.headX, layout.headY), panelEdge) << "the panel is not at the view's corner";
    }
}

}  // namespace
