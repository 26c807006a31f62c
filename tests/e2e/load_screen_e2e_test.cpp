// The load screen of the sample world, in the game itself: the main menu's
// load item opens it with its template, art and reel, the down arrow turns
// the reel, and Esc leads back to the main menu.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

const std::filesystem::path kGame = std::filesystem::absolute("game");

}  // namespace

TEST(LoadScreenE2E, TheMainMenuOpensTheLoadScreenWhoseReelTurnsAndEscGoesBack)
{
    testing_support::TempDir shots;
    const std::string menu = (shots / "menu.bmp").string(), opened = (shots / "opened.bmp").string(),
                      turned = (shots / "turned.bmp").string(), back = (shots / "back.bmp").string();
    const std::string script = "1000 shot " + menu +
                               "\n"
                               "1100 mouse 178 390\n"
                               "1200 button 1 down\n"
                               "1250 button 1 up\n"
                               "5000 shot " + opened +
                               "\n"
                               "5100 mouse 572 301\n"
                               "5200 button 1 down\n"
                               "5250 button 1 up\n"
                               "7000 shot " + turned +
                               "\n"
                               "7100 keydown Escape\n"
                               "7150 keyup Escape\n"
                               "9000 shot " + back +
                               "\n"
                               "9100 quit\n";
    e2e::PlayOptions options;
    options.arguments = {"-NOINTRO"};
    // Every slot named, so that the rows show which slots stand where.
    std::string index = "section app\n\n";
    for (int slot = 1; slot <= 12; ++slot)
        index += "string Game" + std::to_string(slot) + " \"GAME " + std::to_string(slot) + "\"\n";
    options.userFiles = {{"savegame.log", index}};
    const e2e::GameRun run = e2e::playLevel(kGame, "", script, options);
    // The way in is the main menu, which needs its own template.
    if (run.log.find("CMainMenu (1000) is not in the dialog script") != std::string::npos)
        GTEST_SKIP() << "the sample world's dialog script has no main menu";
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_EQ(run.log.find("CLoadGameScr (1008) is not built"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("no dialog 1008"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("no dialog 1009"), std::string::npos) << run.log;

    const e2e::Shot a(menu), b(opened), c(turned), d(back);
    ASSERT_TRUE(a.valid() && b.valid() && c.valid() && d.valid()) << run.log;
    // The screen is another picture than the menu.
    EXPECT_GT(e2e::differingIn(a, b, 0, 0, 640, 480), 640 * 480 / 4);
    // The reel's rows show other slots after the turn, and the rest of the
    // screen stays.
    EXPECT_GT(e2e::differingIn(b, c, 306 + 70, 15 + 100, 306 + 190, 15 + 360), 0);
    EXPECT_LT(e2e::differingIn(b, c, 0, 0, 300, 200), 300 * 200 / 20);
    // Back on the menu.
    EXPECT_LT(e2e::differingIn(a, d, 0, 0, 640, 480), 640 * 480 / 10);
}
