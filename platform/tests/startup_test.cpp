/*
 * Starts the program through WinMain in a child process, with its main routine replaced by a test
 * body, and judges the run from outside. The child enters its own home folder, sets the hooks, and
 * prints what it sees as name and value reports, while the parent reads the exit code, the output,
 * the log and the settings file. Since hooks, globals and environment are changed in the child,
 * one run leaves nothing behind for the next except files in the same home. Tests that need a
 * second run therefore reuse one ChildHome, and the others make a fresh one.
 */
#include "host/dialog.h"
#include "host/instance_lock.h"
#include "host/paths.h"
#include "host/settings_store.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/startup.h"
#include "platform/tests/child_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <grp.h>
#include <thread>
#include <unistd.h>

using platform_tests::ChildHome;
using platform_tests::kSystemKey;
using platform_tests::report;
using platform_tests::reported;
using testing_support::readFile;

namespace {

// Set by runProgram in the child before WinMain. The platform's hook is assigned a plain function,
// which cannot carry a lambda's captures, so the body waits here for runMainBody to call it.
std::function<int()> mainBody;

// The report comes before the body, so "mainprog" shows that start-up got this far even when the
// body never returns. Its absence shows that the run ended during start-up.
int runMainBody()
{
    report("mainprog", 1);
    return mainBody ? mainBody() : 0;
}

// Runs the whole start-up in a child, as the program does, with the game's
// main routine replaced by `body`.
testing_support::ChildResult runProgram(const ChildHome& home, const std::string& commandLine,
                                        std::function<int()> body = {}, const AppInfo* record = nullptr,
                                        const std::function<void()>& prepare = {})
{
    // The lambda borrows the arguments by reference, which is fine because the parent waits here
    // for the child's result while they are still alive.
    return testing_support::runInChild([&] {
        home.enter();
        if (record)
            platformHooks.appInfo = record;
        // Runs after the home is entered, so a test can override the environment or the folder
        // rights that the home has set up, and before WinMain looks at them.
        if (prepare)
            prepare();
        host::releaseInstanceLock();  // a lock the test process holds stays its own
        // Answers the dialogs without a user: the request is printed for the parent to check, and
        // 0 is returned as the choice.
        host::setDialogSink([](const host::DialogRequest& request) {
            report("dialog", request.templateId);
            report("dialogTitle", request.title);
            std::printf("%s\n", request.text.c_str());
            return 0;
        });
        mainBody = body;
        platformHooks.mainProg = runMainBody;
        // The 100 marks a plain return from WinMain. A run that ends the process itself with code
        // 0 gives 0, while a WinMain that came back with 0 would give 100 and fail the exit code
        // checks.
        return WinMain(nullptr, nullptr, commandLine.c_str(), 1) + 100;
    });
}

// Splits at CR LF and drops the pair. Text after the last pair gets a marker, so an unfinished
// line cannot equal an expected one: "a\r\nb" gives "a" and "b<no CR LF>". A bare line feed does
// not split and stays inside its line. Empty text gives no lines.
std::vector<std::string> logLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

// True when `wanted` appear in `lines` in this order (others may lie between).
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    // Index of the wanted line still awaited. It moves on at a match and never goes back, so a
    // line that appears too early does not count. A text wanted twice needs two separate lines.
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < wanted.size() && line == wanted[next])
            ++next;
    return next == wanted.size();
}

// Compares whole lines, so a message with anything added before or after it is not counted.
size_t countOf(const std::vector<std::string>& lines, const std::string& line)
{
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

TEST(Startup, RunsTheWholeProgramAndLeavesTheSystemSettings)
{
    ChildHome home;
    // The switch is given in mixed case and before the level name, to show that the file name
    // keeps its case and that the game's main routine sees the level name alone.
    auto first = runProgram(home, "-log=Run.LOG Bridge1.lvl", [] {
        report("commandLine", winCommandLine);
        return 0;
    });
    ASSERT_EQ(first.exitCode, 0) << first.output;
    auto values = reported(first.output);
    EXPECT_EQ(values["mainprog"], "1");
    EXPECT_EQ(values["commandLine"], "Bridge1.lvl");
    EXPECT_EQ(values.count("dialog"), 0u);

    std::string log = readFile(home.dataFolder() / "Run.LOG");
    std::vector<std::string> lines = logLines(log);
    ASSERT_GE(lines.size(), 3u) << log;
    // Searching backwards from position 0 can match at the start alone, which makes this a prefix
    // test. The executable's path after it differs between machines, so the next check looks just
    // for the program name in it.
    EXPECT_EQ(lines[0].rfind("LOG: ZANTH (Build 1.21W), Executable: /", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("platform_tests"), std::string::npos);
    EXPECT_EQ(lines[1], "LOG: Mirthwick version 1.13  ");
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3].rfind("WIN: Running Linux ", 0), 0u) << lines[3];
    // The order matters here: the sound system closes before the registry is written, and the
    // window goes last. The two empty strings ask for two empty lines between the start and the
    // end of execution.
    EXPECT_TRUE(inOrder(lines, {"WIN: First time startup, using defaults", "---- Starting execution: invoke MainProg()",
                                "", "", "---- Exiting program", "SND: Closing sound system", "WIN: Writing registry",
                                "WIN: Closing window"}))
        << log;
    // logLines splits at CR LF pairs alone, so a line feed left inside a line was written without
    // its carriage return.
    for (const std::string& line : lines)
        EXPECT_EQ(line.find('\n'), std::string::npos) << "a line without CR: " << line;

    // Opened after the child has ended, so this reads what the run left on disk.
    host::SettingsStore written(home.settingsFile(), false);
    for (const char* name : {"Free Scale", "Music Active", "Music Volume", "Sound FX Active", "Sound FX Volume",
                             "Sound Mixing Options", "Sound Mixing Rate", "Spy", "Window Snap Presets"})
        EXPECT_TRUE(written.query(kSystemKey, name)) << name;

    // The next run reads what is stored, and writes it back.
    ASSERT_TRUE(written.set(kSystemKey, "Music Volume", {host::SETTING_BINARY, std::string("\x21\0\0\0", 4)}));
    // The change must be on disk before the second child starts, because that run reads the file
    // and not this object.
    ASSERT_TRUE(written.flush());
    auto second = runProgram(home, "", [] {
        report("musicVolume", sndMusicVolume);
        return 0;
    });
    ASSERT_EQ(second.exitCode, 0) << second.output;
    // The four stored bytes are a number with its low byte first: 0x21 is 2 * 16 + 1 = 33.
    EXPECT_EQ(reported(second.output)["musicVolume"], "33");
    // This run had no "-log=" switch, so its log goes under the default name and Run.LOG keeps the
    // first run's lines.
    std::vector<std::string> secondLines = logLines(readFile(home.dataFolder() / "Mirthwick.log"));
    EXPECT_EQ(countOf(secondLines, "WIN: First time startup, using defaults"), 0u);
    // Asked for in lower case though stored as "Music Volume": the names are matched without
    // regard to case. The length is given because the value holds zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(host::SettingsStore(home.settingsFile(), false).query(kSystemKey, "music volume")->data,
              std::string("\x21\0\0\0", 4));
}

TEST(Startup, UsageDialogEndsTheProgramBeforeTheLogExists)
{
    ChildHome home;
    // "/?" sits in the middle of a word here, with text on both sides, and must still be found. It
    // also wins over the switch and the level name beside it.
    auto result = runProgram(home, "-windowed level/?x");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    auto values = reported(result.output);
    EXPECT_EQ(values["dialog"], "135");
    EXPECT_EQ(values["dialogTitle"], "Command-Line Options");
    // The main routine was not reached: the dialog takes the place of the run and does not just
    // come before it.
    EXPECT_EQ(values.count("mainprog"), 0u);
    EXPECT_NE(result.output.find("Mirthwick Command-Line Options\n\nUsage: Mirthwick [options] [Levelname[.lvl]]"),
              std::string::npos);
    EXPECT_NE(result.output.find("-NoReg"), std::string::npos);
    EXPECT_NE(result.output.find("All command-line options are case insensitive"), std::string::npos);
    // Neither file may appear, so asking for the usage text leaves no trace in the user's folders.
    EXPECT_FALSE(std::filesystem::exists(home.dataFolder() / "Mirthwick.log"));
    EXPECT_FALSE(std::filesystem::exists(home.settingsFile()));
}

TEST(Startup, NoLogWritesNoLogFile)
{
    ChildHome home;
    auto result = runProgram(home, "-nolog");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(reported(result.output)["mainprog"], "1");
    // The whole folder must be empty, which also rules out a log under some other name. The
    // settings lie elsewhere and are still written, as the next check shows.
    EXPECT_TRUE(std::filesystem::is_empty(home.dataFolder()));
    EXPECT_TRUE(std::filesystem::exists(home.settingsFile()));
}

TEST(Startup, AFatalEndEndsWithItsCodeAfterTheWholeShutDown)
{
    ChildHome home;
    // The body ends the program from inside the main routine. The code set beforehand must come
    // out as 3, and the log must show the same closing steps as after a normal return.
    auto result = runProgram(home, "", [] {
        winSetExitCode(3);
        winShutdown();
        return 0;
    });
    EXPECT_EQ(result.exitCode, 3) << result.output;
    std::vector<std::string> lines = logLines(readFile(home.dataFolder() / "Mirthwick.log"));
    EXPECT_TRUE(inOrder(lines, {"---- Exiting program", "WIN: Writing registry", "WIN: Closing window"}));
    EXPECT_TRUE(std::filesystem::exists(home.settingsFile()));
}

TEST(Startup, AShutDownFromAnotherThreadStopsTheMainThreadFirst)
{
    ChildHome home;
    auto result = runProgram(home, "", [] {
        // Detached because nobody could join it: the main thread stays in the loop below until the
        // process ends.
        std::thread([] {
            winSetExitCode(5);
            winShutdown();
        }).detach();
        // The main thread goes on pumping messages, as the game does.
        for (;;) {
            // The place where the main thread can notice a shut-down asked for by another thread
            // and stop. The loop has no end of its own, so without this call the other thread
            // would have to go on without it.
            winShutdownCheckpoint();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    });
    EXPECT_EQ(result.exitCode, 5) << result.output;
    std::vector<std::string> lines = logLines(readFile(home.dataFolder() / "Mirthwick.log"));
    EXPECT_EQ(countOf(lines, "---- Exiting program"), 1u);
    // This line would mean that the wait for the main thread was given up. Its absence shows that
    // the main thread did stop at the checkpoint.
    EXPECT_EQ(countOf(lines, "WIN: The main thread did not stop; shutting down without it"), 0u);
    EXPECT_TRUE(inOrder(lines, {"WIN: Writing registry", "WIN: Closing window"}));
}

TEST(Startup, ALaterShutDownFromAnotherThreadWaitsForTheFirst)
{
    ChildHome home;
    // The second caller must neither return nor start a second shut-down.
    auto result = runProgram(home, "", [] {
        // If the shut-down came back to this thread, "returned" would be printed, and the parent
        // checks that it was not.
        std::thread([] {
            winShutdown();
            report("returned", 1);
        }).detach();
        // Gives the other thread time to be the first caller. The expectations do not hang on it:
        // whichever thread comes second must not return either, and the log must show one
        // shut-down.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        winShutdown();
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(reported(result.output).count("returned"), 0u);
    std::vector<std::string> lines = logLines(readFile(home.dataFolder() / "Mirthwick.log"));
    EXPECT_EQ(countOf(lines, "---- Exiting program"), 1u);
}

TEST(Startup, AnotherInstanceHoldingTheLockEndsTheProgramWithCode1)
{
    ChildHome home;
    const char* savedRuntime = std::getenv("XDG_RUNTIME_DIR");
    // Copied because the setenv below may invalidate the text that getenv pointed to. After that
    // the pointer serves just to tell whether the variable was set.
    std::string runtime = savedRuntime ? savedRuntime : "";
    setenv("XDG_RUNTIME_DIR", home.runtimeFolder().c_str(), 1);
    // Taken by the test process, which plays the other running instance for the first two
    // children. The name must be the one the program asks for, or the two would not meet.
    ASSERT_EQ(host::takeInstanceLock("Lock_Jubilorum"), host::InstanceLock::Taken);

    // A copy of the test record with several instances forbidden, so that start-up itself checks
    // the lock. The runs below use the usual record, where start-up goes through and the main
    // routine asks for the lock.
    AppInfo single = platform_tests::kTestAppInfo;
    single.severalInstances = 0;
    auto atStart = runProgram(home, "", {}, &single);
    EXPECT_EQ(atStart.exitCode, 1) << atStart.output;
    // Start-up found the lock held and ended before the main routine.
    EXPECT_EQ(reported(atStart.output).count("mainprog"), 0u);
    EXPECT_NE(atStart.output.find(std::string(single.name) + " is already running."), std::string::npos)
        << atStart.output;

    auto fromTheGame = runProgram(home, "", [] {
        winTakeInstanceLock();
        report("locked", 1);
        return 0;
    });
    EXPECT_EQ(fromTheGame.exitCode, 1) << fromTheGame.output;
    // The call that finds the lock held does not return to the game, so the report after it is
    // missing.
    EXPECT_EQ(reported(fromTheGame.output).count("locked"), 0u);

    // Now nobody holds the lock, and the same body must get past the call. This shows that the
    // failure above came from the lock and not from the call itself.
    host::releaseInstanceLock();
    auto alone = runProgram(home, "", [] {
        winTakeInstanceLock();
        report("locked", 1);
        return 0;
    });
    EXPECT_EQ(alone.exitCode, 0) << alone.output;
    EXPECT_EQ(reported(alone.output)["locked"], "1");
    // The variable belongs to the whole test process, so later tests must find it as it was. One
    // that was not set is removed again, because an empty value is not the same as none.
    savedRuntime ? setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
}

TEST(Startup, ADamagedSettingsFileGivesTheDefaultsAndIsKept)
{
    ChildHome home;
    std::filesystem::create_directories(home.settingsFile().parent_path());
    // Cut off in the middle of a section name, as a write that stopped half-way would leave it.
    testing_support::writeFile(home.settingsFile(), "MIRTHWICK SETTINGS 1\n[Software\\Dunmorrow Interactive\\Jub");
    auto result = runProgram(home, "", [] {
        report("musicVolume", sndMusicVolume);
        return 0;
    });
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // 80 is the default volume: nothing is taken over from the damaged file.
    EXPECT_EQ(reported(result.output)["musicVolume"], "80");
    std::string log = readFile(home.dataFolder() / "Mirthwick.log");
    EXPECT_NE(log.find("is damaged"), std::string::npos) << log;
    EXPECT_NE(log.find("WIN: First time startup, using defaults"), std::string::npos);
    // The damaged text must survive unchanged under the new name, since the run writes a good
    // settings file in its old place.
    EXPECT_EQ(readFile(home.settingsFile().string() + ".damaged"),
              "MIRTHWICK SETTINGS 1\n[Software\\Dunmorrow Interactive\\Jub");
    EXPECT_TRUE(host::SettingsStore(home.settingsFile(), false).query(kSystemKey, "Music Volume"));
}

TEST(Startup, AUserFolderOrLogThatCannotBeWrittenIsSaidOnce)
{
    ChildHome home;
    // A plain file used where a folder is needed. Making a folder below it fails with "Not a
    // directory" for any user, even root, whom folder rights would not stop.
    const std::filesystem::path notAFolder = home.dataFolder().parent_path() / "file";
    testing_support::writeFile(notAFolder, "");
    auto result = runProgram(home, "", {}, nullptr, [&] { setenv("XDG_DATA_HOME", notAFolder.c_str(), 1); });
    EXPECT_EQ(result.exitCode, kExitError) << "the run ends as a failure: " << result.output;
    const std::string said = "Mirthwick: the user folder " + (notAFolder / "mirthwick").string() +
                             " cannot be made: Not a directory; nothing can be saved and no log is kept\n";
    EXPECT_NE(result.output.find(said), std::string::npos) << result.output;
    // Searching from one past the start of the message skips its own "Mirthwick:", so any hit
    // would be a second message.
    EXPECT_EQ(result.output.find("Mirthwick:", result.output.find(said) + 1), std::string::npos)
        << "said once: " << result.output;
    EXPECT_EQ(reported(result.output)["dialogTitle"], "Mirthwick") << "in a box";

    // A log file that cannot be made in a good folder is said with its reason.
    ChildHome other;
    // A folder with the log's name blocks the log file while the user folder stays good. This run
    // ends with 0, because settings and saves can still be written, while the bad user folder
    // above made the run a failure.
    std::filesystem::create_directories(other.dataFolder() / "Mirthwick.log");
    result = runProgram(other, "");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Mirthwick: the log file \"Mirthwick.log\" cannot be created: Is a directory; no "
                                 "log is kept\n"),
              std::string::npos)
        << result.output;
}

// In the child: the user folder cannot be written, as for a player who made it
// read-only. Root writes anywhere, so a child run by root becomes a user
// without rights first, with the folders it must still write opened to it.
// False when it cannot.
bool makeUserFolderReadOnly(const ChildHome& home)
{
    namespace fs = std::filesystem;
    // Two levels above the data folder. The rights are opened from here down, because a user needs
    // to pass through each folder on the way to reach what lies below.
    const fs::path root = home.dataFolder().parent_path().parent_path();
    fs::create_directories(home.settingsFile().parent_path());
    // Failures of the calls below are not looked at one by one. The access check at the end judges
    // the result as a whole.
    std::error_code ec;
    for (const fs::path& open : {home.settingsFile().parent_path().parent_path(), home.settingsFile().parent_path(),
                                 home.runtimeFolder()})
        fs::permissions(open, fs::perms::all, ec);
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ec);
    fs::permissions(home.dataFolder().parent_path(), fs::perms::all, ec);
    // Read and pass for everyone, write for nobody. Files already in the folder can still be
    // opened for writing if their own rights allow it, but none can be created, renamed or
    // removed.
    fs::permissions(home.dataFolder(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
                    ec);
    if (geteuid() == 0) {
        constexpr uid_t kNobody = 65534;
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. All this comes after the rights were set, since changing them needs the owner or
        // root.
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
            return false;
    }
    // access judges by the real user id, which setuid called by root changes together with the
    // effective one. If the folder can still be written, the caller skips the test.
    return access(home.dataFolder().c_str(), W_OK) != 0;
}

// A read-only user folder with a log file in it: the box tells the player
// whether a log is kept, and the log file says the same.
TEST(Startup, AReadOnlyUserFolderKeepsALogItCanWriteAndSaysWhetherItDoes)
{
    const struct {
        const char* name;
        std::filesystem::perms logRights;
        bool logKept;
    } cases[] = {
        {"a log file that can be written", std::filesystem::perms::all, true},
        {"a read-only log file", std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                     std::filesystem::perms::others_read,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ChildHome home;
        const std::filesystem::path log = home.dataFolder() / "Mirthwick.log";
        // A known old text shows afterwards what happened to the file: replaced when a log is
        // kept, untouched when not.
        testing_support::writeFile(log, "the last run's log\r\n");
        std::filesystem::permissions(log, c.logRights);
        auto result = runProgram(home, "", {}, nullptr, [&] {
            if (!makeUserFolderReadOnly(home)) {
                report("skip", 1);
                // Ends the child before WinMain runs, so the skip report is not followed by a run
                // with the wrong rights.
                std::_Exit(0);
            }
        });
        if (reported(result.output).count("skip"))
            GTEST_SKIP() << "no user without rights to run the child as";
        EXPECT_EQ(result.exitCode, kExitError) << result.output;
        ASSERT_EQ(reported(result.output)["dialogTitle"], "Mirthwick") << result.output;
        const std::string said = "; nothing can be saved";
        const size_t at = result.output.find(said);
        ASSERT_NE(at, std::string::npos) << result.output;
        const std::string noLog = " and no log is kept\n";
        // Compares just the text that follows "nothing can be saved", so the same words elsewhere
        // in the output do not count. The sentence must end this way exactly when no log is kept.
        const bool saysNoLog = result.output.compare(at + said.size(), noLog.size(), noLog) == 0;
        EXPECT_EQ(saysNoLog, !c.logKept) << result.output;

        const std::string written = readFile(log);
        if (c.logKept) {
            // The old text is gone, so the log was started afresh in the existing file, which
            // needs no right to write in the folder.
            EXPECT_EQ(written.find("the last run's log"), std::string::npos) << written;
            EXPECT_NE(written.find("WIN: The user folder " + home.dataFolder().string() + " cannot be written: "),
                      std::string::npos)
                << written;
        } else {
            EXPECT_EQ(written, "the last run's log\r\n");
        }
    }
}

TEST(Startup, TemporaryFilesOfWritersThatNoLongerRunAreRemoved)
{
    ChildHome home;
    std::filesystem::create_directories(home.settingsFile().parent_path());
    // A process id this large is never given out.
    testing_support::writeFile(home.dataFolder() / ".mw-999999999-0.tmp", "torn save");
    testing_support::writeFile(home.settingsFile().parent_path() / ".mw-999999999-1.tmp", "torn settings");
    // Process 1 is always running on Linux, so this file has a living owner and must be left
    // alone.
    testing_support::writeFile(home.dataFolder() / ".mw-1-0.tmp", "a live writer's");
    auto result = runProgram(home, "");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_FALSE(std::filesystem::exists(home.dataFolder() / ".mw-999999999-0.tmp"));
    EXPECT_FALSE(std::filesystem::exists(home.settingsFile().parent_path() / ".mw-999999999-1.tmp"));
    EXPECT_TRUE(std::filesystem::exists(home.dataFolder() / ".mw-1-0.tmp"));
    std::vector<std::string> lines = logLines(readFile(home.dataFolder() / "Mirthwick.log"));
    // One line counts both folders together: one file beside the saves and one beside the
    // settings. The live writer's file is not in the 2.
    EXPECT_EQ(countOf(lines, "WIN: Removed 2 temporary files left by a run that ended early"), 1u);
}

namespace {

// Prints a marker when a file write reaches its Created step, so a write is counted once although
// the hook may be told of other steps. Flushing puts the marker out at once, whatever way the
// process ends later.
void sayWrite(host::WriteStep step)
{
    if (step == host::WriteStep::Created) {
        std::printf("@write\n");
        std::fflush(stdout);
    }
}

// Each search starts one past the last hit, which finds the next marker and ends when none is
// left.
size_t writesIn(const std::string& output)
{
    size_t count = 0;
    for (size_t at = output.find("@write\n"); at != std::string::npos; at = output.find("@write\n", at + 1))
        ++count;
    return count;
}

}  // namespace

TEST(Startup, ARunWritesTheSettingsOnlyWhenTheyChangeAndThenOnce)
{
    ChildHome home;
    // The same home serves all three runs, so each one starts from what the last one stored. The
    // hook is set in the prepare step, before start-up can write anything.
    auto run = [&](i32 musicVolume) {
        return runProgram(
            home, "",
            [musicVolume] {
                // As the game does at its end: its own section, flushed.
                regWriteInt("VideoSize", "Width", 640);
                regFlush();
                sndMusicVolume = musicVolume;
                return 0;
            },
            nullptr, [] { host::setWriteStepHook(sayWrite); });
    };
    ASSERT_EQ(run(80).exitCode, 0);
    // Width is stored as 640 since the first run, so the game's own flush has nothing to write.
    // The volume goes from 80 to 33, and the shut-down writes that: one write in all.
    auto changed = run(33);
    ASSERT_EQ(changed.exitCode, 0) << changed.output;
    EXPECT_EQ(writesIn(changed.output), 1u) << changed.output;
    // Now the volume is read as 33 and set to 33 again, so neither the flush nor the shut-down
    // finds a change.
    auto same = run(33);
    ASSERT_EQ(same.exitCode, 0) << same.output;
    EXPECT_EQ(writesIn(same.output), 0u) << same.output;
    EXPECT_EQ(host::SettingsStore(home.settingsFile(), false).query(kSystemKey, "Music Volume")->data,
              std::string("\x21\0\0\0", 4));
}
