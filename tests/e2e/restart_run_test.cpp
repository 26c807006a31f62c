// Saved games across restarts, played as a player would: a game saved from
// the game menu under a typed name shows on the load screen of the next run
// and goes on where it was saved; a save over that slot replaces it; and a
// damaged slot file is refused while the menu stays usable.
#include "tests/e2e/user_folders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using e2e::after;
using e2e::click;
using e2e::press;
using e2e::shot;

// The slot that a first save goes into, and the load button.
constexpr int kSlot = 12;
constexpr int kActionX = 250, kActionY = 235;

// From the main menu to the load screen, whose load button then loads the
// slot in the middle of the reel; `thenInPlay` runs once play has started.
std::string loadFromMainMenu(const fs::path& screen, const std::string& thenInPlay)
{
    return e2e::kMainMenuToLoadScreen + shot(500, screen) + click(600, kActionX, kActionY) +
           after("***gameloop started***") + thenInPlay;
}

// Esc in play, then Save in the game menu; `name` is typed after `erase`
// backspaces over the slot's old name, and Enter saves.
std::string saveFromGameMenu(int at, int erase, const std::string& name)
{
    std::string script = e2e::playToSaveScreen(at);
    for (int i = 0; i < erase; ++i)
        script += press(500 + 100 * i, "Backspace");
    return script + "1500 text " + name + "\n" + press(2000, "Return") + after("Saved " + name) + "1000 quit\n";
}

e2e::GameRun play(const e2e::UserFolders& user, const std::string& script)
{
    e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", script, user.options());
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_EQ(user.leftovers(), std::vector<std::string>{});
    return run;
}

TEST(RestartRun, AGameSavedInPlayLoadsAfterARestartWhereItWasAndASaveOverItReplacesIt)
{
    const e2e::UserFolders user;
    const std::string slotFile = "savegame." + std::to_string(kSlot);

    // A new game: the player runs right along the deck, and the game is
    // saved as "ROUND ONE".
    const e2e::GameRun first = play(user, press(500, "Return") + after("***gameloop started***") +
                                              "1000 keydown Right\n3000 keyup Right\n" +
                                              shot(3500, user.shot("saved1.bmp")) +
                                              saveFromGameMenu(4000, 0, "ROUND ONE"));
    const std::string index1 = testing_support::readFile(user.file("savegame.log"));
    const std::string slot1 = testing_support::readFile(user.file(slotFile));
    EXPECT_NE(index1.find("string Game12 \"ROUND ONE\""), std::string::npos) << index1;
    EXPECT_NE(index1.find("string Level12 \"MBridgeA\""), std::string::npos) << index1;
    EXPECT_NE(index1.find("int lastSavedSlot 12"), std::string::npos) << index1;
    EXPECT_GT(slot1.size(), 1000u);

    // A restart loads it: the saved level comes back with the player where
    // he was. Running on, the game is saved again over the same slot.
    const e2e::GameRun second =
        play(user, loadFromMainMenu(user.shot("reel1.bmp"), shot(1000, user.shot("loaded1.bmp")) +
                                                                "1500 keydown Right\n3000 keyup Right\n" +
                                                                shot(3500, user.shot("saved2.bmp")) +
                                                                saveFromGameMenu(4000, 9, "ROUND TWO")));
    EXPECT_EQ(e2e::countOf(second.log, "Loading Level MBridgeA.lvl"), 1u) << second.log;
    EXPECT_NE(second.log.find("RESTORING"), std::string::npos) << second.log;
    const std::string index2 = testing_support::readFile(user.file("savegame.log"));
    EXPECT_NE(index2.find("string Game12 \"ROUND TWO\""), std::string::npos) << index2;
    EXPECT_EQ(index2.find("ROUND ONE"), std::string::npos) << index2;
    EXPECT_EQ(e2e::countOf(index2, "string Game"), 1u) << index2;
    EXPECT_NE(testing_support::readFile(user.file(slotFile)), slot1);

    // The third run finds the second save.
    const e2e::GameRun third =
        play(user, loadFromMainMenu(user.shot("reel2.bmp"), shot(1000, user.shot("loaded2.bmp")) + "1500 quit\n"));
    EXPECT_EQ(e2e::countOf(third.log, "Loading Level MBridgeA.lvl"), 1u) << third.log;

    // A new game's start, to tell the saved places from it.
    const e2e::UserFolders fresh;
    play(fresh, press(500, "Return") + after("***gameloop started***") + shot(1000, fresh.shot("start.bmp")) +
                    "1500 quit\n");

    const e2e::Shot saved1(user.shot("saved1.bmp")), loaded1(user.shot("loaded1.bmp")), saved2(user.shot("saved2.bmp")),
        loaded2(user.shot("loaded2.bmp")), reel1(user.shot("reel1.bmp")), reel2(user.shot("reel2.bmp")),
        start(fresh.shot("start.bmp"));
    for (const e2e::Shot* frame : {&saved1, &loaded1, &saved2, &loaded2, &reel1, &reel2, &start})
        ASSERT_TRUE(frame->valid());
    EXPECT_GT(e2e::deckChanges(start, saved1), 5000);
    EXPECT_LT(e2e::deckChanges(saved1, loaded1), 500);
    EXPECT_GT(e2e::deckChanges(saved1, saved2), 5000);
    EXPECT_LT(e2e::deckChanges(saved2, loaded2), 500);
    // The reel's middle row shows the slot's name, and only that changed.
    EXPECT_GT(e2e::differingIn(reel1, reel2, 356, 225, 516, 262), 50);
    EXPECT_LT(e2e::differingIn(reel1, reel2, 0, 0, 300, 480), 100);
}

// Kills the game once the save screen has opened and the n-th temporary
// file of a write shows in the user folder: the name of such a file holds
// the writer's process id. Gives up when the run ends first.
class KillDuringSave {
public:
    KillDuringSave(const fs::path& folder, size_t nth) : thread_([this, folder, nth] { watch(folder, nth); }) {}
    ~KillDuringSave()
    {
        stop_ = true;
        thread_.join();
    }
    void stop() { stop_ = true; }
    bool killed() const { return killed_; }

private:
    void watch(const fs::path& folder, size_t nth)
    {
        bool armed = false;
        std::set<std::string> seen;
        while (!stop_ && !killed_) {
            if (!armed) {
                armed = testing_support::readFile(folder / "Mirthwick.log").find("GUI: showing CLoadGameScr") !=
                        std::string::npos;
                continue;
            }
            std::error_code error;
            for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
                 it.increment(error)) {
                const std::string name = it->path().filename().string();
                if (!name.starts_with(".mw-") || !name.ends_with(".tmp") || !seen.insert(name).second ||
                    seen.size() != nth)
                    continue;
                const int pid = std::atoi(name.c_str() + 4);
                if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                    killed_ = true;
                break;
            }
        }
    }

    std::atomic<bool> stop_{false}, killed_{false};
    std::thread thread_;
};

// A save over a slot killed while its files are written: at the next start
// the slot holds the old save or the new one, whole, and loads; no
// temporary file is left. The save writes three files, one after another;
// each run kills it during another.
TEST(RestartRun, ASaveKilledMidwayLeavesTheOldOrTheNewSaveWhole)
{
    for (size_t nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE("killed at write " + std::to_string(nth));
        const e2e::UserFolders user;
        play(user, press(500, "Return") + after("***gameloop started***") + shot(500, user.shot("old.bmp")) +
                       saveFromGameMenu(1000, 0, "OLD"));
        const std::string oldSlot = testing_support::readFile(user.file("savegame.12"));

        const std::string script = press(500, "Return") + after("***gameloop started***") +
                                   "500 keydown Right\n2500 keyup Right\n" + shot(3000, user.shot("new.bmp")) +
                                   saveFromGameMenu(3500, 3, "NEW");
        e2e::GameRun killed;
        bool wasKilled = false;
        {
            // The first run's log goes, so that only this run's save screen
            // arms the killer.
            fs::remove(user.file("Mirthwick.log"));
            KillDuringSave killer(user.file(""), nth);
            killed = e2e::playLevel(fs::absolute("game"), "", script, user.options());
            killer.stop();
            wasKilled = killer.killed();
        }
        EXPECT_EQ(killed.result.signal, wasKilled ? SIGKILL : 0) << killed.result.output;

        const e2e::GameRun restart = e2e::playLevel(
            fs::absolute("game"), "",
            loadFromMainMenu(user.shot("reel.bmp"), shot(1000, user.shot("loaded.bmp")) + "1500 quit\n"),
            user.options());
        EXPECT_EQ(restart.result.exitCode, 0) << restart.result.output << restart.log;
        EXPECT_EQ(user.leftovers(), std::vector<std::string>{});
        EXPECT_NE(restart.log.find("RESTORING"), std::string::npos) << restart.log;
        const std::string index = testing_support::readFile(user.file("savegame.log"));
        const bool isNew = index.find("string Game12 \"NEW\"") != std::string::npos;
        EXPECT_TRUE(isNew || index.find("string Game12 \"OLD\"") != std::string::npos) << index;
        EXPECT_EQ(index.find("section saving"), std::string::npos) << index;
        if (!isNew) {
            EXPECT_EQ(testing_support::readFile(user.file("savegame.12")), oldSlot);
        }
        const e2e::Shot loaded(user.shot("loaded.bmp")), saved(user.shot(isNew ? "new.bmp" : "old.bmp"));
        ASSERT_TRUE(loaded.valid() && saved.valid());
        EXPECT_LT(e2e::deckChanges(saved, loaded), 500);
    }
}

// A slot whose file is damaged: the load is refused with a message and the
// main menu comes back, from which a new game starts; the file stays.
TEST(RestartRun, ADamagedSlotIsRefusedAndTheMenuStaysUsable)
{
    const e2e::UserFolders user;
    std::string garbage(3000, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(i * 7919 % 251);
    e2e::PlayOptions options = user.options();
    options.userFiles = {
        {"savegame.log", "section app\n\nstring Level1 \"MBridgeA\"\nstring Game1 \"BROKEN\"\nint lastSavedSlot 1\n"},
        {"savegame.1", garbage}};
    const std::string script = e2e::kMainMenuToLoadScreen + click(500, kActionX, kActionY) +
                               after("GUI: showing CMainMenu") + press(500, "Up") + press(700, "Up") +
                               press(900, "Return") + after("***gameloop started***") + "1000 quit\n";
    const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", script, options);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_NE(run.log.find("Saved game 1 cannot be loaded"), std::string::npos) << run.log;
    EXPECT_EQ(e2e::countOf(run.log, "***gameloop started***"), 1u) << run.log;
    EXPECT_EQ(run.log.find("RESTORING"), std::string::npos) << run.log;
    EXPECT_EQ(testing_support::readFile(user.file("savegame.1")), garbage);
}

}  // namespace
