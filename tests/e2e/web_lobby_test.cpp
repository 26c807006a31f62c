// The network screen's internet choice where the web lobby's page cannot be
// opened (no browser): the game tells the player so in a message box and
// stays on the screen, whose choices work as before.
#include "tests/e2e/user_folders.h"
#include "tests/support/scoped_env.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2e::after;
using e2e::press;

TEST(WebLobby, APageThatCannotBeOpenedIsSaidAndThePlayerStaysOnTheScreen)
{
    // An xdg-open that finds no browser, as on a machine without a desktop.
    testing_support::TempDir bin;
    {
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\necho 'xdg-open: no method available for opening' \"$1\" >&2\nexit 3\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    const testing_support::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");

    testing_support::TempDir shots;
    const fs::path failed = shots / "failed.bmp", before = shots / "before.bmp";
    // Network, then the internet item; after the box, Esc leaves the screen.
    const std::string script = after("GUI: showing CMainMenu") + press(300, "Down") + press(600, "Return") +
                               after("GUI: showing CLocalNetScr") + e2e::shot(1500, before) +
                               press(1700, "Down") + press(1900, "Return") + after("could not be opened") +
                               e2e::shot(2500, failed) + press(2700, "Escape") + after("GUI: showing CMainMenu") +
                               "500 quit\n";
    e2e::PlayOptions options;
    options.arguments = {"-NOINTRO"};
    const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", script, options);
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;
    EXPECT_NE(run.result.output.find("[Information]\nThe web lobby's page http"), std::string::npos)
        << run.result.output;
    EXPECT_NE(run.result.output.find("You must have a web browser installed to view HTML pages"), std::string::npos)
        << run.result.output;
    // The program did not end at the choice: Esc led back to the main menu.
    EXPECT_EQ(e2e::countOf(run.log, "GUI: showing CMainMenu"), 2u) << run.log;
    EXPECT_EQ(run.log.find("RequestQuit"), std::string::npos) << run.log;

    // The screen shows its choices again, as before the choice.
    const e2e::Shot a(before), b(failed);
    ASSERT_TRUE(a.valid() && b.valid()) << run.log;
    EXPECT_LT(e2e::differingIn(a, b, 0, 0, 640, 480), 640 * 480 / 20);
}

}  // namespace
