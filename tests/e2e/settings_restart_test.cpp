// Options changed in the menus and kept over a restart: the difficulty, the
// effects volume and a key of the keyboard screen are set in one run, which
// is left through the menus; the next run shows them on their screens and
// plays by them: its levels are the hard ones, and the new key walks.
#include "tests/e2e/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2e::after;
using e2e::click;
using e2e::press;
using e2e::shot;

// From the options menu to one of its screens.
const std::string kToDifficulty = click(500, 240, 190) + after("GUI: showing CDiffScr");
const std::string kToSound = click(500, 270, 232) + after("GUI: showing CSoundScr");
const std::string kToKeyboard = click(500, 258, 335) + after("GUI: showing CKeyBoardScr");
// Esc on a screen leads back to the options menu.
const std::string kBackToOptions = press(1700, "Escape") + after("GUI: showing COptionsMenu");

// The pointer put aside before a screen's picture is taken, so that no
// item under it shows its hover look.
std::string parkedShot(int at, const fs::path& file)
{
    return std::to_string(at - 100) + " mouse 630 470\n" + shot(at, file);
}

TEST(SettingsRestart, OptionsSetInTheMenusAreShownAndUsedAfterARestart)
{
    const e2e::UserFolders user;
    const auto play = [&](const std::string& script) {
        e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", script, user.options());
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        EXPECT_EQ(user.leftovers(), std::vector<std::string>{});
        EXPECT_EQ(run.log.find("damaged"), std::string::npos) << run.log;
        return run;
    };

    // HARD; the effects two levels down; walking right on D. Then Esc through
    // the menus to the good-bye screen, which ends the program.
    const std::string difficulty = kToDifficulty + parkedShot(500, user.shot("diff0.bmp")) + click(600, 390, 344) +
                                   parkedShot(1200, user.shot("diff1.bmp")) + kBackToOptions;
    const std::string sound = kToSound + parkedShot(500, user.shot("sound0.bmp")) + click(600, 320, 326) +
                              click(900, 320, 326) + parkedShot(1500, user.shot("sound1.bmp")) + kBackToOptions;
    const std::string keys = kToKeyboard + click(500, 140, 368) + press(1000, "D") +
                             parkedShot(1500, user.shot("keys1.bmp")) + kBackToOptions;
    const e2e::GameRun first = play(e2e::kMainMenuToOptions + difficulty + sound + keys + press(500, "Escape") +
                                    after("GUI: showing CMainMenu") + press(500, "Escape") +
                                    after("GUI: showing CExitScr") + "30000 quit\n");
    EXPECT_TRUE(fs::exists(user.file("Mirthwick.cfg")));
    const std::string settings = testing_support::readFile(user.settings());
    const std::string effects = e2e::settingLine(settings, "Sound FX Volume");
    EXPECT_NE(effects, "") << settings;

    // The next run: the screens show what was set, a new game starts on the
    // hard levels, the arrow key no longer walks and D does.
    const std::string screens = e2e::kMainMenuToOptions + kToDifficulty + parkedShot(500, user.shot("diff2.bmp")) +
                                kBackToOptions + kToSound + parkedShot(500, user.shot("sound2.bmp")) +
                                kBackToOptions + kToKeyboard + parkedShot(500, user.shot("keys2.bmp")) +
                                kBackToOptions + press(500, "Escape") + after("GUI: showing CMainMenu");
    const std::string walks = click(500, 209, 271) + press(700, "Return") + after("***gameloop started***") +
                              shot(1000, user.shot("play0.bmp")) + "1100 keydown Right\n2500 keyup Right\n" +
                              shot(3000, user.shot("play1.bmp")) + "3100 keydown D\n4500 keyup D\n" +
                              shot(5000, user.shot("play2.bmp")) + "5500 quit\n";
    const e2e::GameRun second = play(screens + walks);
    EXPECT_EQ(e2e::countOf(second.log, "Loading Level HBridgeA.lvl"), 1u) << second.log;
    EXPECT_EQ(second.log.find("Loading Level MBridgeA.lvl"), std::string::npos) << second.log;
    EXPECT_EQ(e2e::settingLine(testing_support::readFile(user.settings()), "Sound FX Volume"), effects);

    const e2e::Shot diff0(user.shot("diff0.bmp")), diff1(user.shot("diff1.bmp")), diff2(user.shot("diff2.bmp")),
        sound0(user.shot("sound0.bmp")), sound1(user.shot("sound1.bmp")), sound2(user.shot("sound2.bmp")),
        keys1(user.shot("keys1.bmp")), keys2(user.shot("keys2.bmp")), play0(user.shot("play0.bmp")),
        play1(user.shot("play1.bmp")), play2(user.shot("play2.bmp"));
    for (const e2e::Shot* frame :
         {&diff0, &diff1, &diff2, &sound0, &sound1, &sound2, &keys1, &keys2, &play0, &play1, &play2})
        ASSERT_TRUE(frame->valid());
    // The difficulty's list with the choice in green, the effects display,
    // and the key column.
    EXPECT_GT(e2e::differingIn(diff0, diff1, 317, 217, 483, 380), 100);
    EXPECT_LT(e2e::differingIn(diff1, diff2, 317, 217, 483, 380), 20);
    EXPECT_GT(e2e::differingIn(sound0, sound1, 335, 312, 425, 358), 100);
    EXPECT_LT(e2e::differingIn(sound1, sound2, 335, 312, 425, 358), 20);
    EXPECT_LT(e2e::differingIn(keys1, keys2, 325, 140, 517, 430), 20);
    EXPECT_LT(e2e::deckChanges(play0, play1), 500);
    EXPECT_GT(e2e::deckChanges(play1, play2), 5000);
}

}  // namespace
