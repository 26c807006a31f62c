/*
 * Checks the menu built from a game's table of entries and what choosing an item does. A test
 * hands its table to use, then builds the bar with winBuildMenu and compares the text from
 * describe, or sends a command id, directly or as WM_COMMAND through the pump, and looks at the
 * state it changes. An entry's id is 40400 plus its index in the table; colour depths are numbered
 * from 41000 and video modes from 41010. Building reads the sound, video and pause state of that
 * moment, so a test sets that state first.
 */
#include "host/dialog.h"
#include "host/sdl_window.h"
#include "platform/sound.h"
#include "platform_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scoped_override.h"
#include "tests/support/testing.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

u8 byteSwitch = 0;
// 0x05 contains the bit 0x04 that the Bits entry shows and flips, so the item starts ticked and
// its command leaves 0x01.
u8 bitSwitch = 0x05;
u32 wordSwitch = 0;
u32 radioValue = 2;
// Receives the last field of the table entry whose command ran, for example 9 from the entry
// Ticked.
u32 calledWith = 0;
void command(u32 value)
{
    calledWith = value;
}

// One line per node: depth, kind, text, flags.
std::vector<std::string> describe(const std::vector<host::MenuNode>& nodes, int depth = 0)
{
    std::vector<std::string> lines;
    for (const host::MenuNode& n : nodes) {
        // One leading space per level shows the nesting, and children follow their parent. A radio
        // tick prints as (o) and a plain one as (v), so the two kinds cannot be confused.
        std::string line(static_cast<size_t>(depth), ' ');
        if (n.kind == host::MenuNode::Kind::Separator) {
            line += "---";
        } else {
            line += n.text + " #" + std::to_string(n.id);
            if (n.checked)
                line += n.radio ? " (o)" : " (v)";
            if (n.greyed)
                line += " grey";
        }
        lines.push_back(line);
        auto children = describe(n.children, depth + 1);
        lines.insert(lines.end(), children.begin(), children.end());
    }
    return lines;
}

class Menu : public HeadlessWindow {
protected:
    // The switches the table points at start from the same values in every test.
    void SetUp() override
    {
        HeadlessWindow::SetUp();
        byteSwitch = 0;
        bitSwitch = 0x05;
        wordSwitch = 0;
        radioValue = 2;
        calledWith = 0;
    }
    void use(MenuItem* table)
    {
        // Only fills in the record; nothing is built here. The hook then points into the fixture,
        // so the record lives as long as the test does.
        info.name = "Test";
        info.browserMessage = "no browser";
        info.menu = table;
        platformHooks.appInfo = &info;
    }
    testing_support::ScopedOverride<PlatformHooks> keep{platformHooks};
    AppInfo info{};
};

// Kind 0x01 opens a submenu, 0x02 closes it and 0x11 ends the table. Separators, closing entries
// and hidden ones count for the ids too: Options comes after the close at index 6 and so gets
// 40407. The second field holds flags, 0x10 for grey, 0x20 for ticked and 0x80 for hidden, and the
// third is the number winFindMenuItem looks for. The table is not const, because a test rewrites
// the flags of one entry.
MenuItem kTable[] = {
    {0x01, 0, 0, "&Game", nullptr, 0},                  // 40400
    {0x46, 0, 0, "&Pause", nullptr, 0},                 // 40401
    {0x10, 0, 0, nullptr, nullptr, 0},                  // 40402
    {0x10, 0, 0, nullptr, nullptr, 0},                  // 40403: a second separator is left out
    {0x45, 0, 0, "E&xit", nullptr, 0},                  // 40404
    {0x10, 0, 0, nullptr, nullptr, 0},                  // 40405: a trailing separator is removed
    {0x02, 0, 0, nullptr, nullptr, 0},
    {0x01, 0, 0, "&Options", nullptr, 0},               // 40407
    {0x22, 0, 7, "Byte", &byteSwitch, 0},               // 40408
    {0x23, 0, 8, "Bits", &bitSwitch, 0x104},            // 40409
    {0x24, 0, 9, "Word", &wordSwitch, 0x10},            // 40410
    {0x25, 0, 0, "Radio 1", &radioValue, 1},            // 40411
    {0x25, 0, 0, "Radio 2", &radioValue, 2},            // 40412
    {0x21, 0x10, 0, "Greyed", reinterpret_cast<void*>(&command), 3},   // 40413
    {0x21, 0x80, 0, "Hidden", nullptr, 0},              // 40414
    {0x21, 0x20, 0, "Ticked", reinterpret_cast<void*>(&command), 9},   // 40415
    {0x01, 0, 0, "More", nullptr, 0},                   // 40416
    {0x43, 0, 0, "Music", nullptr, 0},                  // 40417
    {0x44, 0, 0, "Effects", nullptr, 0},                // 40418
    {0x42, 0, 0, "Sound...", nullptr, 0},               // 40419
    {0x02, 0, 0, nullptr, nullptr, 0},
    {0x33, 0, 0, "Free scale", nullptr, 0},             // 40421
    {0x02, 0, 0, nullptr, nullptr, 0},
    {0x11, 0, 0, nullptr, nullptr, 0},
};

TEST_F(Menu, BuildsIdsChecksGreysAndSeparators)
{
    use(kTable);
    // Disabled sound greys the three sound items, yet Music keeps its tick, which follows
    // sndMusicOn. The state 4 set below is what ticks Pause.
    sndEnabled = 0;
    sndMusicOn = 1;
    sndEffectsOn = 0;
    winAppState = 4;
    vidSettings.sizingMode = 0;
    winBuildMenu();
    EXPECT_TRUE(winMenu->attached);
    std::vector<std::string> expected = {
        "&Game #40400",  " &Pause #40401 (v)", " ---",          " E&xit #40404",    "&Options #40407",
        " Byte #40408",  " Bits #40409 (v)",   " Word #40410",  " Radio 1 #40411",  " Radio 2 #40412 (o)",
        " Greyed #40413 grey", " Ticked #40415 (v)", " More #40416", "  Music #40417 (v) grey",
        "  Effects #40418 grey", "  Sound... #40419 grey",
    };
    EXPECT_EQ(describe(winMenu->items), expected);
    // Sound is switched on again because this is global state that other tests share.
    sndEnabled = 1;
}

TEST_F(Menu, FreeScaleIsListedOnlyInSizingModeThree)
{
    use(kTable);
    vidSettings.sizingMode = 3;
    winFreeScale = 1;
    winBuildMenu();
    auto lines = describe(winMenu->items);
    EXPECT_EQ(lines.back(), " Free scale #40421 (v)");
}

TEST_F(Menu, NoMenuLeavesTheBarEmptyAndDetached)
{
    use(kTable);
    vidSettings.noMenu = 1;
    winBuildMenu();
    EXPECT_TRUE(winMenu->items.empty());
    EXPECT_FALSE(winMenu->attached);
    // The frame height is worked out by this call, so it has to come after the build that leaves
    // the bar off.
    winGetFrameSize();
    EXPECT_EQ(winFrameHeight, 0);
}

TEST_F(Menu, CommandsRunAsTheTableSays)
{
    use(kTable);
    winAppState = 0;
    struct Case {
        u32 id;
        std::function<bool()> holds;
    };
    // The order counts, as each case starts from the state the one before it left: Byte gives 1
    // and then 0, Pause gives 4 and then 0. Bits goes from 0x05 to 0x01, since 0x104 has only the
    // bit 0x04 in its low byte. Exit comes last because it sets the quit flag.
    const Case cases[] = {
        {40408, [] { return byteSwitch == 1; }},
        {40408, [] { return byteSwitch == 0; }},
        {40409, [] { return bitSwitch == 0x01; }},
        {40410, [] { return wordSwitch == 0x10; }},
        {40411, [] { return radioValue == 1; }},
        {40415, [] { return calledWith == 9; }},
        {40401, [] { return winAppState == 4; }},
        {40401, [] { return winAppState == 0; }},
        {40404, [] { return winQuitFlag == 3; }},
    };
    for (const Case& c : cases) {
        send(WM_COMMAND, c.id);
        pump();
        EXPECT_TRUE(c.holds()) << c.id;
    }
}

TEST_F(Menu, SoundSwitchesToggleAndActivationClearsThePause)
{
    use(kTable);
    sndMusicOn = 1;
    sndEffectsOn = 1;
    send(WM_COMMAND, 40417);
    send(WM_COMMAND, 40418);
    send(WM_COMMAND, 40401);
    pump();
    EXPECT_EQ(sndMusicOn, 0);
    EXPECT_EQ(sndEffectsOn, 0);
    EXPECT_EQ(winAppState, 4);
    send(WM_ACTIVATEAPP, 1);
    pump();
    EXPECT_EQ(winAppState, 0);
}

TEST_F(Menu, IdsOutsideTheTableDoNothing)
{
    MenuItem small[] = {
        {0x01, 0, 0, "A", nullptr, 0},
        {0x45, 0, 0, "Exit", nullptr, 0},
        {0x02, 0, 0, nullptr, nullptr, 0},
        {0x11, 0, 0, nullptr, nullptr, 0},
    };
    use(small);
    winBuildMenu();
    // 40403 is the entry that ends the table, 40500 and 40655 lie past it, and ids such as 41002
    // and 41050 belong to lists this table does not ask for. The valid id afterwards shows that
    // commands do run with this table.
    for (u32 id : {40403u, 40500u, 40655u, 41002u, 41050u, 41109u, 39999u, 65535u})
        winMenuCommand(id);
    EXPECT_EQ(winQuitFlag, 0);
    winMenuCommand(40401);
    EXPECT_EQ(winQuitFlag, 3);
}

// The readme item hands the desktop's opener the file's full path in the
// game's folders, and a failure says that the file could not be opened.
TEST_F(Menu, AFileItemOpensTheFileOfTheGamesFoldersOrSaysWhyNot)
{
    // An array rather than a literal, because the entry's field is a plain void pointer and does
    // not take const characters.
    char readme[] = "readme.txt";
    MenuItem help[] = {
        {0x01, 0, 0, "&Help", nullptr, 0},
        {0x40, 0, 0, "Read &Readme file...", readme, 0},
        {0x02, 0, 0, nullptr, nullptr, 0},
        {0x11, 0, 0, nullptr, nullptr, 0},
    };
    use(help);
    testing_support::TempDir program, data;
    testing_support::ScopedEnv home("MIRTHWICK_HOME", program.path().string());
    testing_support::ScopedEnv user("XDG_DATA_HOME", data.path().string());
    // Static, because the opener below captures nothing and could not reach ordinary locals. Both
    // keep their values from call to call, so each case sets them anew.
    static std::vector<std::string> opened;
    static bool opens = true;
    const testing_support::ScopedOverride keep(host::shellOpen);
    host::shellOpen = [](const char* target) {
        opened.push_back(target);
        return opens;
    };
    std::vector<std::string> messages;
    host::setDialogSink([&](const host::DialogRequest& request) {
        messages.push_back(request.text);
        return request.closeResult;
    });
    struct Case {
        const char* what;
        bool there, opens;
        std::string message;
    };
    const Case cases[] = {
        {"opened", true, true, ""},
        {"no program for it", true, false,
         "The file readme.txt could not be opened: the desktop has no program that opens it."},
        {"missing", false, true, "The file readme.txt could not be opened: it is not in the game's folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without the file; removing one that is not there is no error.
        std::filesystem::remove(program / "readme.txt");
        if (c.there)
            testing_support::writeFile(program / "readme.txt", "How to play");
        opens = c.opens;
        opened.clear();
        messages.clear();
        winMenuCommand(40401);
        // A missing file never reaches the opener, whereas a file without a program for it has
        // been handed over before the message comes.
        EXPECT_EQ(opened, c.there ? std::vector<std::string>{(program / "readme.txt").string()}
                                  : std::vector<std::string>{});
        EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
    host::setDialogSink({});
}

// The desktop's opener is not waited for: one that finds no program for the
// file ends later, and the pump then says so, once.
TEST_F(Menu, AnOpenerThatEndsWithoutOpeningTheFileIsSaidBetweenFrames)
{
    char readme[] = "readme.txt";
    MenuItem help[] = {
        {0x01, 0, 0, "&Help", nullptr, 0},
        {0x40, 0, 0, "Read &Readme file...", readme, 0},
        {0x02, 0, 0, nullptr, nullptr, 0},
        {0x11, 0, 0, nullptr, nullptr, 0},
    };
    use(help);
    testing_support::TempDir program, data, bin;
    testing_support::ScopedEnv home("MIRTHWICK_HOME", program.path().string());
    testing_support::ScopedEnv user("XDG_DATA_HOME", data.path().string());
    testing_support::writeFile(program / "readme.txt", "How to play");
    testing_support::writeFile(bin / "xdg-open", "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n");
    // The script must be executable to be started, and its folder comes first in PATH so that it
    // is found before the desktop's own xdg-open.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    testing_support::ScopedEnv path("PATH", bin.path().string() + ":/usr/bin:/bin");
    // Takes away failures left from earlier openings, so that they are not counted here.
    host::takeFailedOpenings();
    std::vector<std::string> messages;
    host::setDialogSink([&](const host::DialogRequest& request) {
        messages.push_back(request.text);
        return request.closeResult;
    });
    winMenuCommand(40401);
    // The two minutes only bound a failing run; the loop ends with the first message.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (messages.empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        winReportFailedOpenings();
    }
    // One more call after the message: a failure that is reported twice would add a second entry
    // and break the comparison.
    winReportFailedOpenings();
    EXPECT_EQ(messages,
              std::vector<std::string>{"The file readme.txt could not be opened: the desktop has no program that opens it."});
    host::setDialogSink({});
}

TEST_F(Menu, FindsEntriesByTheirId)
{
    use(kTable);
    EXPECT_EQ(winFindMenuItem(8), &kTable[9]);
    EXPECT_EQ(winFindMenuItem(7), &kTable[8]);
    EXPECT_EQ(winFindMenuItem(1234), nullptr);
}

TEST_F(Menu, UpdateHookRunsBeforeEachBuild)
{
    use(kTable);
    static int calls = 0;
    winSetMenuUpdateHook([](int) {
        ++calls;
        kTable[13].flags = 0;   // the game rewrites an entry before the menu opens
    });
    send(WM_INITMENU);
    pump();
    // The hook and the table outlive this test, so the hook is removed here and the flag restored
    // below; otherwise Greyed would no longer be grey in tests that run later.
    winSetMenuUpdateHook(nullptr);
    EXPECT_EQ(calls, 1);
    auto lines = describe(winMenu->items);
    EXPECT_NE(std::find(lines.begin(), lines.end(), " Greyed #40413"), lines.end());
    kTable[13].flags = 0x10;
}

int acceptSmall(VidMode* mode)
{
    return mode->width <= 640 && (mode->bpp == 8 || mode->bpp == 16);
}

int setModes = 0;
VidMode lastSet{};
// Counts the calls, keeps the mode asked for and then really sets it. Menu commands come through
// here, but the test's own first call goes straight to vidSetMode, so setModes is still 0 when the
// commands begin.
int recordSetMode(VidMode* mode)
{
    ++setModes;
    lastSet = *mode;
    return vidSetMode(mode);
}

TEST_F(Menu, DepthAndModeListsFollowTheSettings)
{
    MenuItem table[] = {
        {0x01, 0, 0, "&Video", nullptr, 0},
        {0x30, 0, 0, "%u bits", nullptr, 0},
        {0x10, 0, 0, nullptr, nullptr, 0},
        {0x31, 0, 0, "%u x %u", nullptr, 0},
        {0x32, 0, 0, "%u x %u %s", nullptr, 0},
        {0x02, 0, 0, nullptr, nullptr, 0},
        {0x11, 0, 0, nullptr, nullptr, 0},
    };
    use(table);
    VidSettings settings{};
    // Bit n belongs to id 41000 + n. 0xB has bits 0, 1 and 3, so 41002 is left out of the list,
    // and 0x3 lacks bit 3, which greys the 32-bit item.
    settings.depthMenuMask = 0xB;   // 8, 16 and 32
    settings.depthMenuMask2 = 0x3;  // 32 greyed
    settings.modeFilter = acceptSmall;
    settings.setMode = recordSetMode;
    settings.sizingMode = 3;
    vidSetup(&settings);
    VidMode mode = modeRequest(320, 240, 8, VIDMODE_DIB);
    ASSERT_TRUE(vidSetMode(&mode));
    winBuildMenu();
    auto lines = describe(winMenu->items);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[1], " 8 bits #41000 (o)");
    EXPECT_EQ(lines[2], " 16 bits #41001");
    EXPECT_EQ(lines[3], " 32 bits #41003 grey");
    // Index 4 is the separator. The DIB modes take the ids 41010 to 41015, and the numbering runs
    // on into the DirectDraw modes at 41016.
    EXPECT_EQ(lines[5], " 320 x 200 #41010");
    EXPECT_EQ(lines[6], " 320 x 240 #41011 (o)");
    EXPECT_EQ(lines[10], " 640 x 480 #41015");
    EXPECT_EQ(lines[11], " 320 x 200 DirectDraw #41016");
    send(WM_COMMAND, 41015);
    pump();
    EXPECT_EQ(setModes, 1);
    EXPECT_EQ(lastSet.width, 640u);
    EXPECT_EQ(vidGameWidth, 640u);
    EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DIB);
    // A depth command goes through the same setMode function as a mode command, so the count rises
    // to 2.
    send(WM_COMMAND, 41001);
    pump();
    EXPECT_EQ(setModes, 2);
    EXPECT_EQ(vidBitsPerPixel, 16u);
    send(WM_COMMAND, 41016);
    pump();
    EXPECT_EQ(vidCurrentMode.kind, VIDMODE_DDRAW);
    EXPECT_EQ(vidGameWidth, 320u);
}

}  // namespace
