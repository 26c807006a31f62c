// The game ships the readme that its Help menu opens: the players' part of
// README.md as text, beside the game.
#include "tests/support/testing.h"
#include "tools/forge/writers/readme_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(PlayersReadme, TheGameFolderHoldsThePlayersPartOfTheReadme)
{
    const std::filesystem::path shipped = std::filesystem::absolute("game") / "readme.txt";
    ASSERT_TRUE(std::filesystem::exists(shipped));
    const std::string text = testing_support::readFile(shipped);
    EXPECT_EQ(text, forge::readmeText(testing_support::readFile(std::filesystem::path(MW_SOURCE_DIR) / "README.md")));
    for (const char* part : {"Playing\r\n-------\r\n", "Command line\r\n", "Network play\r\n", "The sample world\r\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part;
    for (const char* part : {"For developers", "Where things are", "`"})
        EXPECT_EQ(text.find(part), std::string::npos) << part;
}
