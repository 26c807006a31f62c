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
// files it names.
class DamagedGame {
public:
    explicit DamagedGame(const std::function<bool(const fs::path&)>& damage)
    {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::absolute("game"))) {
            const fs::path copy = folder_ / entry.path().filename();
            if (!entry.is_regular_file() || !damage(entry.path()))
                fs::create_symlink(entry.path(), copy);
        }
    }
    const fs::path& path() const { return folder_.path(); }
    fs::path file(const fs::path& original) const { return folder_ / original.filename(); }

private:
    testing_support::TempDir folder_;
};

std::string firstHalf(const fs::path& file)
{
    const std::string bytes = testing_support::readFile(file);
    return bytes.substr(0, bytes.size() / 2);
}

bool named(const fs::path& file, const std::string& name) { return e2e::lowered(file.filename().string()) == name; }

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
        EXPECT_NE(run.result.output.find(" could not be loaded", at), std::string::npos) << run.result.output;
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
