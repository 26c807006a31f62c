#include "gameplay/command_line.h"

#include "gameplay/config_file.h"
#include "gameplay/tests/gameplay_testing.h"

#include <climits>

using gameplay_testing::GameplayTest;
using gameplay_testing::setCommandLine;

namespace {

class CommandLineTest : public GameplayTest {
protected:
    CommandLineTest()
    {
        putProgramFile("bridge1.lvl");
        putProgramFile("ship.dat");
    }
    // The options a line held are kept for the configuration to yield to;
    // an empty line forgets them, so later tests load the file's values.
    void TearDown() override
    {
        setCommandLine("");
        ParseCommandLine();
        GameplayTest::TearDown();
    }
};

// What one command line gives; every field not named keeps its start value.
struct Case {
    const char* line;
    const char* level = "";
    const char* rest = "";  // what stays in the line
    i32 localPlayers = 0;
    i32 playerCount = 1;
    i32 viewports = 1;
    i32 difficulty = DIFFICULTY_MEDIUM;
    u8 intro = 1;
    u8 triple = 1;
    i32 cache = TILE_CACHE_DEFAULT;
    i32 record = 0;
    i32 server = 0;
    i32 quit = QUIT_PLAYING;
    u8 music = 1;
    u8 effects = 1;
    u8 audio = 1;
};

const Case cases[] = {
    {.line = "-NOINTRO", .intro = 0},
    {.line = "-musicoff -SoundFxOff", .rest = " ", .music = 0, .effects = 0},
    {.line = "-AUDIOOFF", .audio = 0},
    {.line = "-RECORD", .record = 1},
    {.line = "-NOTRIPLE", .triple = 0},
    {.line = "-MAXCACHE32", .cache = 32},
    // All four are searched, largest first; the last one found wins.
    {.line = "-MAXCACHE2 -MAXCACHE128", .rest = " ", .cache = 2},
    {.line = "-SERVER", .server = 1, .quit = QUIT_SERVER},
    {.line = "-MAXPLAYERS 8 -COUNTS 3"},
    // Players: a number clamped to 1..4; only two take turns.
    {.line = "-PLAYER", .localPlayers = 1},
    {.line = "-PLAYER 2", .localPlayers = 2, .playerCount = 2, .viewports = 2},
    {.line = "-PLAYER 3", .localPlayers = 2, .playerCount = 3, .viewports = 3},
    {.line = "-PLAYER 9", .localPlayers = 2, .playerCount = 4, .viewports = 4},
    {.line = "-PLAYER 0", .localPlayers = 1},
    {.line = "-PLAYER -5", .localPlayers = 1},
    // The first difficulty found wins; the others stay in the line, where
    // they become a level name that names no file.
    {.line = "-HARD", .difficulty = DIFFICULTY_HARD},
    {.line = "-EASY", .difficulty = DIFFICULTY_EASY},
    {.line = "-EASY -MEDIUM", .rest = "-EASY ", .difficulty = DIFFICULTY_MEDIUM},
    {.line = "-HARD -EASY", .rest = " -EASY", .difficulty = DIFFICULTY_HARD},
    // The level: the last path component, trimmed, ".lvl" when it has no
    // extension, upper-cased, found without regard to case, kept when it exists.
    {.line = "bridge1", .level = "BRIDGE1.LVL", .rest = "BRIDGE1"},
    {.line = "Bridge1.Lvl", .level = "BRIDGE1.LVL", .rest = "BRIDGE1.LVL"},
    {.line = "ship.dat", .level = "SHIP.DAT", .rest = "SHIP.DAT"},
    {.line = "levels\\bridge1", .level = "BRIDGE1.LVL", .rest = "LEVELS\\BRIDGE1"},
    {.line = "c:\\games\\levels/bridge1", .level = "BRIDGE1.LVL", .rest = "C:\\GAMES\\LEVELS/BRIDGE1"},
    {.line = "../../bridge1", .level = "BRIDGE1.LVL", .rest = "../../BRIDGE1"},
    {.line = "  bridge1  ", .level = "BRIDGE1.LVL", .rest = "  BRIDGE1  "},
    {.line = "missing", .rest = "MISSING"},
    {.line = "..\\..\\etc\\passwd", .rest = "..\\..\\ETC\\PASSWD"},
    {.line = "x", .rest = "X"},
    {.line = "levels\\", .rest = "LEVELS\\"},
    // A server keeps its level even before it has the file.
    {.line = "-SERVER missing", .level = "MISSING.LVL", .rest = " MISSING", .server = 1, .quit = QUIT_SERVER},
    // Together.
    {.line = "-player 2 -hard -nointro levels\\bridge1",
     .level = "BRIDGE1.LVL",
     .rest = "  LEVELS\\BRIDGE1",
     .localPlayers = 2,
     .playerCount = 2,
     .viewports = 2,
     .difficulty = DIFFICULTY_HARD,
     .intro = 0},
};

TEST_F(CommandLineTest, EveryOptionAndLevelName)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        gameplay_testing::resetGameState();
        setCommandLine(c.line);
        ParseCommandLine();
        EXPECT_STREQ(CommandLineLevel, c.level);
        EXPECT_STREQ(winCommandLine, c.rest);
        EXPECT_EQ(NumLocalPlayers, c.localPlayers);
        EXPECT_EQ(PlayerCount, c.playerCount);
        EXPECT_EQ(ViewportCount, c.viewports);
        EXPECT_EQ(Difficulty, c.difficulty);
        EXPECT_EQ(IntroEnabled, c.intro);
        EXPECT_EQ(TripleBuffering, c.triple);
        EXPECT_EQ(TileCacheLimit, c.cache);
        EXPECT_EQ(MacroRecording, c.record);
        EXPECT_EQ(IsNetServer, c.server);
        EXPECT_EQ(QuitReason, c.quit);
        EXPECT_EQ(sndMusicOn, c.music);
        EXPECT_EQ(sndEffectsOn, c.effects);
        EXPECT_EQ(sndEnabled, c.audio);
        EXPECT_EQ(EventFilterLevel, 1);
    }
}

TEST_F(CommandLineTest, AnyTextSetsTheEventFilterAndNoneLeavesIt)
{
    setCommandLine("");
    ParseCommandLine();
    EXPECT_EQ(EventFilterLevel, 0);
    winFreeRaw(winCommandLine);
    winCommandLine = nullptr;
    ParseCommandLine();
    EXPECT_EQ(EventFilterLevel, 0);
    setCommandLine("?");
    ParseCommandLine();
    EXPECT_EQ(EventFilterLevel, 1);
}

TEST_F(CommandLineTest, NumberOptionsCutTheOptionAndItsNumber)
{
    struct NumberCase {
        const char* line;
        bool found;
        i32 value;
        const char* rest;
    } numberCases[] = {
        {"-X 12 rest", true, 12, "rest"},
        {"A -X  7  B", true, 7, "A B"},
        {"-X abc", true, 0, "abc"},
        {"A -X", true, 0, "A "},
        {"A -X5", true, 0, "A "},  // fewer than two characters follow: the line ends there
        {"-X 99999999999", true, INT_MAX, ""},
        {"-Y 3", false, 0, "-Y 3"},
    };
    for (const NumberCase& c : numberCases) {
        SCOPED_TRACE(c.line);
        setCommandLine(c.line);
        i32 value = -1;
        EXPECT_EQ(GetCommandLineInt("-X", &value), c.found);
        EXPECT_EQ(value, c.value);
        EXPECT_STREQ(winCommandLine, c.rest);
    }
}

TEST_F(CommandLineTest, OptionsHoldOverTheConfigurationForTheRun)
{
    setCommandLine("-MUSICOFF -SOUNDFXOFF -EASY");
    ParseCommandLine();
    LoadConfig();
    EXPECT_EQ(sndMusicOn, 0);
    EXPECT_EQ(sndEffectsOn, 0);
    EXPECT_EQ(Difficulty, DIFFICULTY_EASY);

    // Without options the file's (here the default) values stand.
    setCommandLine("");
    ParseCommandLine();
    LoadConfig();
    EXPECT_EQ(sndMusicOn, 1);
    EXPECT_EQ(sndEffectsOn, 1);
    EXPECT_EQ(Difficulty, DIFFICULTY_MEDIUM);
}

}  // namespace
