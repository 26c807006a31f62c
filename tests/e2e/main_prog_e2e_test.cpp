// The game binary, headless, from start-up to shut-down.
#include "engine/language.h"
#include "tests/support/testing.h"
#include "tools/forge/writers/language_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

using testing_support::ChildResult;
using testing_support::readFile;
using testing_support::runInChild;
using testing_support::TempDir;
using testing_support::writeFile;

namespace {

class GameRunTest : public ::testing::Test {
protected:
    TempDir program;
    TempDir data;
    TempDir config;
    TempDir runtime;
    std::filesystem::path userFolder = data / "mirthwick";
    std::filesystem::path configFile = userFolder / "Mirthwick.cfg";

    GameRunTest()
    {
        writeFile(program / "bridge1.lvl", "level");
        writeFile(program / "ENGLISH.Q7S", forge::writeLanguageFile(std::vector<std::string>(LanguageStringCount, "text")));
    }

    // Runs the game with these arguments in our own folders; what it wrote
    // to its output and its log.
    ChildResult run(const std::vector<std::string>& arguments)
    {
        ChildResult result = runInChild([&] {
            setenv("MIRTHWICK_HOME", program.path().c_str(), 1);
            setenv("XDG_DATA_HOME", data.path().c_str(), 1);
            setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
            setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<char*> argv = {const_cast<char*>(MW_GAME_BINARY)};
            for (const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            alarm(testing_support::kChildLimitSeconds);  // a game that does not end fails the test instead of hanging it
            execv(MW_GAME_BINARY, argv.data());
            return 127;
        });
        result.output += readFile(userFolder / "Mirthwick.log");
        return result;
    }
};

// The level file is no level: the game says so and ends as a failure
// instead of playing it.
TEST_F(GameRunTest, ALevelOnTheCommandLineThatIsNoLevelEndsTheGameAndTheConfigurationIsWritten)
{
    ChildResult result = run({"levels\\bridge1"});
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("Video mode changed ok"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("WIN: Application notified message: Level file "), std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("LEVEL: Level load including auxilirary functions took"), std::string::npos)
        << result.output;
    EXPECT_EQ(readFile(configFile).size(), 450u);
}

TEST_F(GameRunTest, TheConfigurationIsReadBackAndSavedAgain)
{
    // The program folder has no menu.ini: the front end ends as a failure,
    // and the configuration is written all the same.
    ASSERT_EQ(run({}).exitCode, 1);
    std::string config = readFile(configFile);
    ASSERT_EQ(config.size(), 450u);
    config[437] = 0;    // music off
    config[442] = 100;  // music volume
    config[446] = 2;    // hard
    writeFile(configFile, config);

    ChildResult result = run({"nosuchlevel"});
    EXPECT_EQ(readFile(configFile), config) << result.output;
}

// A window asked for is a window, and so is the next start without a switch:
// the kind is kept from run to run until a switch asks for another.
TEST_F(GameRunTest, TheWindowOrFullScreenAskedForIsSetAndKeptForTheNextStart)
{
    const struct {
        const char* argument;
        const char* kind;
        const char* display;
    } runs[] = {
        {"", "VIDMODE_ANY", "(DirectDraw)"},
        {"-windowed", "VIDMODE_ANYWINDOWED", "(DIBSection)"},
        {"", "VIDMODE_ANYWINDOWED", "(DIBSection)"},
        {"-fullscreen", "VIDMODE_ANYFULLSCREEN", "(DirectDraw)"},
        {"", "VIDMODE_ANYFULLSCREEN", "(DirectDraw)"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.argument);
        ChildResult result = run(*r.argument ? std::vector<std::string>{r.argument} : std::vector<std::string>{});
        std::string log = readFile(userFolder / "Mirthwick.log");
        EXPECT_NE(log.find(std::string("Changing video mode to: 640x480x8, VAM_SIMPLE, ") + r.kind + "\r\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find(std::string("VID: Closing display ") + r.display), std::string::npos) << log;
    }
}

// What the player typed cannot be played: each case ends with a failure code
// and says why on standard error and in the log, and in the message box that
// a player who started the game from a desktop menu sees.
TEST_F(GameRunTest, ALevelThatCannotBePlayedIsSaidAndEndsAsAFailure)
{
    const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> lines;
        std::string box;
    } cases[] = {
        {{"nosuchlevel"},
         {"Level file NOSUCHLEVEL.LVL named on the command line not found; it is not played"},
         "There is no level NOSUCHLEVEL.LVL to play."},
        {{"../../etc/passwd"},
         {"Level file PASSWD.LVL named on the command line not found; it is not played"},
         "There is no level PASSWD.LVL to play."},
        {{"-bogus", "bridge1"},
         {"Unknown or repeated option -BOGUS is read as part of the level name",
          "Level file -BOGUS BRIDGE1.LVL named on the command line not found; it is not played"},
         "-BOGUS is not an option the game knows, or it is given twice."},
        {{"-FOOBAR"},
         {"Unknown or repeated option -FOOBAR is read as part of the level name"},
         "-FOOBAR is not an option the game knows, or it is given twice."},
        {{"-HARD", "-EASY", "bridge1"},
         {"Unknown or repeated option -EASY is read as part of the level name"},
         "-EASY is not an option the game knows, or it is given twice."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        ChildResult result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        std::string log = readFile(userFolder / "Mirthwick.log");
        for (const std::string& line : c.lines) {
            EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << log;
            EXPECT_NE(result.output.find("Mirthwick: " + line + "\n"), std::string::npos) << result.output;
        }
        // The box, one for the run, names the fault and how to learn the options.
        const std::string box = "[Information]\n" + c.box + "\n";
        EXPECT_NE(result.output.find(box), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("[Information]", result.output.find(box) + 1), std::string::npos)
            << result.output;
        EXPECT_NE(result.output.find("Start it with /? to see the options it knows."), std::string::npos)
            << result.output;
    }
}

// The running copy holds "MirthwickMutex"; a second one must leave its log,
// settings and configuration as they are and say why it ends.
TEST_F(GameRunTest, ASecondCopyEndsAtOnceTouchingNothingAndSaysWhy)
{
    const std::filesystem::path log = userFolder / "Mirthwick.log";
    const std::filesystem::path settings = config / "mirthwick" / "user.settings";
    std::filesystem::create_directories(userFolder);
    std::filesystem::create_directories(settings.parent_path());
    writeFile(log, "the first copy's log\r\n");
    writeFile(configFile, std::string(450, '\x01'));
    writeFile(settings, "the first copy's settings");

    int fd = ::open((runtime / "MirthwickMutex").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ChildResult result = run({"bridge1"});
    ::close(fd);
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find("Mirthwick is already running."), std::string::npos) << result.output;
    EXPECT_EQ(readFile(log), "the first copy's log\r\n");
    EXPECT_EQ(readFile(configFile), std::string(450, '\x01'));
    EXPECT_EQ(readFile(settings), "the first copy's settings");
}

}  // namespace
