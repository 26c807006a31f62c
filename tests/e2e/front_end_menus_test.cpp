// The front end's menus driven as a player would, headless, from a script of
// keys and mouse moves: the main menu starts a game, Esc in play opens the
// game menu and returns to play, the options, about and help screens open
// and close, starting over returns to the main menu, and exit ends the
// program by itself.
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

const e2e::PlayOptions kNoIntro = {{"-NOINTRO"}, "", true};

// Pixels that differ between two frames inside a rectangle.
int differing(const e2e::Shot& a, const e2e::Shot& b, int left = 0, int top = 0, int right = e2e::Shot::kWidth,
              int bottom = e2e::Shot::kHeight)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            count += a.rgb(x, y) != b.rgb(x, y);
    return count;
}

// A key pressed and released at a time (ms).
std::string press(int time, const std::string& key)
{
    return std::to_string(time) + " keydown " + key + "\n" + std::to_string(time + 50) + " keyup " + key + "\n";
}

std::string shot(int time, const fs::path& file) { return std::to_string(time) + " shot " + file.string() + "\n"; }

class FrontEndMenus : public ::testing::Test {
protected:
    e2e::GameRun Run(const std::string& script)
    {
        e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", script, kNoIntro);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        // Every screen that these runs reach is built and made.
        EXPECT_EQ(run.log.find("is not built"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("could not be created"), std::string::npos) << run.log;
        EXPECT_EQ(run.log.find("menus.ini: Line"), std::string::npos) << run.log;
        return run;
    }
    fs::path At(const std::string& name) const { return work.path() / name; }

    testing_support::TempDir work;
};

// The main menu, the pointer over an item, a new game, and the game menu
// with the about screen opened from it, and back to play; then the help
// opened with F1, which goes straight back to play.
TEST_F(FrontEndMenus, ANewGameStartsFromTheMainMenuAndEscOpensAndLeavesTheGameMenu)
{
    std::string script = shot(500, At("main.bmp")) + "600 mouse 300 346\n" + shot(900, At("hover.bmp")) +
                         "1000 mouse 209 271\n" + press(1200, "Return") +
                         // the lever, the television, then the level
                         press(5000, "Escape") + shot(6000, At("gamemenu.bmp"));
    // From the done button down to About: Control Booth, Save, Load,
    // Options, High Score, About.
    for (int i = 0; i < 6; ++i)
        script += press(6200 + 200 * i, "Down");
    script += press(7600, "Return") + shot(8600, At("about.bmp")) + press(9000, "Escape") +
              shot(10000, At("gamemenu2.bmp")) + press(10500, "Escape") + shot(12000, At("play.bmp")) +
              // F1: the help, whose Esc goes straight back to play
              press(12500, "F1") + shot(13500, At("help.bmp")) + press(13700, "Escape") + shot(15000, At("play2.bmp")) +
              "15500 quit\n";
    const e2e::GameRun run = Run(script);

    const e2e::Shot main(At("main.bmp")), hover(At("hover.bmp")), menu(At("gamemenu.bmp")), about(At("about.bmp")),
        menu2(At("gamemenu2.bmp")), play(At("play.bmp")), help(At("help.bmp")), play2(At("play2.bmp"));
    for (const e2e::Shot* frame : {&main, &hover, &menu, &about, &menu2, &play, &help, &play2})
        ASSERT_TRUE(frame->valid());
    // The options item under the pointer changes its look.
    EXPECT_GT(differing(main, hover, 251, 311, 349, 381), 200);
    EXPECT_EQ(e2e::countOf(run.log, "***gameloop started***"), 1u) << run.log;
    EXPECT_EQ(e2e::countOf(run.log, "***gameloop ended"), 1u) << run.log;
    EXPECT_GT(differing(menu, play), 10000);
    EXPECT_GT(differing(menu, about), 10000);
    // The about screen went back to the game menu, not the main menu.
    EXPECT_LT(differing(menu, menu2), 2000);
    EXPECT_GT(differing(main, menu), 10000);
    EXPECT_GT(differing(help, play), 10000);
    EXPECT_GT(differing(help, play2), 10000);
}

// F9 asks whether to start over; No goes straight back to play. From the
// game menu Control Booth asks the same, and Yes ends play: the main menu
// comes back and starts a second game.
TEST_F(FrontEndMenus, StartingOverAsksFirstAndYesReturnsToTheMainMenu)
{
    const std::string script = press(500, "Return") + press(5000, "F9") + shot(6000, At("question.bmp")) +
                               press(6200, "Return") + shot(7500, At("play.bmp")) + press(8000, "Escape") +
                               shot(9000, At("gamemenu.bmp")) + press(9200, "Down") + press(9400, "Return") +
                               shot(10500, At("question2.bmp")) + press(10700, "Up") + press(10900, "Return") +
                               shot(13000, At("main.bmp")) + press(13500, "Return") + "18000 quit\n";
    const e2e::GameRun run = Run(script);

    const e2e::Shot question(At("question.bmp")), play(At("play.bmp")), menu(At("gamemenu.bmp")),
        question2(At("question2.bmp")), main(At("main.bmp"));
    for (const e2e::Shot* frame : {&question, &play, &menu, &question2, &main})
        ASSERT_TRUE(frame->valid());
    EXPECT_GT(differing(question, play), 10000);
    // The question panel replaces the items.
    EXPECT_GT(differing(menu, question2), 1000);
    EXPECT_LT(differing(question, question2, 0, 200, 640, 300), 2000);
    EXPECT_GT(differing(main, menu), 10000);
    EXPECT_EQ(e2e::countOf(run.log, "***gameloop started***"), 2u) << run.log;
    EXPECT_NE(run.log.find("quit reason 2"), std::string::npos) << run.log;
}

// The options, about and help screens open from the main menu and Esc
// closes each; the help arrow turns the page.
TEST_F(FrontEndMenus, TheOptionsAboutAndHelpScreensOpenAndClose)
{
    std::string script = shot(500, At("main.bmp"));
    for (int i = 0; i < 3; ++i)
        script += press(600 + 200 * i, "Down");  // new game -> options
    script += press(1400, "Return") + shot(3500, At("options.bmp")) + press(3700, "Escape") +
              shot(4500, At("main2.bmp")) + press(4700, "Down") + press(4900, "Down") +  // -> about
              press(5100, "Return") + shot(7000, At("about.bmp")) + press(7200, "Escape") + press(8000, "Down") +
              press(8200, "Return") +  // help
              shot(10000, At("help1.bmp")) + press(10200, "Return") + shot(11000, At("help2.bmp")) +
              press(11200, "Escape") + shot(12000, At("main3.bmp")) + "12500 quit\n";
    const e2e::GameRun run = Run(script);

    const e2e::Shot main(At("main.bmp")), options(At("options.bmp")), main2(At("main2.bmp")), about(At("about.bmp")),
        help1(At("help1.bmp")), help2(At("help2.bmp")), main3(At("main3.bmp"));
    for (const e2e::Shot* frame : {&main, &options, &main2, &about, &help1, &help2, &main3})
        ASSERT_TRUE(frame->valid());
    for (const e2e::Shot* screen : {&options, &about, &help1}) {
        EXPECT_GT(differing(main, *screen), 10000);
        EXPECT_GT(differing(main2, *screen), 10000);
    }
    EXPECT_GT(differing(options, about), 10000);
    EXPECT_GT(differing(about, help1), 10000);
    // The next page shows in the page window.
    EXPECT_GT(differing(help1, help2, 69, 43, 540, 440), 1000);
    // Each screen went back to the main menu.
    EXPECT_LT(differing(main2, main3, 0, 0, 640, 200), 2000);
    EXPECT_EQ(run.log.find("***gameloop started***"), std::string::npos) << run.log;
}

// Esc on the main menu chooses exit: the good-bye screen ends the program
// by itself a few seconds later, long before the script would close it.
TEST_F(FrontEndMenus, ExitFromTheMainMenuEndsTheProgram)
{
    const e2e::GameRun run = Run(shot(500, At("main.bmp")) + press(700, "Escape") + shot(3500, At("exit.bmp")) +
                                 shot(20000, At("late.bmp")) + "30000 quit\n");
    const e2e::Shot main(At("main.bmp")), bye(At("exit.bmp"));
    ASSERT_TRUE(main.valid());
    ASSERT_TRUE(bye.valid());
    EXPECT_GT(differing(main, bye), 10000);
    EXPECT_FALSE(fs::exists(At("late.bmp")));
    EXPECT_EQ(run.log.find("***gameloop started***"), std::string::npos) << run.log;
}

// F10 in play asks whether to exit; Yes shows the good-bye screen, and the
// program ends from play as well.
TEST_F(FrontEndMenus, ExitFromPlayAsksFirstAndEndsTheProgram)
{
    const e2e::GameRun run = Run(press(500, "Return") + press(5000, "F10") + shot(6000, At("question.bmp")) +
                                 press(6200, "Up") + press(6400, "Return") + shot(25000, At("late.bmp")) +
                                 "30000 quit\n");
    ASSERT_TRUE(e2e::Shot(At("question.bmp")).valid());
    EXPECT_FALSE(fs::exists(At("late.bmp")));
    EXPECT_NE(run.log.find("quit reason 4"), std::string::npos) << run.log;
}

}  // namespace
