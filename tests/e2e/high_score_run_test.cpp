// Scripted games that end in the high-score table. Tobbo runs right from
// the first dining room without a jump: through the bonus room, back into
// the dining room and on into the last room, where he falls until no life
// is left. The final scoreboard shows his 6100 points; "Control Booth"
// leads to the name entry, where his score goes into the built-in table
// above its 5000, and the name typed is kept in "hscore.log". The next
// game, in the same user folder, reads that table: its equal score goes in
// below the first one. (The sample world
// has no main menu yet, so each game ends the program after the entry.)
#include "tests/e2e/game_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace {

// The game over, Enter on the final scoreboard's "Control Booth" 7 s after
// it opens; then `entry`, a script of the name entry timed from its screen.
std::string gameOverThen(const std::string& entry)
{
    return "500 keydown Left Shift\n500 keydown Right\n"
           "after GUI: showing CFinalScoreboardScr\n"
           "0 keyup Right\n0 keyup Left Shift\n"
           "7000 keydown Return\n7100 keyup Return\n"
           "after GUI: showing CHScoreScr\n" +
           entry;
}

std::string enter(int at) { return std::to_string(at) + " keydown Return\n" + std::to_string(at + 100) + " keyup Return\n"; }

std::string shot(int at, const std::filesystem::path& file) { return std::to_string(at) + " shot " + file.string() + "\n"; }

// Entry rank of the table in the user folder: {name, score}.
std::pair<std::string, std::string> entryOf(std::string table, int rank)
{
    std::erase(table, '\r');
    auto value = [&](const char* section) {
        const size_t from = table.find(std::string("section ") + section + "\n");
        if (from == std::string::npos)
            return std::string("(no section)");
        const std::string key = "\nstring " + std::to_string(rank) + " \"";
        const size_t at = table.find(key, from);
        const size_t next = table.find("\nsection ", from + 1);
        if (at == std::string::npos || (next != std::string::npos && at > next))
            return std::string("(missing)");
        const size_t start = at + key.size();
        return table.substr(start, table.find('"', start) - start);
    };
    return {value("highscorename"), value("highscore")};
}

TEST(HighScoreRun, ANewHighScoreIsNamedKeptAndReadByTheNextGame)
{
    testing_support::TempDir user, shots;
    const std::filesystem::path table = user / "mirthwick" / "hscore.log";
    const e2e::PlayOptions options{.dataHome = user.path()};

    // A quote cannot go into a name: the table's text form has no escapes.
    // Enter in the name cell keeps the name, Enter on Done ends the entry.
    const e2e::GameRun first = e2e::playLevel(
        std::filesystem::absolute("game"), "EDiningA",
        gameOverThen(shot(1000, shots / "asked.bmp") + "2000 text A\"da\n" + shot(2500, shots / "typed.bmp") +
                     enter(3000) + shot(3500, shots / "kept.bmp") + enter(4000) + "6000 quit\n"),
        options);
    ASSERT_EQ(first.result.exitCode, 0) << first.result.output << first.log;
    const size_t over = first.log.find("quit reason 5");
    ASSERT_NE(over, std::string::npos) << "the game did not end\n" << first.log;
    EXPECT_NE(first.log.find("ehscore.res", over), std::string::npos) << first.log;
    std::string stored = testing_support::readFile(table);
    EXPECT_EQ(entryOf(stored, 8), std::make_pair(std::string("Pludge"), std::string("10000"))) << stored;
    EXPECT_EQ(entryOf(stored, 9), std::make_pair(std::string("Ada"), std::string("6100"))) << stored;
    EXPECT_EQ(entryOf(stored, 10), std::make_pair(std::string("Fizbet"), std::string("5000"))) << stored;
    EXPECT_EQ(stored.find("Gorm"), std::string::npos) << stored;

    const e2e::Shot asked(shots / "asked.bmp"), typed(shots / "typed.bmp"), kept(shots / "kept.bmp");
    ASSERT_TRUE(asked.valid() && typed.valid() && kept.valid());
    // The name appears in the table's grid as it is typed; once it is kept
    // the sign above the table changes from the name to the high score.
    EXPECT_GT(e2e::differingIn(asked, typed, 240, 145, 430, 400), 20);
    EXPECT_GT(e2e::differingIn(typed, kept, 178, 49, 462, 110), 1000);

    // The same game again: an empty name is kept as "UNKNOWN", below the
    // equal score of the first game.
    const e2e::GameRun second = e2e::playLevel(std::filesystem::absolute("game"), "EDiningA",
                                               gameOverThen(enter(1000) + enter(2000) + "4000 quit\n"), options);
    ASSERT_EQ(second.result.exitCode, 0) << second.result.output << second.log;
    stored = testing_support::readFile(table);
    EXPECT_EQ(entryOf(stored, 9), std::make_pair(std::string("Ada"), std::string("6100"))) << stored;
    EXPECT_EQ(entryOf(stored, 10), std::make_pair(std::string("UNKNOWN"), std::string("6100"))) << stored;
    EXPECT_EQ(stored.find("Fizbet"), std::string::npos) << stored;
}

}  // namespace
