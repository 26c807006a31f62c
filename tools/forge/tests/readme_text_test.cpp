/*
 * Turns a Markdown readme into plain text for players and compares the result whole, line ends
 * included. Headings gain an underline, code fences become an indent of four spaces and tables
 * become padded columns, with CRLF after each line. The first test runs through a readme with
 * parts that must be left out, the second through a code block and a table that could be cut short
 * by mistake.
 */
#include "tools/forge/writers/readme_text.h"

#include <gtest/gtest.h>

namespace {

TEST(ReadmeText, ThePlayersPartBecomesText)
{
    // The section "Where things are" is dropped with its text, though the similar "Where the game
    // keeps things" stays. The text ends at "For developers", here without a blank line before it.
    const std::string markdown = "# Game\n"
                                 "\n"
                                 "Run `./play` to start.\n"
                                 "\n"
                                 "```\n"
                                 "./play -windowed\n"
                                 "```\n"
                                 "\n"
                                 "## Playing\n"
                                 "\n"
                                 "| key | does |\n"
                                 "|---|---|\n"
                                 "| `Ctrl` | jump |\n"
                                 "| Left, Right | walk |\n"
                                 "\n"
                                 "### Where the game keeps things\n"
                                 "\n"
                                 "## Where things are\n"
                                 "\n"
                                 "Folders of the source.\n"
                                 "\n"
                                 "## Network play\n"
                                 "\n"
                                 "Four players.\n"
                                 "## For developers\n"
                                 "\n"
                                 "Tests.\n";
    // An underline is as long as its heading, with =, - or ~ for levels one to three. Columns
    // start two spaces after the widest cell: "Left, Right" has 11 characters, so the second
    // column begins at offset 13.
    EXPECT_EQ(forge::readmeText(markdown), "Game\r\n"
                                           "====\r\n"
                                           "\r\n"
                                           "Run ./play to start.\r\n"
                                           "\r\n"
                                           "    ./play -windowed\r\n"
                                           "\r\n"
                                           "Playing\r\n"
                                           "-------\r\n"
                                           "\r\n"
                                           "key          does\r\n"
                                           "Ctrl         jump\r\n"
                                           "Left, Right  walk\r\n"
                                           "\r\n"
                                           "Where the game keeps things\r\n"
                                           "~~~~~~~~~~~~~~~~~~~~~~~~~~~\r\n"
                                           "\r\n"
                                           "Network play\r\n"
                                           "------------\r\n"
                                           "\r\n"
                                           "Four players.\r\n");
}

// A heading inside a code block is code, and a table at the end of the text
// is kept.
TEST(ReadmeText, CodeAndALastTableStayWhole)
{
    EXPECT_EQ(forge::readmeText("```\n## For developers\n```\n| a | b |\n| c | dd |"),
              "    ## For developers\r\na  b\r\nc  dd\r\n");
}

}  // namespace
