// The log speaks of this system: a saved game's line names the file as it
// lies in the user folder, and the sound output's format is said once.
#include "tests/e2e/user_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using e2e::after;
using e2e::press;

TEST(LogWords, TheLogNamesTheSavedFilesPathAndTheSoundFormatOnce)
{
    const e2e::UserFolders user;
    // A new game (the display changes from the menus' mode to the game's
    // and back for the game menu), saved.
    const std::string script = press(500, "Return") + after("***gameloop started***") +
                               e2e::playToSaveScreen(1000) + "500 text KEEP\n" + press(1000, "Return") +
                               after("Saved KEEP") + "500 quit\n";
    const e2e::GameRun run = e2e::playLevel(fs::absolute("game"), "", script, user.options());
    EXPECT_EQ(run.result.exitCode, 0) << run.result.output << run.log;

    const std::string mark = "Saving to ";
    const size_t at = run.log.find(mark);
    ASSERT_NE(at, std::string::npos) << run.log;
    const std::string path = run.log.substr(at + mark.size(), run.log.find('\r', at) - at - mark.size());
    EXPECT_EQ(fs::path(path).parent_path(), user.file("").parent_path()) << run.log;
    EXPECT_EQ(fs::path(path).filename().string().rfind("savegame.", 0), 0u) << path;
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_EQ(run.log.find("\\savegame"), std::string::npos) << run.log;

    EXPECT_EQ(e2e::countOf(run.log, "SND: Sound output 22050 Hz, 16-bit, stereo, through the dummy audio driver"),
              1u)
        << run.log;
}

}  // namespace
