// The difficulty screen's gauge: its needle points at the difficulty in use,
// moves when another is chosen and points there again when the screen is
// opened anew.
#include "tests/e2e/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2e::after;
using e2e::click;
using e2e::press;

// The gauge around its hub at (180, 320), the needle's reach and no more.
int needleChanges(const e2e::Shot& a, const e2e::Shot& b)
{
    return e2e::differingIn(a, b, 100, 240, 260, 332);
}

std::string parkedShot(int at, const fs::path& file)
{
    return std::to_string(at - 100) + " mouse 630 470\n" + e2e::shot(at, file);
}

TEST(DifficultyNeedle, TheNeedlePointsAtTheDifficultyInUse)
{
    const e2e::UserFolders user;
    const std::string toDifficulty = click(500, 240, 190) + after("GUI: showing CDiffScr");
    const std::string back = press(1700, "Escape") + after("GUI: showing COptionsMenu");
    // Easy from the command line; HARD chosen; the screen opened again.
    const std::string script = e2e::kMainMenuToOptions + toDifficulty + parkedShot(500, user.shot("easy.bmp")) +
                               click(600, 390, 344) + parkedShot(1200, user.shot("hard.bmp")) + back +
                               toDifficulty + parkedShot(500, user.shot("again.bmp")) + "700 quit\n";
    e2e::PlayOptions options = user.options();
    options.arguments.push_back("-EASY");
    const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", script, options);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;

    const e2e::Shot easy(user.shot("easy.bmp")), hard(user.shot("hard.bmp")), again(user.shot("again.bmp"));
    ASSERT_TRUE(easy.valid() && hard.valid() && again.valid()) << run.log;
    EXPECT_GT(needleChanges(easy, hard), 200);
    EXPECT_EQ(needleChanges(hard, again), 0);
    // The needle is all that moves of the gauge: left of it nothing changes.
    EXPECT_EQ(e2e::differingIn(easy, hard, 0, 0, 100, 480), 0);
}

}  // namespace
