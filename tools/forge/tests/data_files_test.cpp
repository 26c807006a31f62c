/*
 * Checks that a macro file reads back as written and is refused when its length or header is
 * wrong, and that language strings are split from text and laid out byte for byte as expected.
 */
#include "tools/forge/writers/language_file.h"
#include "tools/forge/writers/macro_file.h"

#include <gtest/gtest.h>

TEST(MacroFile, ReadsBackWhatWasWrittenAndRefusesOtherLengths)
{
    forge::MacroFile macro{"13  ", "LEVEL2.Q7L", 1, 0, {201, 202, 200}, {0x0100, 0x0901, 0x01F1}};
    std::string bytes = forge::writeMacroFile(macro);
    // Three start tags and three entries add 12 and 6 bytes to the fixed 52.
    ASSERT_EQ(bytes.size(), 52u + 12 + 6);
    forge::MacroFile back;
    ASSERT_EQ(forge::readMacroFile(bytes, back), "");
    EXPECT_EQ(back.version, "13  ");
    EXPECT_EQ(back.levelName, "LEVEL2.Q7L");
    EXPECT_EQ(back.startTags, macro.startTags);
    EXPECT_EQ(back.entries, macro.entries);

    EXPECT_NE(forge::readMacroFile(bytes.substr(0, 47), back), "");
    EXPECT_NE(forge::readMacroFile(bytes.substr(0, bytes.size() - 1), back), "");
    EXPECT_NE(forge::readMacroFile(bytes + "x", back), "");
    std::string manyPlayers = bytes;
    // The length stays right here, so the refusal has to come from the changed header byte.
    manyPlayers[47] = '\x7f';
    EXPECT_NE(forge::readMacroFile(manyPlayers, back), "");
}

TEST(LanguageFile, TextListsHoldOneStringALine)
{
    EXPECT_EQ(forge::languageStringsFromText("one\r\ntwo\\nlines\n\nback\\\\slash"),
              (std::vector<std::string>{"one", "two\nlines", "", "back\\slash"}));
    std::string file = forge::writeLanguageFile({"ab", ""});
    // Count 2, text size 4, then ab and the empty string with their closing zeros, then their
    // starts, 0 and 3. The explicit 20 keeps the literal from ending at its first zero.
    EXPECT_EQ(file, std::string("\2\0\0\0\4\0\0\0ab\0\0\0\0\0\0\3\0\0\0", 20));
}
