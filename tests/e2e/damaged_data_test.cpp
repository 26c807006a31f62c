// Game data that does not load ends the run as a failure that names the
// file: on standard error, where a player who started the game from a
// terminal sees it, and in the exit code. Each run plays on a copy of the
// game folder with one file damaged.
#include "tests/e2e/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

// The game folder as links to the built one, with `damage` applied to the
// files it names (which are left out for the test to write), in the game's
// folder and in its folders.
class DamagedGame {
public:
    explicit DamagedGame(const std::function<bool(const fs::path&)>& damage)
    {
        link(fs::absolute("game"), folder_.path(), damage);
    }
    const fs::path& path() const { return folder_.path(); }
    fs::path file(const fs::path& original) const { return folder_ / original.filename(); }

private:
    static void link(const fs::path& from, const fs::path& to, const std::function<bool(const fs::path&)>& damage)
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
            const fs::path copy = to / entry.path().filename();
            if (entry.is_directory()) {
                fs::create_directory(copy);
                link(entry.path(), copy, damage);
            } else if (!entry.is_regular_file() || !damage(entry.path())) {
                fs::create_symlink(entry.path(), copy);
            }
        }
    }

    testing_support::TempDir folder_;
};

std::string firstHalf(const fs::path& file)
{
    const std::string bytes = testing_support::readFile(file);
    return bytes.substr(0, bytes.size() / 2);
}

bool named(const fs::path& file, const std::string& name) { return e2e::lowered(file.filename().string()) == name; }

// The ways a data file is found damaged.
enum class Damage { Emptied, Cut, ChangedBytes, AnotherFile };

const char* nameOf(Damage damage)
{
    switch (damage) {
    case Damage::Emptied: return "emptied";
    case Damage::Cut: return "cut";
    case Damage::ChangedBytes: return "changed bytes";
    case Damage::AnotherFile: return "another file";
    }
    return "";
}

// The file's bytes damaged so; `other` stands in for it as another file.
std::string damaged(const fs::path& file, Damage damage, const fs::path& other)
{
    std::string bytes = testing_support::readFile(file);
    switch (damage) {
    case Damage::Emptied: return "";
    case Damage::Cut: return bytes.substr(0, bytes.size() / 2);
    case Damage::ChangedBytes:
        for (size_t at = 0; at < 8 && at < bytes.size(); ++at)
            bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        return bytes;
    case Damage::AnotherFile: return testing_support::readFile(other);
    }
    return bytes;
}

// A copy of the game folder with the one file of the game's folder damaged.
struct OneDamagedFile {
    OneDamagedFile(const char* name, Damage damage, const char* other)
        : game([name](const fs::path& file) { return named(file, e2e::lowered(name)); })
    {
        testing_support::writeFile(game.path() / name,
                                   damaged(fs::absolute("game") / name, damage, fs::absolute("game") / other));
    }
    DamagedGame game;
};

// Should the damage go unseen, the main menu comes and the run ends with 0.
const std::string kQuitAtTheMainMenu = e2e::after("GUI: showing CMainMenu") + "300 quit\n";

}  // namespace

TEST(DamagedData, ALevelOrTileSetThatDoesNotLoadEndsTheRunNamingIt)
{
    {
        SCOPED_TRACE("level");
        const DamagedGame game([](const fs::path& file) { return named(file, "ebridgea.lvl"); });
        testing_support::writeFile(game.file("EBridgeA.lvl"), firstHalf(fs::absolute("game") / "EBridgeA.lvl"));
        const e2e::GameRun run = e2e::playLevel(game.path(), "EBridgeA", kQuitAtTheMainMenu);
        EXPECT_EQ(run.result.exitCode, 1) << run.result.output << run.log;
        EXPECT_NE(e2e::lowered(run.result.output).find("level file ebridgea.lvl could not be loaded"), std::string::npos)
            << run.result.output;
    }
    {
        SCOPED_TRACE("tile sets");
        const DamagedGame game([](const fs::path& file) { return file.extension() == ".til"; });
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::absolute("game")))
            if (entry.path().extension() == ".til")
                testing_support::writeFile(game.file(entry.path()), firstHalf(entry.path()));
        const e2e::GameRun run = e2e::playLevel(game.path(), "EBridgeA", kQuitAtTheMainMenu);
        EXPECT_EQ(run.result.exitCode, 1) << run.result.output << run.log;
        const size_t at = run.result.output.find("Tile set ");
        ASSERT_NE(at, std::string::npos) << run.result.output;
        EXPECT_NE(run.result.output[at + 9], ' ') << "the tile set has a name\n" << run.result.output;
        EXPECT_NE(run.result.output.find(" could not be loaded from ", at), std::string::npos) << run.result.output;
        // The file is named, in the message and in the loader's log line.
        EXPECT_NE(run.result.output.find(".til", at), std::string::npos) << run.result.output;
        EXPECT_NE(run.log.find("TILESET: Bridge.til: "), std::string::npos) << run.log;
    }
}

// A base-object file that the level needs and that does not read ends the
// level's load before play: its events, the level's exits among them, would
// be missing, and the player held in a level he cannot leave.
TEST(DamagedData, ALevelWhoseBaseObjectFileDoesNotLoadIsNotStarted)
{
    const std::string objects = testing_support::readFile(fs::absolute("game") / "Events.bres");
    std::string damaged = objects;
    damaged.replace(0, 4, "BFIX");
    for (const auto& [what, bytes] : {std::pair<const char*, std::string>{"emptied", ""},
                                      {"cut", objects.substr(0, objects.size() / 2)},
                                      {"damaged", damaged}}) {
        SCOPED_TRACE(what);
        const DamagedGame game([](const fs::path& file) { return named(file, "events.bres"); });
        testing_support::writeFile(game.path() / "Events.bres", bytes);
        const e2e::GameRun run =
            e2e::playLevel(game.path(), "EBridgeA", e2e::after("***gameloop started***") + "500 quit\n");
        EXPECT_EQ(run.result.exitCode, 1) << run.result.output << run.log;
        EXPECT_NE(e2e::lowered(run.result.output)
                      .find("level file ebridgea.lvl could not be loaded: its base-object file events.bres is damaged"),
                  std::string::npos)
            << run.result.output;
        EXPECT_EQ(run.log.find("***gameloop started***"), std::string::npos) << run.log;
    }
}

// Data files that the game goes on without, emptied or cut short, are said
// in the log by name: the movement tuning, the levels' item counts and the
// index of the saved games.
TEST(DamagedData, EmptiedOrCutDataFilesAreSaidInTheLog)
{
    const std::string tuning = testing_support::readFile(fs::absolute("game") / "Brondt.ini");
    const std::string counts = testing_support::readFile(fs::absolute("game") / "levdata.ini");
    struct Case {
        const char* what;
        const char* file;  // in the game's folder; none for the user's
        std::string bytes, said;
    };
    const Case cases[] = {
        {"Brondt.ini emptied", "brondt.ini", "", "Brondt.ini is empty"},
        {"Brondt.ini cut", "brondt.ini", tuning.substr(0, tuning.find("WalkSpeed") + 4), "Brondt.ini has no WalkSpeed"},
        {"levdata.ini emptied", "levdata.ini", "", "levdata.ini is empty"},
        {"levdata.ini cut", "levdata.ini", counts.substr(0, counts.find("section nlevel1")),
         "levdata.ini is damaged or ends early: it has no section nlevel1"},
        {"savegame.log emptied", nullptr, "", "Warning: savegame.log is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DamagedGame game([&](const fs::path& file) { return c.file && named(file, c.file); });
        e2e::PlayOptions options;
        if (c.file)
            testing_support::writeFile(game.path() / (c.file == std::string("brondt.ini") ? "Brondt.ini" : c.file),
                                       c.bytes);
        else
            options.userFiles = {{"savegame.log", c.bytes}};
        const e2e::GameRun run =
            e2e::playLevel(game.path(), "EBridgeA", e2e::after("***gameloop started***") + "500 quit\n", options);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        EXPECT_NE(run.log.find(c.said), std::string::npos) << run.log;
    }
}

// A damaged music module still ends the game, naming the file, but when
// the level loads: before the player has played anything that he would
// lose, not when the song first plays after his first death.
TEST(DamagedData, ADamagedMusicModuleEndsTheGameBeforePlay)
{
    const DamagedGame game([](const fs::path& file) { return named(file, "theme.am"); });
    const std::string song = testing_support::readFile(fs::absolute("game") / "music" / "theme.am");
    testing_support::writeFile(game.path() / "music" / "theme.am", song.substr(0, song.size() - 30));
    e2e::PlayOptions options;
    options.limitSeconds = 60;
    const e2e::GameRun run =
        e2e::playLevel(game.path(), "EBridgeA", e2e::after("***gameloop started***") + "500 quit\n", options);
    EXPECT_NE(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_NE(run.result.output.find("Could not load music "), std::string::npos) << run.result.output;
    EXPECT_NE(run.result.output.find("theme.am - "), std::string::npos) << run.result.output;
    EXPECT_EQ(run.log.find("***gameloop started***"), std::string::npos) << run.log;
}

// A sprite and sound library that a level needs and that does not load ends
// the level's load before play with one box naming the file: no box per
// animation, and no level played with a character that cannot be drawn.
TEST(DamagedData, ALevelWhoseSpriteLibraryDoesNotLoadIsNotStarted)
{
    struct Case {
        const char* file;
        Damage damage;
        const char* other;  // for another file
    };
    const Case cases[] = {
        {"Tobbo.res", Damage::AnotherFile, "Sounds.res"}, {"Lummo.res", Damage::Cut, ""},
        {"Pim.res", Damage::ChangedBytes, ""},           {"Enemies.res", Damage::Emptied, ""},
        {"Gadgets.res", Damage::Cut, ""},                {"Pickups.res", Damage::AnotherFile, "Gadgets.res"},
        {"Sounds.res", Damage::ChangedBytes, ""},        {"bossMeter.res", Damage::Emptied, ""},
        {"font18.res", Damage::Cut, ""},                 {"ingamelocal.res", Damage::AnotherFile, "10ptgz.res"},
        {"ingameshared.res", Damage::ChangedBytes, ""},  {"10ptgz.res", Damage::Emptied, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + nameOf(c.damage));
        const OneDamagedFile damaged(c.file, c.damage, c.other);
        e2e::PlayOptions options;
        options.limitSeconds = 60;
        const e2e::GameRun run = e2e::playLevel(damaged.game.path(), "EBridgeA",
                                                e2e::after("***gameloop started***") + "500 quit\n", options);
        EXPECT_EQ(run.result.exitCode, 1) << run.result.output << run.log;
        EXPECT_EQ(e2e::countOf(run.result.output, "[Information]"), 1u) << run.result.output;
        EXPECT_NE(e2e::lowered(run.result.output)
                      .find("level file ebridgea.lvl could not be loaded: its sprite and sound library " +
                            e2e::lowered(c.file)),
                  std::string::npos)
            << run.result.output;
        EXPECT_EQ(run.log.find("***gameloop started***"), std::string::npos) << run.log;
    }
}

// The interface sounds are the front end's only: without them it is said
// once, and the game goes on, into play and back to the menus.
TEST(DamagedData, DamagedInterfaceSoundsAreSaidOnceAndTheGameGoesOn)
{
    const OneDamagedFile damaged("guisound.res", Damage::Cut, "");
    e2e::PlayOptions options;
    options.arguments = {"-NOINTRO"};
    options.limitSeconds = 120;
    const e2e::GameRun run = e2e::playLevel(
        damaged.game.path(), "",
        e2e::press(500, "Return") + e2e::after("***gameloop started***") + e2e::press(500, "Escape") +
            e2e::after("GUI: showing CGameMenu") + e2e::press(500, "Escape") + "1500 quit\n",
        options);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_EQ(e2e::countOf(run.result.output, "[Information]"), 1u) << run.result.output;
    EXPECT_NE(run.result.output.find("guisound.res"), std::string::npos) << run.result.output;
}

// A damaged picture of the main menu's lever or television leaves the menu
// usable: the animation with nothing to show is passed over, the chosen
// item is taken, and the log names the file.
TEST(DamagedData, TheMainMenuWorksWithoutItsLeverOrTelevision)
{
    struct Case {
        const char* file;
        Damage damage;
        const char* other;
    };
    const Case cases[] = {
        {"lever.a", Damage::Emptied, ""},
        {"lever.res", Damage::AnotherFile, "tv.res"},
        {"tv.a", Damage::ChangedBytes, ""},
        {"tv.res", Damage::Cut, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + nameOf(c.damage));
        const OneDamagedFile damaged(c.file, c.damage, c.other);
        e2e::PlayOptions options;
        options.arguments = {"-NOINTRO"};
        options.limitSeconds = 60;
        const e2e::GameRun run =
            e2e::playLevel(damaged.game.path(), "", e2e::kMainMenuToLoadScreen + "500 quit\n", options);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        EXPECT_NE(run.log.find("GUI: showing CLoadGameScr"), std::string::npos) << run.log;
        const size_t passed = run.log.find("the animation is passed over");
        if (passed == std::string::npos) {
            ADD_FAILURE() << "the log does not say that the animation is passed over\n" << run.log;
            continue;
        }
        const size_t line = run.log.rfind('\n', passed);
        EXPECT_NE(run.log.substr(line, passed - line).find(c.file), std::string::npos) << run.log;
    }
}

// Without a main menu nothing is left to show: the front end ends at once,
// saying which file it lacks.
TEST(DamagedData, AFrontEndWithoutItsMainMenuEndsTheRunNamingTheFile)
{
    {
        SCOPED_TRACE("menu.ini");
        const DamagedGame game([](const fs::path& file) { return named(file, "menu.ini"); });
        testing_support::writeFile(game.path() / "menu.ini", std::string("\x01\x7f garbage \"unended\n", 20));
        const e2e::GameRun run = e2e::playLevel(game.path(), "", kQuitAtTheMainMenu);
        EXPECT_EQ(run.result.exitCode, 1) << run.result.output << run.log;
        EXPECT_NE(run.result.output.find("The main menu cannot be shown"), std::string::npos) << run.result.output;
        EXPECT_NE(run.result.output.find("menu.ini"), std::string::npos) << run.result.output;
    }
    {
        SCOPED_TRACE("interface.a");
        const DamagedGame game([](const fs::path& file) { return named(file, "interface.a"); });
        const fs::path original = fs::absolute("game") / "interface.a";
        ASSERT_TRUE(fs::exists(original));
        testing_support::writeFile(game.file(original), firstHalf(original));
        const e2e::GameRun run = e2e::playLevel(game.path(), "", kQuitAtTheMainMenu);
        EXPECT_EQ(run.result.exitCode, 1) << run.result.output << run.log;
        EXPECT_NE(run.result.output.find("The main menu cannot be shown"), std::string::npos) << run.result.output;
        EXPECT_NE(run.result.output.find("interface.a, which is missing or damaged"), std::string::npos)
            << run.result.output;
        // The log says what is wrong with the file itself.
        EXPECT_NE(run.log.find("GUI: interface.a"), std::string::npos) << run.log;
    }
}

// A screen whose package or dialogs are damaged says so in a box naming the
// file, and the player stays where he can go on: on the menu he chose it
// from, or in play. Each run damages one file: a package cut in half, or an
// included dialog file emptied.
TEST(DamagedData, AScreenThatCannotBeShownSaysWhichFileAndThePlayerGoesOn)
{
    using e2e::after;
    using e2e::press;
    const std::string toOptions = press(600, "Down") + press(800, "Down") + press(1000, "Down") + press(1200, "Return");
    const std::string toSound = e2e::kMainMenuToOptions + e2e::click(500, 270, 232);
    const std::string backOnOptions = after("GUI: showing COptionsMenu") + "500 quit\n";
    const std::string backOnMainMenu = after("GUI: showing CMainMenu") + "500 quit\n";
    const std::string toHighScores =
        press(600, "Down") + press(800, "Down") + press(1000, "Down") + press(1200, "Down") + press(1400, "Return");
    struct Case {
        const char* file;  // in the game's folder, or in its folder "menu"
        bool emptied;      // else cut in half
        std::string level, script;
        const char* screen;
        const char* named;  // in the box
        size_t boxes;
    };
    const Case cases[] = {
        {"sound.a", false, "", toSound + after("cannot be shown") + backOnOptions, "CSoundScr", "sound.a", 1},
        {"optionsscr.a", false, "", toOptions + after("cannot be shown") + backOnMainMenu, "COptionsMenu",
         "optionsscr.a", 1},
        {"localnet.a", false, "", press(600, "Down") + press(800, "Return") + after("cannot be shown") + backOnMainMenu,
         "CLocalNetScr", "localnet.a", 1},
        // In play, Esc asks for the game menu: each time the box, and play
        // goes on.
        {"menus.a", false, "EBridgeA",
         after("***gameloop started***") + press(500, "Escape") + after("cannot be shown") + press(500, "Escape") +
             after("cannot be shown") + "500 keydown Right\n1500 keyup Right\n2000 quit\n",
         "CGameMenu", "menus.a", 2},
        {"settings.ini", true, "", toSound + after("cannot be shown") + backOnOptions, "CSoundScr",
         "menu/settings.ini is empty", 1},
        {"scores.ini", true, "", toHighScores + after("cannot be shown") + backOnMainMenu,
         "CHScoreScr", "menu/scores.ini is empty", 1},
        {"network.ini", true, "", press(600, "Down") + press(800, "Return") + after("cannot be shown") + backOnMainMenu,
         "CLocalNetScr", "menu/network.ini is empty", 1},
        // The high scores' picture and animation are set up in code.
        {"hscorescr.res", false, "", toHighScores + after("cannot be shown") + backOnMainMenu, "CHScoreScr",
         "hscorescr:Ihscorescr_bkg is not in hscorescr.res", 1},
        {"hscorescr.a", false, "", toHighScores + after("cannot be shown") + backOnMainMenu, "CHScoreScr",
         "hscorescr:Ahscorescr is not in hscorescr.a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        fs::path original;
        const DamagedGame game([&](const fs::path& file) {
            if (!named(file, c.file))
                return false;
            original = file;
            return true;
        });
        ASSERT_FALSE(original.empty());
        const fs::path damaged = game.path() / fs::relative(original, fs::absolute("game"));
        testing_support::writeFile(damaged, c.emptied ? std::string() : firstHalf(original));
        e2e::PlayOptions options;
        options.arguments = {"-NOINTRO"};
        options.limitSeconds = 60;
        const e2e::GameRun run = e2e::playLevel(game.path(), c.level, c.script, options);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        const std::string box = std::string("The screen ") + c.screen + " cannot be shown";
        EXPECT_EQ(e2e::countOf(run.result.output, box), c.boxes) << run.result.output;
        const size_t at = run.result.output.find(box);
        if (at != std::string::npos)
            EXPECT_NE(run.result.output.find(c.named, at), std::string::npos) << run.result.output;
    }
}

// One changed byte in a saved game's file: the slot is refused with the
// load screen's message, not loaded as another game, and the main menu
// comes back.
TEST(DamagedData, ASavedGameWithAChangedByteIsRefused)
{
    using e2e::after;
    using e2e::press;
    const e2e::UserFolders user;
    const e2e::GameRun saved =
        e2e::playLevel(fs::absolute("game"), "",
                       press(500, "Return") + after("***gameloop started***") + e2e::playToSaveScreen(1000) +
                           "1500 text MINE\n" + press(2000, "Return") + after("Saved MINE") + "1000 quit\n",
                       user.options());
    ASSERT_EQ(saved.result.exitCode, 0) << saved.result.output << saved.log;
    // A letter of the level's name in the saved snapshot: the file still
    // reads as a saved game.
    std::string slot = testing_support::readFile(user.file("savegame.12"));
    const size_t level = slot.rfind("MBridgeA");
    ASSERT_NE(level, std::string::npos);
    slot[level + 1] = 'C';
    testing_support::writeFile(user.file("savegame.12"), slot);

    const e2e::GameRun run = e2e::playLevel(
        fs::absolute("game"), "",
        e2e::kMainMenuToLoadScreen + e2e::click(500, 250, 235) + after("GUI: showing CMainMenu") + "500 quit\n",
        user.options());
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_NE(run.result.output.find("Saved game 12 cannot be loaded"), std::string::npos) << run.result.output;
    EXPECT_EQ(run.log.find("***gameloop started***"), std::string::npos) << run.log;
    EXPECT_EQ(run.log.find("RESTORING"), std::string::npos) << run.log;
    EXPECT_EQ(testing_support::readFile(user.file("savegame.12")), slot);
}

// A player's file that does not read is said once on screen, naming the
// copy that is kept of it, and the game goes on with the defaults.
TEST(DamagedData, ADamagedPlayerFileIsSaidOnceNamingTheKeptCopy)
{
    using e2e::after;
    using e2e::press;
    const std::string toHighScores =
        press(600, "Down") + press(800, "Down") + press(1000, "Down") + press(1200, "Down") + press(1400, "Return");
    struct Case {
        const char* file;
        bool settings;  // in the settings folder, else the data folder
        std::string bytes, script;
    };
    const Case cases[] = {
        {"Mirthwick.cfg", false, "not the game's options", after("GUI: showing CMainMenu") + "300 quit\n"},
        {"user.settings", true, "MIRTHWICK SETTINGS 1\n[Software]\n\"Language\" nonsense\n",
         after("GUI: showing CMainMenu") + "300 quit\n"},
        // The table is read each time its screen opens, and said once.
        {"hscore.log", false, "",
         toHighScores + after("GUI: showing CHScoreScr") + press(500, "Escape") + after("GUI: showing CMainMenu") +
             press(500, "Return") + after("GUI: showing CHScoreScr") + "500 quit\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        e2e::PlayOptions options;
        options.arguments = {"-NOINTRO"};
        options.limitSeconds = 60;
        (c.settings ? options.configFiles : options.userFiles) = {{c.file, c.bytes}};
        const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", c.script, options);
        EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
        EXPECT_EQ(e2e::countOf(run.result.output, " is damaged: "), 1u) << run.result.output;
        EXPECT_NE(run.result.output.find("/" + std::string(c.file) + ".damaged"), std::string::npos)
            << run.result.output;
    }
}
