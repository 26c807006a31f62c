// Games saved away from the main path and loaded after a restart, played on
// as a player would: saved in the bonus room, loaded, the room left through
// its exit, and on through the next level change and the one after; the
// same in the gun deck, the poop deck's detour; and a game of two players
// taking turns, saved while the first is in the bonus room, after which the
// turn comes back to the second player in his own level. Each level that
// loads is checked for what it holds: the stored level, rebuilt with the
// objects that were stored when the player left it, or the level from its
// own start.
#include "tests/e2e/route_script.h"
#include "tests/e2e/routes_early.h"
#include "tests/e2e/routes_late.h"
#include "tests/e2e/user_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using e2e::lowered;
using namespace e2e::route;

// The load button of the load screen, which loads the slot in the middle of
// the reel: the one saved last.
constexpr int kLoadX = 250, kLoadY = 235;
// A run that goes wrong waits for a level that never comes; it is stopped
// well before the usual limit.
constexpr unsigned kRunLimit = 240;

// The lines that save the game under `name` once the section's level has
// played `at` ms, and end the run.
std::string saveAndQuit(int at, const std::string& name)
{
    return e2e::playToSaveScreen(at) + "1500 text " + name + "\n" + e2e::press(2000, "Return") +
           e2e::after("Saved " + name) + "1000 quit\n";
}

// The sections of a route up to (not with) the one whose cue holds `cue`.
std::vector<Section> until(const std::vector<Section>& route, const std::string& cue)
{
    std::vector<Section> part;
    for (const Section& section : route) {
        if (lowered(section.cue).find(lowered(cue)) != std::string::npos)
            break;
        part.push_back(section);
    }
    return part;
}

// The sections of a route from the one whose cue holds `cue` on.
std::vector<Section> from(const std::vector<Section>& route, const std::string& cue)
{
    std::vector<Section> part;
    for (const Section& section : route)
        if (!part.empty() || lowered(section.cue).find(lowered(cue)) != std::string::npos)
            part.push_back(section);
    return part;
}

// A section that lets go of the keys held and waits for `cue`; what
// follows is timed from it.
std::string awaiting(const std::string& cue, const std::vector<Section>& before)
{
    return scriptOf(before + std::vector<Section>{{cue, {}}});
}

// The word that ends a life without costing one: the turn passes.
Steps rewind(int at)
{
    Steps steps;
    for (const char* key : {"K", "V", "R", "E", "W", "I", "N", "D"}) {
        steps = steps + hold(key, at, at + 40);
        at += 100;
    }
    return steps;
}

// What happened to a level from its loading line to its game loop's start.
struct LevelStart {
    std::string level;  // the file, in small letters
    size_t at;          // where its loading line stands in the log
    int restored;       // the objects it was rebuilt with, -1 when it was not
};

std::vector<LevelStart> levelStarts(const std::string& log)
{
    std::vector<LevelStart> starts;
    const std::string mark = "Loading Level ", restoring = "RESTORING ", started = "***gameloop started***";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
        const size_t name = at + mark.size();
        LevelStart start{lowered(log.substr(name, log.find_first_of("\r\n", name) - name)), at, -1};
        const size_t loop = log.find(started, at);
        const size_t restore = log.find(restoring, at);
        if (restore != std::string::npos && restore < loop)
            start.restored = std::atoi(log.c_str() + restore + restoring.size());
        starts.push_back(start);
    }
    return starts;
}

std::vector<std::string> levelsOf(const std::vector<LevelStart>& starts)
{
    std::vector<std::string> levels;
    for (const LevelStart& start : starts)
        levels.push_back(start.level);
    return levels;
}

// The objects of the last level snapshot stored before `at`.
int storedBefore(const std::string& log, size_t at)
{
    const std::string storing = "STORING ";
    const size_t found = log.rfind(storing, at);
    return found == std::string::npos ? -1 : std::atoi(log.c_str() + found + storing.size());
}

// Whose turn each level start was, by the "**PlayerN**" line before it (1
// when there is none).
int playerAt(const std::string& log, size_t at)
{
    const std::string mark = "**Player";
    const size_t found = log.rfind(mark, at);
    return found == std::string::npos ? 1 : std::atoi(log.c_str() + found + mark.size());
}

void expectCleanRun(const e2e::GameRun& run, const e2e::UserFolders& user)
{
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_EQ(run.log.find("Application notified message"), std::string::npos) << run.log;
    EXPECT_EQ(user.leftovers(), std::vector<std::string>{});
}

e2e::PlayOptions optionsOf(const e2e::UserFolders& user, std::vector<std::string> more = {})
{
    e2e::PlayOptions options = user.options();
    options.arguments.insert(options.arguments.end(), more.begin(), more.end());
    options.limitSeconds = kRunLimit;
    return options;
}

// From the main menu of a new start, the last saved game is loaded.
std::string loadLastSaved()
{
    return e2e::kMainMenuToLoadScreen + e2e::click(600, kLoadX, kLoadY);
}

TEST(LoadedGameRun, AGameSavedInTheBonusRoomReturnsFromItAndGoesOnThroughTheNextWorld)
{
    const e2e::UserFolders user;
    const std::vector<Section> route = e2e::earlyWorlds('e');

    // Into the dining room's star door; the game is saved as soon as the
    // pantry has loaded.
    const std::string inRoom = loading('e', "DiningX");
    const e2e::GameRun saved =
        e2e::playLevel(fs::absolute("game"), "EDiningA",
                       awaiting(inRoom, {from(route, loading('e', "DiningA")).front()}) + saveAndQuit(214, "PANTRY"),
                       optionsOf(user, {"-EASY"}));
    expectCleanRun(saved, user);
    const std::vector<LevelStart> before = levelStarts(saved.log);
    ASSERT_EQ(levelsOf(before), (std::vector<std::string>{"edininga.lvl", "ediningx.lvl"})) << saved.log;
    const int leftWith = storedBefore(saved.log, before[1].at);
    ASSERT_GT(leftWith, 0) << saved.log;

    // A restart loads it; the pantry is played to its exit, the dining
    // room goes on from its star door to its exit, the galley to its exit,
    // and the First Class's scoreboard leads to the Iceberg.
    const std::vector<Section> onwards = from(route, inRoom);
    const e2e::GameRun loaded =
        e2e::playLevel(fs::absolute("game"), "",
                       loadLastSaved() + scriptOf(onwards + std::vector<Section>{{loading('e', "IceA"), {{1000, "quit"}}}}),
                       optionsOf(user));
    expectCleanRun(loaded, user);
    const std::vector<LevelStart> after = levelStarts(loaded.log);
    ASSERT_EQ(levelsOf(after), (std::vector<std::string>{"ediningx.lvl", "edininga.lvl", "ediningb.lvl", "eicea.lvl"}))
        << loaded.log;
    EXPECT_GT(after[0].restored, 0) << "the saved game\n" << loaded.log;
    EXPECT_EQ(after[1].restored, leftWith) << "the dining room as the player left it\n" << loaded.log;
    EXPECT_EQ(after[2].restored, -1) << "the galley from its start\n" << loaded.log;
    EXPECT_EQ(after[3].restored, -1) << "the hold from its start\n" << loaded.log;
    EXPECT_EQ(loaded.log.find("Warping to beginning"), std::string::npos) << loaded.log;
}

TEST(LoadedGameRun, AGameSavedInTheDetourReturnsFromItAndGoesOnThroughTheNextWorld)
{
    const e2e::UserFolders user;
    const std::vector<Section> route = e2e::pastTheHold('e');

    // Back through the poop deck's second door to the gun deck, where the
    // game is saved as soon as it has loaded.
    const std::string inDetour = loading('e', "icez");
    const e2e::GameRun saved = e2e::playLevel(
        fs::absolute("game"), "EIceC", awaiting(inDetour, until(route, inDetour)) + saveAndQuit(214, "GUNDECK"),
        optionsOf(user, {"-EASY"}));
    expectCleanRun(saved, user);
    const std::vector<LevelStart> before = levelStarts(saved.log);
    ASSERT_EQ(levelsOf(before), (std::vector<std::string>{"eicec.lvl", "eicez.lvl"})) << saved.log;
    const int leftWith = storedBefore(saved.log, before[1].at);
    ASSERT_GT(leftWith, 0) << saved.log;

    // A restart loads it; the gun deck is played to its door up, the poop
    // deck on from its second door to its exit, and the Iceberg's
    // scoreboard leads to the Movie Sets. The crabs at the poop deck's exit
    // turn at random, from the game's tick count: coming back at another
    // tick than the route through a whole game does, Pim throws faster and
    // on until they are gone.
    std::vector<Section> onwards = until(from(route, inDetour), loading('e', "setsb"));
    onwards[1].steps = press("Right", 614) + taps("Space", 914, 10415, 500, 80);
    const e2e::GameRun loaded = e2e::playLevel(
        fs::absolute("game"), "",
        loadLastSaved() + scriptOf(onwards + std::vector<Section>{{loading('e', "setsb"), {{1000, "quit"}}}}),
        optionsOf(user));
    expectCleanRun(loaded, user);
    const std::vector<LevelStart> after = levelStarts(loaded.log);
    ASSERT_EQ(levelsOf(after), (std::vector<std::string>{"eicez.lvl", "eicec.lvl", "esetsb.lvl"})) << loaded.log;
    EXPECT_GT(after[0].restored, 0) << "the saved game\n" << loaded.log;
    EXPECT_EQ(after[1].restored, leftWith) << "the poop deck as the player left it\n" << loaded.log;
    EXPECT_EQ(after[2].restored, -1) << "Drovel's set from its start\n" << loaded.log;
    EXPECT_EQ(loaded.log.find("Warping to beginning"), std::string::npos) << loaded.log;
}

// Two players taking turns, started from the main menu's Multiplayer item:
// the first gives the turn away at once, the second plays the first deck
// and gives it back from the foredeck; the first plays on into the bonus
// room, where the game is saved. Loaded after a restart, the first leaves
// the room, is back in the dining room and gives the turn away: the second
// goes on in his foredeck as he left it, to its exit and the next world.
TEST(LoadedGameRun, AfterALoadTheTurnComesBackToTheOtherPlayersOwnGame)
{
    const e2e::UserFolders user;
    constexpr char d = 'm';
    const std::vector<Section> route = e2e::earlyWorlds(d);
    const std::vector<Section> firstDeck = {route[0]};
    const std::string foredeck = loading(d, "BridgeB"), dining = loading(d, "DiningA"), inRoom = loading(d, "DiningX");

    std::vector<Section> play = {{showing("CMainMenu"), hold("Down", 300, 350) + hold("Return", 600, 650)},
                                 {showing("CLocalNetScr"), hold("Return", 600, 650)},
                                 {loading(d, "BridgeA"), rewind(400)},
                                 {"**Player2**", {}}};
    play = play + firstDeck + std::vector<Section>{{foredeck, rewind(400)}, {"**Player1**", {}}};
    play = play + firstDeck + from(until(route, inRoom), foredeck);
    const e2e::GameRun saved =
        e2e::playLevel(fs::absolute("game"), "", awaiting(inRoom, play) + saveAndQuit(214, "TWO"), optionsOf(user));
    expectCleanRun(saved, user);
    const std::vector<LevelStart> before = levelStarts(saved.log);
    ASSERT_EQ(levelsOf(before), (std::vector<std::string>{"mbridgea.lvl", "mbridgea.lvl", "mbridgeb.lvl", "mbridgea.lvl",
                                                          "mbridgeb.lvl", "mdininga.lvl", "mdiningx.lvl"}))
        << saved.log;
    // The second player's game was stored when he gave the turn away, the
    // first's when he went into the bonus room.
    const int secondLeftWith = storedBefore(saved.log, before[3].at);
    const int firstLeftWith = storedBefore(saved.log, before[6].at);
    ASSERT_GT(secondLeftWith, 0) << saved.log;
    ASSERT_GT(firstLeftWith, 0) << saved.log;

    const std::vector<Section> afterLoad = {from(route, inRoom).front(), {dining, rewind(400)}, {"**Player2**", {}}};
    const std::vector<Section> secondGoesOn = {from(route, foredeck).front(), scoreboard(), {dining, {{1000, "quit"}}}};
    const e2e::GameRun loaded = e2e::playLevel(fs::absolute("game"), "",
                                               loadLastSaved() + scriptOf(afterLoad + secondGoesOn), optionsOf(user));
    expectCleanRun(loaded, user);
    const std::vector<LevelStart> after = levelStarts(loaded.log);
    ASSERT_EQ(levelsOf(after), (std::vector<std::string>{"mdiningx.lvl", "mdininga.lvl", "mbridgeb.lvl", "mdininga.lvl"}))
        << loaded.log;
    std::vector<int> players;
    for (const LevelStart& start : after)
        players.push_back(playerAt(loaded.log, start.at));
    EXPECT_EQ(players, (std::vector<int>{1, 1, 2, 2})) << loaded.log;
    EXPECT_GT(after[0].restored, 0) << loaded.log;
    EXPECT_EQ(after[1].restored, firstLeftWith) << "the dining room as the first player left it\n" << loaded.log;
    EXPECT_EQ(after[2].restored, secondLeftWith) << "the foredeck as the second player left it\n" << loaded.log;
    EXPECT_EQ(after[3].restored, -1) << "the second player's dining room from its start\n" << loaded.log;
}

}  // namespace
