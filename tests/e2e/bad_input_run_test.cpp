// What a player may do to the game at any moment: close the window, switch
// the display mode with Alt+Enter, take the focus away, unplug the pad. The
// program ends with code 0 and its files whole, or plays on as before.
#include "tests/e2e/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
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

// The files of a player who has played and saved before: made once by a run
// that saves a new game into slot 12 and leaves by closing the window.
struct Stored {
    std::string cfg, settings, index, slot;
};

const Stored& stored()
{
    static const Stored files = [] {
        const e2e::UserFolders user;
        const std::string script = kNewGame + e2e::playToSaveScreen(1000) + "500 text KEEP\n" +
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
         e2e::kMainMenuToOptions + click(500, 270, 232) + after("GUI: showing CSoundScr") +
             click(500, 320, 326) + "1000 quit\n",
         true},
        {"play with a key held", "", {"-NOINTRO"}, kNewGame + "500 keydown Right\n1500 quit\n"},
        {"the game menu", "", {"-NOINTRO"}, kNewGame + kGameMenu + "500 quit\n"},
        {"the save screen with a name half typed",
         "",
         {"-NOINTRO"},
         kNewGame + e2e::playToSaveScreen(1000) + "500 text HALF\n1000 quit\n"},
        {"the load screen", "", {"-NOINTRO"}, e2e::kMainMenuToLoadScreen + "500 quit\n"},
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

namespace {

// Alt+Enter at a time: Alt held, Enter pressed and let go, Alt let go.
std::string altEnter(int at)
{
    return std::to_string(at) + " keydown Left Alt\n" + press(at + 50, "Return") + std::to_string(at + 200) +
           " keyup Left Alt\n";
}

// Changes on the deck between two frames of a player who stood still (the
// scene there is still), and of one who walked at least a few steps.
constexpr int kStill = 30, kMoved = 300;

// A run of the front end in fresh folders; shot(NAME) is where the script's
// frame NAME goes.
struct PlayerRun {
    e2e::UserFolders user;
    e2e::GameRun run;

    explicit PlayerRun(const std::function<std::string(const PlayerRun&)>& script)
    {
        run = e2e::playLevel(fs::absolute("game"), "", script(*this), user.options());
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    }
    std::string shot(int at, const std::string& name) const { return e2e::shot(at, user.shot(name + ".bmp")); }
    e2e::Shot frame(const std::string& name) const { return e2e::Shot(user.shot(name + ".bmp")); }
};

}  // namespace

// Alt+Enter switches between the window and the full screen; the menu still
// follows the keys, and play goes on under them.
TEST(BadInputRun, AltEnterSwitchesTheModeAndTheGameGoesOn)
{
    // Into the full screen and back, then to the load screen.
    const PlayerRun menu([](const PlayerRun&) {
        return after("GUI: showing CMainMenu") + altEnter(300) + altEnter(800) + press(1300, "Down") +
               press(1500, "Down") + press(1700, "Return") + after("GUI: showing CLoadGameScr") + "500 quit\n";
    });
    const std::string toggled = "VID: Closing display (DIBSection)", back = "VID: Closing display (DirectDraw)";
    EXPECT_NE(menu.run.log.find(back, menu.run.log.find(toggled)), std::string::npos) << menu.run.log;

    const PlayerRun play([](const PlayerRun& r) {
        return kNewGame + r.shot(300, "a") + altEnter(500) + "1500 keydown Right\n3000 keyup Right\n" +
               r.shot(3500, "b") + altEnter(4000) + "5000 keydown Left\n6000 keyup Left\n" + r.shot(6500, "c") +
               "7000 quit\n";
    });
    const e2e::Shot a = play.frame("a"), b = play.frame("b"), c = play.frame("c");
    ASSERT_TRUE(a.valid() && b.valid() && c.valid()) << play.run.log;
    EXPECT_NE(play.run.log.find(back, play.run.log.find(toggled)), std::string::npos) << play.run.log;
    EXPECT_GT(e2e::deckChanges(a, b), 5000);
    EXPECT_GT(e2e::deckChanges(b, c), 5000);
}

// The focus taken away while a key walks the player and given back: the
// key that was let go meanwhile does not walk on, and the keys work again;
// in the menu and on the save screen too.
TEST(BadInputRun, AKeyHeldWhenTheFocusGoesIsNotStuckWhenItComesBack)
{
    const PlayerRun play([](const PlayerRun& r) {
        return kNewGame + "500 keydown Right\n1500 focus lost\n2500 focus gained\n" + r.shot(3000, "a") +
               r.shot(4000, "b") + "4100 keydown Left\n5000 keyup Left\n" + r.shot(5500, "c") + "6000 quit\n";
    });
    const e2e::Shot a = play.frame("a"), b = play.frame("b"), c = play.frame("c");
    ASSERT_TRUE(a.valid() && b.valid() && c.valid()) << play.run.log;
    EXPECT_LT(e2e::deckChanges(a, b), kStill);
    EXPECT_GT(e2e::deckChanges(b, c), kMoved);

    const PlayerRun menu([](const PlayerRun&) {
        return after("GUI: showing CMainMenu") + "300 keydown Down\n500 focus lost\n1000 focus gained\n" +
               press(1500, "Down") + press(1700, "Return") + after("GUI: showing") + "500 quit\n";
    });
    // The Down held at the loss did not count twice: the second press
    // stopped on Load Game.
    EXPECT_NE(menu.run.log.find("GUI: showing CLoadGameScr"), std::string::npos) << menu.run.log;

    // A name typed on the save screen before and after a loss is saved whole.
    const PlayerRun save([](const PlayerRun&) {
        return kNewGame + e2e::playToSaveScreen(1000) + "500 text AB\n700 focus lost\n1000 focus gained\n" +
               "1200 text CD\n" + press(1500, "Return") + after("Saved") + "500 quit\n";
    });
    EXPECT_NE(save.run.log.find("Saved ABCD SLOT 11"), std::string::npos) << save.run.log;
}

// The pad steers the player; unplugged, it stops steering and the keyboard
// still walks; plugged in again, it steers again.
TEST(BadInputRun, APadUnpluggedStopsSteeringAndTheKeyboardStillWorks)
{
    const PlayerRun play([](const PlayerRun& r) {
        return kNewGame + r.shot(300, "start") + "500 joyaxis 0 32767\n" + r.shot(2000, "steered") +
               "2000 joystick removed\n" + r.shot(2500, "a") + r.shot(3500, "b") +
               "3600 keydown Left\n4500 keyup Left\n" + r.shot(5000, "walked") + "5100 joystick added\n" +
               "5200 joyaxis 0 32767\n" + r.shot(6500, "again") + "7000 quit\n";
    });
    const e2e::Shot start = play.frame("start"), steered = play.frame("steered"), a = play.frame("a"),
                    b = play.frame("b"), walked = play.frame("walked"), again = play.frame("again");
    for (const e2e::Shot* frame : {&start, &steered, &a, &b, &walked, &again})
        ASSERT_TRUE(frame->valid()) << play.run.log;
    EXPECT_GT(e2e::deckChanges(start, steered), kMoved);
    EXPECT_LT(e2e::deckChanges(a, b), kStill);
    EXPECT_GT(e2e::deckChanges(b, walked), kMoved);
    EXPECT_GT(e2e::deckChanges(walked, again), kMoved);

    // On the gamepad screen, unplugged while a row waits for its button:
    // the row waits on, and takes the first button pressed once the pad is
    // back; the keys still lead out.
    const PlayerRun menu([](const PlayerRun& r) {
        return "0 joyaxis 0 0\n" + e2e::kMainMenuToOptions + click(500, 240, 280) +
               after("GUI: showing CGamePadScr") + click(500, 140, 368) + "800 joystick removed\n" +
               r.shot(1100, "waiting") + "1200 joystick added\n1300 joybutton 3 down\n1400 joybutton 3 up\n" +
               r.shot(1600, "bound") + press(2000, "Escape") + after("GUI: showing COptionsMenu") + "500 quit\n";
    });
    const e2e::Shot waiting = menu.frame("waiting"), bound = menu.frame("bound");
    ASSERT_TRUE(waiting.valid() && bound.valid()) << menu.run.log;
    // The walking-right row's button.
    EXPECT_GT(e2e::differingIn(waiting, bound, 330, 358, 520, 378), 50);
}
