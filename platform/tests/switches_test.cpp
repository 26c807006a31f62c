/*
 * Checks how the command line is taken apart: which switches are recognised, which settings they
 * change and what text is left for the game. Reading a command line changes global settings, so
 * each one is read in a child process, which starts from fresh values and reports them back as
 * text. The table test compares the complete set of reported values with the start values plus the
 * listed changes, so a switch that touches a setting it should not is caught as well. The small
 * text helpers are called directly in the test process.
 */
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/tests/child_run.h"
#include "platform/video.h"

#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>

using platform_tests::report;
using platform_tests::reported;

namespace {

// What winReadSwitches makes of a command line, read in a child.
std::map<std::string, std::string> switchesOf(const std::string& commandLine)
{
    auto result = testing_support::runInChild([&] {
        // Filled in first because winReadSwitches replaces the name just when a usable one is
        // given. The cases with an empty or too long name check that this one stays.
        std::strcpy(logFileName, "Mirthwick.log");
        winReadSwitches(commandLine.c_str());
        // The brackets make a blank left at either end visible in the comparison.
        report("cmd", std::string("[") + winCommandLine + "]");
        report("log", logFileName);
        report("tooLong", winLogNameTooLong);
        report("logSwitch", logSwitch);
        report("flush", logFlushEachLine);
        report("safe", winSafeMode);
        report("kind", vidRequestedMode.kind);
        report("spy", winUseSpy);
        report("sound", sndEnabled);
        report("dsound", sndUseDirectSound);
        report("net", winUseNetwork);
        report("ddrawwin", vidUseDDrawWindowed);
        report("ddraw", vidUseDDraw);
        report("memcheck", vidCheckDDrawMemory);
        report("reg", winUseRegistry);
        report("joy", winUseJoystick);
        report("errtrap", winUseErrorTrap);
        report("cpu", winUseCpuCheck);
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    return reported(result.output);
}

// The values after an empty command line. Where -1 stands, no switch has decided yet: "spy" goes
// from -1 to 0 with "-nospy" and to 1 with "-spy".
const std::map<std::string, std::string> kStart = {
    {"cmd", "[]"},    {"log", "Mirthwick.log"}, {"tooLong", "0"}, {"logSwitch", "1"}, {"flush", "0"},
    {"safe", "0"},    {"kind", "0"},            {"spy", "-1"},    {"sound", "1"},     {"dsound", "-1"},
    {"net", "1"},     {"ddrawwin", "-1"},       {"ddraw", "-1"},  {"memcheck", "1"},  {"reg", "1"},
    {"joy", "1"},     {"errtrap", "1"},         {"cpu", "1"},
};

// One command line with the reports it is to change. A switch missing from the list is thereby
// checked to have had no effect.
struct SwitchCase {
    std::string commandLine;
    std::map<std::string, std::string> changed;  // everything else keeps its start value
};

}  // namespace

TEST(Switches, AreFoundAsWholeWordsAndCutOutOfTheCommandLine)
{
    // Longer than the log name can hold. The switch is still cut out, but the name stays and
    // "tooLong" is set.
    const std::string longName(300, 'n');
    // Pairs in both orders show that the place in the line does not decide: "-windowed" and
    // "-fullscreen" give kind 2 either way, and "-nospy -spy" leaves spy at 0. A switch is cut
    // together with the one blank or tab after it, so "a -nojoy b -nojoy c" leaves "a b c".
    const std::vector<SwitchCase> cases = {
        {"", {}},
        {"Bridge1.lvl", {{"cmd", "[Bridge1.lvl]"}}},
        // The name keeps its case; neither switch is left for the game.
        {"-LOG=MyLog.TXT -nospy", {{"log", "MyLog.TXT"}, {"spy", "0"}}},
        {"-NOINTRO -Log=Run.log -NoSpy Bridge1.lvl",
         {{"cmd", "[-NOINTRO Bridge1.lvl]"}, {"log", "Run.log"}, {"spy", "0"}}},
        {"-safelog", {{"flush", "1"}}},
        {"-windowed -fullscreen", {{"kind", "2"}}},
        {"-fullscreen -windowed", {{"kind", "2"}}},
        {"-log -nolog", {{"logSwitch", "0"}}},
        {"-nospy -spy", {{"spy", "0"}}},
        {"-SPY", {{"spy", "1"}}},
        {"-noddrawwin", {{"ddrawwin", "0"}}},
        {"-noddrawmemcheck -noddraw", {{"memcheck", "0"}, {"ddraw", "0"}}},
        {"-nosound -nodsound -nonetwork -noreg -nojoy -noerrtrap -nocpucheck",
         {{"sound", "0"}, {"dsound", "0"}, {"net", "0"}, {"reg", "0"}, {"joy", "0"}, {"errtrap", "0"},
          {"cpu", "0"}}},
        // Safe mode wins over every other switch.
        {"-windowed -spy -safe -fullscreen",
         {{"safe", "1"}, {"kind", "4"}, {"spy", "0"}, {"sound", "0"}, {"dsound", "0"}, {"net", "0"},
          {"ddrawwin", "0"}, {"ddraw", "0"}, {"joy", "0"}, {"errtrap", "0"}, {"cpu", "0"}}},
        // A switch must end in a blank, a tab or the end; what comes before it is not looked at.
        {"-nosoundx -safelogs", {{"cmd", "[-nosoundx -safelogs]"}}},
        {"level-nojoy", {{"cmd", "[level]"}, {"joy", "0"}}},
        {"-nojoy\tBridge1.lvl", {{"cmd", "[Bridge1.lvl]"}, {"joy", "0"}}},
        {"a -nojoy b -nojoy c", {{"cmd", "[a b c]"}, {"joy", "0"}}},
        // "-log=" without a name, or with one too long for the log name, keeps the record's name.
        {"-log= -nojoy", {{"joy", "0"}}},
        {"-log=" + longName + " x", {{"cmd", "[x]"}, {"tooLong", "1"}}},
        {"x-log=a.log", {{"cmd", "[x]"}, {"log", "a.log"}}},
        // "/?" is the start-up's to act on, not a switch.
        {"-nojoy /?", {{"cmd", "[/?]"}, {"joy", "0"}}},
    };
    for (const SwitchCase& c : cases) {
        // Cut to 60 characters to keep the trace readable for the case with the 300-letter name.
        SCOPED_TRACE("command line: " + c.commandLine.substr(0, 60));
        // A copy of the start values for each case, so one case's changes do not carry over to the
        // next.
        std::map<std::string, std::string> expected = kStart;
        for (const auto& [name, value] : c.changed)
            expected[name] = value;
        EXPECT_EQ(switchesOf(c.commandLine), expected);
    }
}

TEST(Switches, AVeryLongCommandLineIsBounded)
{
    // The switch begins at offset 100001, far beyond the 32767 characters that are kept, so "joy"
    // must stay at its start value.
    std::string commandLine(100000, 'x');
    commandLine += " -nojoy";
    auto values = switchesOf(commandLine);
    EXPECT_EQ(values["cmd"].size(), 32767u + 2);  // cut at the system's limit, with its brackets
    EXPECT_EQ(values["joy"], "1");                // the switch beyond the limit is gone with it
}

TEST(Switches, WinFindSwitchMatchesOnlyWholeWords)
{
    // An array and not a literal, because winFindSwitch cuts the switch out of the text it is
    // given when its last argument is true.
    char text[] = "-noddrawmemcheck -noddraw";
    // "-noddraw" also begins the first word, but no blank follows it there. The search must pass
    // that spot and go on to the second word.
    EXPECT_TRUE(winFindSwitch(text, "-noddraw", false));
    EXPECT_STREQ(text, "-noddrawmemcheck -noddraw");
    EXPECT_TRUE(winFindSwitch(text, "-noddraw", true));
    // The blank before the switch stays, as a cut takes the switch and what separates it from the
    // next word.
    EXPECT_STREQ(text, "-noddrawmemcheck ");
    // What is left holds "-noddraw" just as the start of a longer word, which is not a match.
    EXPECT_FALSE(winFindSwitch(text, "-noddraw", true));
    // An empty name is never found, though it would match at any position.
    EXPECT_FALSE(winFindSwitch(text, "", true));
}

TEST(Switches, StrIsBlank)
{
    EXPECT_TRUE(strIsBlank(""));
    EXPECT_TRUE(strIsBlank(" \t "));
    EXPECT_FALSE(strIsBlank(" x "));
    // Blanks and tabs count as blank, a line feed does not. Text with nothing in it is blank.
    EXPECT_FALSE(strIsBlank("\n"));
}

TEST(Switches, ALogNameThatWouldHitAStoredFileOrLeaveTheUserFolderIsRefused)
{
    platform_tests::ChildHome home;
    testing_support::TempDir program;
    // A data file for the name check to run into. The case below spells it in capitals, so the
    // comparison must ignore case even where the file system does not.
    testing_support::writeFile(program / "Brondt.ini", "JumpSpeed 13");
    const struct {
        const char* commandLine;
        const char* log;
        const char* refusal;  // null: taken
    } cases[] = {
        {"-log=Run.log x", "Run.log", nullptr},
        {"-log=SaveGame.1 x", "Mirthwick.log", "\"SaveGame.1\" names a file the game keeps"},
        {"-log=../../x x", "Mirthwick.log", "\"../../x\" names a place outside the user folder"},
        {"-log=/tmp/x.log x", "Mirthwick.log", "\"/tmp/x.log\" names a place outside the user folder"},
        {"-log=logs\\x.log x", "Mirthwick.log", "\"logs\\x.log\" names a place outside the user folder"},
        {"-log=c:x.log x", "Mirthwick.log", "\"c:x.log\" names a place outside the user folder"},
        {"-log=BRONDT.INI x", "Mirthwick.log", "\"BRONDT.INI\" names one of the game's data files"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commandLine);
        auto result = testing_support::runInChild([&] {
            home.enter();
            setenv("MIRTHWICK_HOME", program.path().c_str(), 1);
            // Stands for the game's answer to which names it stores. It ignores case too, so
            // "SaveGame.1" is refused.
            platformHooks.isStoredFileName = [](const char* name) { return strcasecmp(name, "savegame.1") == 0; };
            std::strcpy(logFileName, "Mirthwick.log");
            winReadSwitches(c.commandLine);
            report("cmd", winCommandLine);
            report("log", logFileName);
            // The refusal is null when the name was taken, and "none" stands for that in the
            // report.
            report("refusal", winLogNameRefusal() ? winLogNameRefusal() : "none");
            return 0;
        });
        ASSERT_EQ(result.exitCode, 0) << result.output;
        auto values = reported(result.output);
        // The switch is cut out even when its name is refused, so the game does not take it for a
        // level name.
        EXPECT_EQ(values["cmd"], "x");
        EXPECT_EQ(values["log"], c.log);
        EXPECT_EQ(values["refusal"], c.refusal ? c.refusal : "none");
        // Said at once on standard error, where the player sees it.
        const std::string name = std::string(c.commandLine).substr(5, std::string(c.commandLine).find(' ') - 5);
        const std::string said = "Mirthwick: \"-log=" + name + "\" ";
        // Compares two truths, so the message must be there for a refused name and must be missing
        // for one that was taken.
        EXPECT_EQ(result.output.find(said) != std::string::npos, c.refusal != nullptr) << result.output;
    }
}
