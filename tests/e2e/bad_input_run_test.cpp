// What a player may do to the game at any moment: close the window, switch
// the display mode with Alt+Enter, take the focus away, unplug the pad. The
// program ends with code 0 and its files whole, or plays on as before.
#include "tests/e2e/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::after;
using e2e::click;
using e2e::press;
using e2e::shot;

const std::string kNewGame = press(500, "Return") + after("***gameloop started***");
const std::string kGameMenu = press(1000, "Escape") + after("GUI: showing CGameMenu");
const std::string kLoadScreen = press(600, "Down") + press(800, "Down") + press(1000, "Return") +
                                after("GUI: showing CLoadGameScr");

// The files of a player who has played and saved before: made once by a run
// that saves a new game into slot 12 and leaves by closing the window.
struct Stored {
    std::string cfg, settings, index, slot;
};

const Stored& stored()
{
    static const Stored files = [] {
        const e2e::UserFolders user;
        const std::string script = kNewGame + kGameMenu + press(500, "Down") + press(700, "Down") +
                                   press(900, "Return") + after("GUI: showing CLoadGameScr") + "500 text KEEP\n" +
                                   press(1000, "Return") + after("Saved KEEP") + "500 quit\n";
        e2e::playLevel(fs::absolute("game"), "", script, user.options());
        return Stored{testing_support::readFile(user.file("Mirthwick.cfg")),
                      testing_support::readFile(user.settings()),
                      testing_support::readFile(user.file("savegame.log")),
                      testing_support::readFile(user.file("savegame.12"))};
    }();
    return files;
}

// A player's folders holding those files.
void putStored(const e2e::UserFolders& user)
{
    const Stored& files = stored();
    fs::create_directories(user.file("").parent_path());
    fs::create_directories(user.settings().parent_path());
    testing_support::writeFile(user.file("Mirthwick.cfg"), files.cfg);
    testing_support::writeFile(user.settings(), files.settings);
    testing_support::writeFile(user.file("savegame.log"), files.index);
    testing_support::writeFile(user.file("savegame.12"), files.slot);
}

// Every file whole after a run: the save untouched, no temporary file left,
// and the next run reads the settings and the configuration without a word.
void expectFilesWhole(const e2e::UserFolders& user)
{
    EXPECT_EQ(user.leftovers(), std::vector<std::string>{});
    EXPECT_EQ(testing_support::readFile(user.file("savegame.log")), stored().index);
    EXPECT_EQ(testing_support::readFile(user.file("savegame.12")), stored().slot);
    const std::string settings = testing_support::readFile(user.settings());
    EXPECT_TRUE(settings.starts_with("MIRTHWICK SETTINGS 1\n") && settings.ends_with("END\n")) << settings;
    EXPECT_EQ(testing_support::readFile(user.file("Mirthwick.cfg")).size(), stored().cfg.size());
    const e2e::GameRun next =
        e2e::playLevel(fs::absolute("game"), "", after("GUI: showing CMainMenu") + "300 quit\n", user.options());
    EXPECT_EQ(next.result.exitCode, 0) << next.result.output << next.log;
    for (const char* word : {"Mirthwick.cfg", "damaged", "Damaged", "First time startup"})
        EXPECT_EQ(next.log.find(word), std::string::npos) << word << "\n" << next.log;
}

// Through the last dining room to its exit and the scoreboard behind it.
std::string toTheScoreboard()
{
    std::string script = "500 keydown Left Shift\n500 keydown Right\n";
    for (int at : {800, 1750, 5000, 5800, 6600, 7400})
        script += std::to_string(at) + " keydown Left Ctrl\n" + std::to_string(at + 300) + " keyup Left Ctrl\n";
    return script + after("GUI: showing CScoreboardScr");
}

TEST(BadInputRun, ClosingTheWindowAnywhereEndsTheProgramWithItsFilesWhole)
{
    const struct {
        const char* where;
        std::string level;
        std::vector<std::string> arguments;
        std::string script;
        bool changesEffects = false;  // the run changed the effects volume before the window closed
    } cases[] = {
        {"the intro", "", {}, after("GUI: showing the movie") + "1000 quit\n"},
        {"the main menu", "", {"-NOINTRO"}, after("GUI: showing CMainMenu") + "500 quit\n"},
        {"the sound screen after a change",
         "",
         {"-NOINTRO"},
         press(600, "Down") + press(800, "Down") + press(1000, "Down") + press(1200, "Return") +
             after("GUI: showing COptionsMenu") + click(500, 270, 232) + after("GUI: showing CSoundScr") +
             click(500, 320, 326) + "1000 quit\n",
         true},
        {"play with a key held", "", {"-NOINTRO"}, kNewGame + "500 keydown Right\n1500 quit\n"},
        {"the game menu", "", {"-NOINTRO"}, kNewGame + kGameMenu + "500 quit\n"},
        {"the save screen with a name half typed",
         "",
         {"-NOINTRO"},
         kNewGame + kGameMenu + press(500, "Down") + press(700, "Down") + press(900, "Return") +
             after("GUI: showing CLoadGameScr") + "500 text HALF\n1000 quit\n"},
        {"the load screen", "", {"-NOINTRO"}, kLoadScreen + "500 quit\n"},
        {"a scoreboard", "EDiningB", {"-EASY"}, toTheScoreboard() + "1000 quit\n"},
    };
    ASSERT_NE(stored().index.find("KEEP"), std::string::npos) << stored().index;
    ASSERT_GT(stored().slot.size(), 1000u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const e2e::UserFolders user;
        putStored(user);
        e2e::PlayOptions options = user.options();
        options.arguments = c.arguments;
        const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), c.level, c.script, options);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        EXPECT_NE(run.log.find("---- Exiting program"), std::string::npos) << run.log;
        // A volume changed is kept when the window closes.
        const std::string effects = "Sound FX Volume";
        EXPECT_EQ(e2e::settingLine(testing_support::readFile(user.settings()), effects) !=
                      e2e::settingLine(stored().settings, effects),
                  c.changesEffects);
        expectFilesWhole(user);
    }
}

}  // namespace
