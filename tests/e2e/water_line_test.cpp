// The sea of the first bridge level stays at its water line, right under the
// deck, while a jump scrolls the view up: no band of water shows above the
// deck, and under it the water begins at once.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace {

constexpr int kColumns = 480;   // left of the tower at the right of the start
constexpr int kDeckRows = 64;   // the deck's two rows of tiles

// Columns above the deck that only the sky and the sea may fill: not those of
// the player at his start nor of the sign beside him.
bool open(int x) { return (x < 70 || x >= 120) && (x < 250 || x >= 300); }

// The first row at or below `from` whose pixel in column x is `colour`.
int firstRowOf(const e2e::Shot& shot, int x, int from, uint32_t colour)
{
    for (int y = from; y < e2e::Shot::kHeight; ++y)
        if (shot.rgb(x, y) == colour)
            return y;
    return e2e::Shot::kHeight;
}

TEST(WaterLine, TheSeaStaysUnderTheDeckWhileTheViewMoves)
{
    testing_support::TempDir work;
    const std::string rest = (work / "rest.bmp").string(), up = (work / "up.bmp").string(),
                      high = (work / "high.bmp").string();
    const e2e::GameRun run = e2e::playLevel(std::filesystem::absolute("game"), "EBridgeA",
                                            "800 shot " + rest + "\n1000 keydown Left Ctrl\n1250 shot " + up +
                                                "\n1400 shot " + high + "\n1600 keyup Left Ctrl\n1800 quit\n");
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;

    const e2e::Shot atRest(rest);
    ASSERT_TRUE(atRest.valid());
    // The sky's colours (with its clouds) between the panel and the deck.
    std::set<uint32_t> sky;
    for (int y = 100; y < 280; ++y)
        for (int x = 0; x < kColumns; ++x)
            sky.insert(atRest.rgb(x, y));
    // The deck: the first row under the sky, at rest.
    int deckAtRest = 100;
    while (deckAtRest < e2e::Shot::kHeight && sky.count(atRest.rgb(30, deckAtRest)))
        ++deckAtRest;
    ASSERT_LT(deckAtRest, e2e::Shot::kHeight);
    const uint32_t deckTop = atRest.rgb(30, deckAtRest);

    for (const std::string& file : {rest, up, high}) {
        SCOPED_TRACE(file);
        const e2e::Shot shot(file);
        ASSERT_TRUE(shot.valid());
        const int deck = firstRowOf(shot, 30, 100, deckTop);
        ASSERT_LE(deck, e2e::Shot::kHeight - kDeckRows);
        if (file != rest) {
            EXPECT_GT(deck, deckAtRest + 16) << "the view did not move up";
        }
        for (int y = deck - 24; y < deck; ++y)
            for (int x = 0; x < kColumns; ++x)
                if (open(x)) {
                    ASSERT_TRUE(sky.count(shot.rgb(x, y))) << "above the deck at " << x << ", " << y;
                }
        // Under the deck the sea (past its bright surface rows, which may take
        // the sky's light blue).
        int skyLike = 0, seen = 0;
        for (int y = deck + kDeckRows + 4; y < std::min(deck + kDeckRows + 12, e2e::Shot::kHeight); ++y)
            for (int x = 0; x < kColumns; x += 7, ++seen)
                skyLike += sky.count(shot.rgb(x, y)) ? 1 : 0;
        EXPECT_LE(skyLike, seen / 5) << "no water under the deck";
    }
}

}  // namespace
