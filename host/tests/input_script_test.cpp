/*
 * Feeds input scripts, as text, to parseInputScript and checks the events and error lines that
 * come back, then plays such events through a ScriptEventSource. The source's clock is a local
 * variable, so time moves just when a test sets it, and next() hands out one due message per call
 * until it returns false. Lines of the game's log come in through sawLogLine and start the "after"
 * sections. Joystick lines give no message: they change a state that joystickRead sees and that
 * outlives the source. The remaining tests turn text bytes into character messages and open a
 * source through an environment variable.
 */
#include "host/input_script.h"
#include "host/event_source.h"
#include "host/joystick.h"
#include "tests/support/scoped_env.h"
#include "tests/support/testing.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(InputScript, ParsesEveryVerbAndReportsBadLines)
{
    std::vector<std::string> errors;
    auto events = parseInputScript("# a comment\n"
                                   "100 keydown Right\n"
                                   "100 keyup 0x125   # the same key by code\n"
                                   "50 text Hé there\n"
                                   "200 mouse 10 20\n"
                                   "210 button 1 down\n"
                                   "220 joyaxis 1 -32768\n"
                                   "230 joybutton 3 up\n"
                                   "240 shot out.bmp\n"
                                   "300 QUIT\n"
                                   "x keydown A\n"
                                   "10 keydown NoSuchKey\n"
                                   "10 button 4 down\n"
                                   "10 fly away\n"
                                   "\n",
                                   errors);
    ASSERT_EQ(events.size(), 9u);
    // Events are ordered by time, not by their place in the script: the text at 50, written after
    // the two keys at 100, comes first. The two at 100 keep their written order.
    EXPECT_EQ(events[0].verb, ScriptEvent::Verb::Text);
    EXPECT_EQ(events[0].text, "Hé there");
    EXPECT_EQ(events[1].verb, ScriptEvent::Verb::KeyDown);
    // The name gives the virtual-key code 0x27 plus the extended bit 0x100. A key written in hex
    // is taken as it stands, and the trailing comment behind it is cut off.
    EXPECT_EQ(events[1].key, 0x127u);
    EXPECT_EQ(events[2].key, 0x125u);
    EXPECT_EQ(events[3].a, 10);
    EXPECT_EQ(events[3].b, 20);
    EXPECT_TRUE(events[4].down);
    EXPECT_EQ(events[5].b, -32768);
    // The shot line keeps its file name in the same field as typed text.
    EXPECT_EQ(events[7].text, "out.bmp");
    EXPECT_EQ(events[8].verb, ScriptEvent::Verb::Quit);
    // A bad line is reported and left out, and parsing goes on behind it. Button 4 fails on its
    // argument although the verb is known.
    EXPECT_EQ(errors, (std::vector<std::string>{"line 11: bad time", "line 12: unknown key", "line 13: bad arguments",
                                                "line 14: unknown verb"}));
}

TEST(InputScript, EventsComeOutWhenTheirTimeIsDue)
{
    std::vector<std::string> errors;
    std::uint32_t now = 0;
    // The source calls the clock function anew as it goes, so setting the variable below is enough
    // to make the later lines due.
    ScriptEventSource source(parseInputScript("0 text é\n20 mouse 5 6\n30 button 3 down\n40 keydown Left Alt\n"
                                              "40 keydown f4\n50 quit\n",
                                              errors),
                             [&] { return now; });
    WinMsg m;
    ASSERT_TRUE(source.next(m));
    EXPECT_EQ(m.msg, WM_CHAR);
    // The letter is two bytes in UTF-8 but arrives as one message with its Latin-1 code.
    EXPECT_EQ(m.wParam, 0xE9u);
    EXPECT_FALSE(source.next(m));
    // At 35 the lines for 20 and 30 are both due and come out one per call; those for 40 have to
    // wait.
    now = 35;
    ASSERT_TRUE(source.next(m));
    EXPECT_EQ(m.msg, WM_MOUSEMOVE);
    // The position is packed as in Windows messages, y in the high 16 bits and x in the low ones:
    // 6 * 65536 + 5 = 393221.
    EXPECT_EQ(m.lParam, 6 << 16 | 5);
    ASSERT_TRUE(source.next(m));
    EXPECT_EQ(m.msg, WM_RBUTTONDOWN);
    EXPECT_EQ(m.wParam, MK_RBUTTON);
    EXPECT_FALSE(source.next(m));
    now = 100;
    ASSERT_TRUE(source.next(m));
    EXPECT_EQ(m.msg, WM_SYSKEYDOWN);
    // Alt goes out as a system key under its general code, with no left or right in wParam. It is
    // not let go in this script, so F4 after it is a system key too.
    EXPECT_EQ(m.wParam, VK_MENU);
    ASSERT_TRUE(source.next(m));
    EXPECT_EQ(m.msg, WM_SYSKEYDOWN);
    EXPECT_EQ(m.wParam, VK_F4);
    ASSERT_TRUE(source.next(m));
    // The script's quit asks the window to close, as a click on its close button would.
    EXPECT_EQ(m.msg, WM_CLOSE);
    EXPECT_FALSE(source.next(m));
}

// "after" sections wait for their log line, count from it, and are watched
// one after the other: the second "Loading" line is not taken for the
// first section, and a section's late events still play once the next
// section has begun.
TEST(InputScript, AfterSectionsFollowTheLog)
{
    std::vector<std::string> errors;
    std::uint32_t now = 0;
    ScriptEventSource source(parseInputScript("0 text a\n"
                                              "after Loading Level EBridgeA\n"
                                              "100 text b\n"
                                              "900 text c\n"
                                              "after loading level ebridgeb\n"
                                              "0 text d\n"
                                              "after\n",
                                              errors),
                             [&] { return now; });
    EXPECT_EQ(errors, (std::vector<std::string>{"line 7: after what"}));
    std::string typed;
    // Takes all that is due at the present time and adds the letters in the order they come, so
    // the string shows both what was played and when.
    auto drain = [&] {
        for (WinMsg m; source.next(m);)
            typed += static_cast<char>(m.wParam);
    };
    source.sawLogLine("Loading Level EBridgeB.lvl");  // not watched yet
    // Just the line ahead of the first "after" plays, however late it is: the log line above
    // belongs to the second section, and the first one is still being waited for.
    now = 1000;
    drain();
    EXPECT_EQ(typed, "a");
    now = 2000;
    // The awaited text matches in any case and may be just a part of the logged line. The section
    // begins at 2000, so "b" is due at 2000 + 100 = 2100 and "c" at 2000 + 900 = 2900.
    source.sawLogLine("Loading Level EBRIDGEA.lvl");
    drain();
    now = 2099;
    drain();
    EXPECT_EQ(typed, "a");
    now = 2100;
    drain();
    EXPECT_EQ(typed, "ab");
    // The second section begins at 2100, so "d", with an offset of 0, is due at once. It still has
    // to wait behind "c", as events keep the order of their sections.
    source.sawLogLine("LOADING LEVEL EBRIDGEB.LVL");
    now = 2500;
    drain();
    EXPECT_EQ(typed, "ab");  // "c" is due first, at 2900
    // Now "c" is due, and "d", due long before, follows it in the same drain.
    now = 2900;
    drain();
    EXPECT_EQ(typed, "abcd");
}

// Any white space may stand around "after" and its text, as around the words
// of other lines; a line of white space alone is blank.
TEST(InputScript, AfterTextIsTakenBetweenAnyWhiteSpace)
{
    // The newline is not among these, since it ends a line. The carriage return stands for scripts
    // with Windows line ends, and the last entry mixes several kinds.
    for (const char* blank : {" ", "\t", "\r", "\v", "\f", " \v\f\t "}) {
        const std::string b = blank;
        std::vector<std::string> errors;
        // With a tab, the script reads: tab, after, tab, Level Loaded, tab; then a line of one
        // tab; then tab, 0, tab, quit, tab.
        std::vector<ScriptEvent> events =
            parseInputScript(b + "after" + b + "Level Loaded" + b + "\n" + b + "\n" + b + "0" + b + "quit" + b + "\n",
                             errors);
        EXPECT_EQ(errors, std::vector<std::string>{}) << testing::PrintToString(b);
        ASSERT_EQ(events.size(), 2u) << testing::PrintToString(b);
        EXPECT_EQ(events[0].verb, ScriptEvent::Verb::After);
        // The awaited text loses the white space around it but keeps the space inside, and it is
        // held in lower case.
        EXPECT_EQ(events[0].text, "level loaded") << testing::PrintToString(b);
        EXPECT_EQ(events[1].verb, ScriptEvent::Verb::Quit);
    }
}

// Two awaited lines logged one right after the other, before the script is
// asked again: both sections begin.
TEST(InputScript, AfterLinesLoggedBetweenTwoPumpsBeginEachSection)
{
    std::vector<std::string> errors;
    std::uint32_t now = 0;
    ScriptEventSource source(parseInputScript("after Saved\n0 text a\nafter GUI: showing\n0 text b\n", errors),
                             [&] { return now; });
    // No call of next() comes between the two log lines, so the first match must by itself move
    // the watch on to the second text. If that waited for the next call, the second line would go
    // unseen and "b" would never play.
    source.sawLogLine("Saved ABCD SLOT 11");
    source.sawLogLine("GUI: showing CGameMenu");
    std::string typed;
    for (WinMsg m; source.next(m);)
        typed += static_cast<char>(m.wParam);
    EXPECT_EQ(typed, "ab");
}

TEST(InputScript, TheScriptedJoystickIsJoystickZero)
{
    std::vector<std::string> errors;
    std::uint32_t now = 0;
    ScriptEventSource source(parseInputScript("0 joyaxis 0 -20000\n0 joybutton 2 down\n", errors), [&] { return now; });
    WinMsg m;
    // This call plays both joystick lines although it returns false, so it must come before the
    // reading.
    EXPECT_FALSE(source.next(m));
    JoyReading reading{};
    ASSERT_TRUE(joystickRead(0, reading));
    EXPECT_EQ(reading.axes[0], -20000);
    // Buttons count from 0 and each has one bit: button 2 gives 1 << 2 = 4.
    EXPECT_EQ(reading.buttons, 4u);
}

// Focus changes reach the window as SDL's do; an unplugged joystick reads as
// absent, and plugged in again it is back at rest.
TEST(InputScript, FocusAndJoystickPlugging)
{
    std::vector<std::string> errors;
    std::uint32_t now = 0;
    ScriptEventSource source(parseInputScript("0 joyaxis 0 30000\n10 focus lost\n10 joystick removed\n"
                                              "20 focus GAINED\n20 joystick added\n30 focus away\n30 joystick\n",
                                              errors),
                             [&] { return now; });
    EXPECT_EQ(errors, (std::vector<std::string>{"line 6: bad arguments", "line 7: bad arguments"}));
    // A destructor does this so that it also happens when an ASSERT leaves the test early;
    // otherwise the next test could find the joystick unplugged or still scripted.
    struct Replug {
        ~Replug()
        {
            joystickScriptAttach(true);
            joystickUseScript(false);
        }
    } replug;
    WinMsg m;
    JoyReading reading{};
    EXPECT_FALSE(source.next(m));
    ASSERT_TRUE(joystickRead(0, reading));
    EXPECT_EQ(reading.axes[0], 30000);

    now = 10;
    std::vector<std::uint32_t> messages;
    while (source.next(m))
        messages.push_back(m.msg);
    // Losing the focus sends WM_KILLFOCUS before WM_ACTIVATEAPP; gaining it, below, sends the two
    // the other way round.
    EXPECT_EQ(messages, (std::vector<std::uint32_t>{WM_KILLFOCUS, WM_ACTIVATEAPP}));
    EXPECT_FALSE(joystickRead(0, reading));

    now = 20;
    ASSERT_TRUE(source.next(m));
    EXPECT_EQ(m.msg, WM_ACTIVATEAPP);
    EXPECT_EQ(m.wParam, 1u);
    ASSERT_TRUE(source.next(m));
    EXPECT_EQ(m.msg, WM_SETFOCUS);
    EXPECT_FALSE(source.next(m));
    ASSERT_TRUE(joystickRead(0, reading));
    // The axis stood at 30000 when the joystick was removed, and that value must not come back
    // with it.
    EXPECT_EQ(reading.axes[0], 0);
}

TEST(TextMessages, Utf8BecomesLatin1)
{
    std::deque<WinMsg> out;
    // C3 A9 is a letter within Latin-1 and becomes 0xE9. E2 82 AC is the euro sign, U+20AC, which
    // Latin-1 lacks, and 80 is a continuation byte with nothing before it; neither gives a
    // message, so three remain.
    appendTextMessages(out, "a\xC3\xA9\xE2\x82\xAC\x80z");
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].wParam, 'a');
    EXPECT_EQ(out[1].wParam, 0xE9u);
    EXPECT_EQ(out[2].wParam, 'z');

    // Latin-1 bytes that start no sequence, as X gives them without an input
    // method, are those letters.
    out.clear();
    // FC is followed by a plain letter, DF by a byte that continues nothing, and E9 by the end of
    // the text, so none of them can be read as UTF-8.
    appendTextMessages(out, "J\xFCrgen \xDF\xE9");
    std::string letters;
    for (const WinMsg& m : out)
        letters += static_cast<char>(m.wParam);
    EXPECT_EQ(letters, "J\xFCrgen \xDF\xE9");
}

}  // namespace
}  // namespace host

TEST(InputScript, AScriptThatCannotBeReadIsReported)
{
    testing_support::TempDir dir;
    testing_support::writeFile(dir / "script", "0 quit\n10 frob\n");
    const std::string folder = dir.path().string();
    const std::string missing = (dir / "missing").string();
    const std::string script = (dir / "script").string();
    // The $ in a report stands for the path, which is known only at run time and is put in before
    // the comparison. The paths are references, so the strings above must outlive the table.
    const struct {
        const std::string& path;
        const char* report;
    } cases[] = {
        {folder, "cannot read the input script $ (Is a directory)"},
        {missing, "cannot read the input script $ (No such file or directory)"},
        {script, "input script $, line 2: unknown verb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testing_support::ScopedEnv env("MIRTHWICK_INPUT_SCRIPT", c.path);
        std::vector<std::string> reports;
        auto source = host::openEventSources(nullptr, [] { return 0u; },
                                             [&](const std::string& line) { reports.push_back(line); });
        std::string expected = c.report;
        expected.replace(expected.find('$'), 1, c.path);
        // Exactly one report is expected: in the readable script the good first line adds none.
        EXPECT_EQ(reports, std::vector<std::string>{expected});
    }
}
