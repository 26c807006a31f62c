// The foredeck shows the effects in play: the sea's water drawn over the
// picture below its surface, the ship's wheel turning, and the level's
// objects loaded without a complaint. Frames are compared with each other
// (the same run a moment later, or a run of the level with its water made
// invisible), never with stored checksums.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(__FILE__).parent_path() / ".." / ".." / "data";

// The player stands still while the shots are taken, so the view stays put.
std::string script(const fs::path& dir)
{
    return "600 shot " + (dir / "early.bmp").string() + "\n900 shot " + (dir / "late.bmp").string() + "\n1000 quit\n";
}

// A copy of the game folder whose easy foredeck has its water invisible:
// the same level, built from its sources with the water point's property 0.
void makeDryFolder(const fs::path& game, const fs::path& dir)
{
    const fs::path sources = dir / "sources", home = dir / "game";
    fs::create_directories(sources / "levels");
    fs::create_directories(home);
    fs::create_directory_symlink(fs::absolute(kData / "tiles"), sources / "tiles");
    fs::create_symlink(fs::absolute(kData / "palette.txt"), sources / "palette.txt");
    fs::copy_file(kData / "levels" / "bridgeb.txt", sources / "levels" / "bridgeb.txt");
    std::string legend = readFile(kData / "levels" / "legend.txt");
    const std::string water = "% tile waves event Events\\Water";
    const size_t at = legend.find(water);
    ASSERT_NE(at, std::string::npos);
    legend.insert(at + water.size(), " int 0 1");
    writeFile(sources / "levels" / "legend.txt", legend);
    for (const fs::directory_entry& entry : fs::directory_iterator(game))
        if (entry.path().filename() != "EBridgeB.lvl")
            fs::create_symlink(fs::absolute(entry.path()), home / entry.path().filename());
    const std::string command = std::string(MW_FORGE_BINARY) + " level " + (sources / "levels" / "bridgeb.txt").string() +
                                " e " + (home / "EBridgeB.lvl").string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void expectCleanRun(const e2e::GameRun& run)
{
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_NE(run.log.find("***gameloop ended after"), std::string::npos) << run.log;
    EXPECT_NE(run.log.find("Scenery.bres"), std::string::npos) << run.log;
    for (const char* complaint : {"Application notified message", "not found in base object", "removed from level",
                                  "Removing event at position"})
        EXPECT_EQ(run.log.find(complaint), std::string::npos) << complaint << "\n" << run.log;
}

// Pixels that differ between two frames, by row.
std::vector<int> differingPerRow(const e2e::Shot& a, const e2e::Shot& b)
{
    std::vector<int> rows(e2e::Shot::kHeight, 0);
    for (int y = 0; y < e2e::Shot::kHeight; ++y)
        for (int x = 0; x < e2e::Shot::kWidth; ++x)
            rows[size_t(y)] += a.rgb(x, y) != b.rgb(x, y);
    return rows;
}

class EffectsLevel : public ::testing::Test {
protected:
    void SetUp() override
    {
        wet = e2e::playLevel(game, "EBridgeB", script(wetShots.path()));
        makeDryFolder(game, dryDir.path());
        dry = e2e::playLevel(dryDir / "game", "EBridgeB", script(dryShots.path()));
    }

    const fs::path game = fs::absolute("game");
    TempDir wetShots, dryShots, dryDir;
    e2e::GameRun wet, dry;
};

TEST_F(EffectsLevel, TheWaterRedrawsABandBelowItsSurfaceAndNothingAbove)
{
    expectCleanRun(wet);
    expectCleanRun(dry);
    const e2e::Shot withWater(wetShots / "late.bmp"), without(dryShots / "late.bmp");
    ASSERT_TRUE(withWater.valid());
    ASSERT_TRUE(without.valid());
    const std::vector<int> rows = differingPerRow(withWater, without);
    int surface = 0;
    while (surface < e2e::Shot::kHeight && rows[size_t(surface)] == 0)
        ++surface;
    // The sea lies in the lower part of the view; above it the two runs draw
    // the same picture, and below it most of each row is redrawn.
    ASSERT_LT(surface, e2e::Shot::kHeight) << "the water changes nothing";
    EXPECT_GT(surface, e2e::Shot::kHeight / 3);
    int redrawnRows = 0;
    for (int y = surface; y < e2e::Shot::kHeight; ++y)
        redrawnRows += rows[size_t(y)] > e2e::Shot::kWidth / 2;
    EXPECT_GT(redrawnRows, (e2e::Shot::kHeight - surface) / 2);
}

TEST_F(EffectsLevel, TheWheelTurnsWhileTheSkyBesideItStaysPut)
{
    expectCleanRun(dry);
    const e2e::Shot early(dryShots / "early.bmp"), late(dryShots / "late.bmp");
    ASSERT_TRUE(early.valid());
    ASSERT_TRUE(late.valid());
    // The wheel hangs above the start, its hub at (272, 208) of the view.
    EXPECT_GT(e2e::differingIn(early, late, 250, 186, 294, 230), 20);
    EXPECT_EQ(e2e::differingIn(early, late, 450, 120, 500, 170), 0);
    // The turned frame keeps the wheel's wood colours.
    int wood = 0;
    for (int y = 186; y < 230; ++y)
        for (int x = 250; x < 294; ++x)
            wood += late.rgb(x, y) != late.rgb(300, 208);
    EXPECT_GT(wood, 100);
}

}  // namespace
