// Names typed with the letters of Latin-1 ("Jürgen") are kept whole in the
// high-score table and in the saved games' names, whether the letters come
// from the input script or from a real X keyboard.
#include "tests/e2e/user_folders.h"
#include "tests/e2e/x_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2e::after;
using e2e::press;

// "Jürgen" as typed (UTF-8) and as the game stores it (Latin-1, one byte a
// letter).
const std::string kTyped = "J\xc3\xbcrgen";
const std::string kStored = "J\xfcrgen";

const std::string kNewGame = press(500, "Return") + after("***gameloop started***");

TEST(TypedNames, ALatin1LetterIsKeptInASavedGamesName)
{
    const e2e::UserFolders user;
    const std::string script = kNewGame + e2e::playToSaveScreen(1000) + "500 text " + kTyped + "\n" +
                               press(1000, "Return") + after("Saved ") + "500 quit\n";
    const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", script, user.options());
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    const std::string index = testing_support::readFile(user.file("savegame.log"));
    EXPECT_NE(index.find("\"" + kStored + "\""), std::string::npos) << index;
}

TEST(TypedNames, ALatin1LetterIsKeptInTheHighScoreTable)
{
    const e2e::UserFolders user;
    // Tobbo runs right from the first dining room until no life is left;
    // his score goes into the table, under the name typed.
    const std::string script = "500 keydown Left Shift\n500 keydown Right\n"
                               "after GUI: showing CFinalScoreboardScr\n"
                               "0 keyup Right\n0 keyup Left Shift\n" +
                               press(7000, "Return") + after("GUI: showing CHScoreScr") + "2000 text " + kTyped +
                               "\n" + press(3000, "Return") + press(4000, "Return") + "6000 quit\n";
    const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "EDiningA", script, user.options());
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    const std::string table = testing_support::readFile(user.file("hscore.log"));
    EXPECT_NE(table.find("\"" + kStored + "\""), std::string::npos) << table;
}

// The same name typed on the keyboard of an X server, into the save screen
// of a game in a real window with a window manager.
TEST(TypedNames, ALatin1LetterFromARealKeyboardIsKept)
{
    std::string why;
    const auto display = e2e::startDisplay("1024x768x24", why);
    if (!display)
        GTEST_SKIP() << why;
    const e2e::WindowManager manager(display->name());
    ASSERT_TRUE(manager.running()) << "openbox did not start (./check installs it)";

    const e2e::UserFolders user;
    // The script leads to the save screen; the name comes from the keyboard,
    // and the game ends once the game is saved.
    const std::string script = "after GUI: showing CMainMenu\n" + kNewGame + e2e::playToSaveScreen(1000) +
                               after("Saved ") + "500 quit\n" + after("never said") + "1 quit\n";
    e2e::GameOnDisplay game(display->name(), user, script, user.options());
    ASSERT_TRUE(game.waitForLog("GUI: showing CLoadGameScr")) << game.finish().log;
    const std::string window = e2e::gameWindowId(display->name());
    ASSERT_NE(window, "");
    e2e::onDisplay(display->name(), "xdotool windowactivate --sync " + window);
    ASSERT_TRUE(e2e::waitUntilActive(display->name(), window));
    // The letter gets a key of its own for the whole run. Left to itself,
    // xdotool maps a spare key only while it types and maps it back at once,
    // and a busy game that reads the key after that finds no letter on it.
    ASSERT_TRUE(e2e::onPath("xmodmap")) << "xmodmap is missing (./check installs x11-xserver-utils)";
    e2e::onDisplay(display->name(), "xmodmap -e 'keycode 255 = udiaeresis Udiaeresis'");
    e2e::onDisplay(display->name(), "xdotool type --delay 80 '" + kTyped + "'");
    e2e::onDisplay(display->name(), "xdotool key --delay 80 Return");
    EXPECT_TRUE(game.waitForLog("Saved ")) << game.finish().log;
    const e2e::GameRun& run = game.finish();
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    const std::string index = testing_support::readFile(user.file("savegame.log"));
    EXPECT_NE(index.find("\"" + kStored + "\""), std::string::npos) << index << run.log;
}

}  // namespace
