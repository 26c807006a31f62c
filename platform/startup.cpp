// The platform's entry point and its end: every service is started in a fixed
// order, the game's main routine runs, and everything is shut down again.
#include "platform/startup.h"
#include "platform/exit_code.h"

#include "host/dialog.h"
#include "host/instance_lock.h"
#include "host/paths.h"
#include "host/settings_store.h"
#include "host/system_info.h"
#include "platform/file.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/net.h"
#include "platform/sound.h"
#include "platform/spy.h"
#include "platform/video.h"
#include "platform/window.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

PlatformHooks platformHooks = {
    .appInfo = nullptr,
    .mainProg = [] { return 0; },
    .isStoredFileName = [](const char*) { return false; },
    .copyCheck = []() -> const char* { return nullptr; },
};

u8 winIsNT = 0;
u8 winExiting = 0;

namespace {

std::thread::id winMainThreadId;
FileHandle* logFileHandle = nullptr;

std::atomic<int> exitCode{0};
std::atomic<bool> winShutdownGuard{false};
std::atomic<std::thread::id> shutdownThread{};
std::atomic<bool> mainThreadStopped{false};
bool mainThreadRunning = false;  // the shut-down went ahead without the main thread stopping

// How long a shut-down from another thread waits for the main thread to stop.
constexpr auto kMainThreadStopWait = std::chrono::seconds(5);

[[noreturn]] void endProcess(int code)
{
    std::fflush(nullptr);
    if (mainThreadRunning)
        std::_Exit(code);  // no exit handlers under code that is still running
    std::exit(code);
}

[[noreturn]] void waitForEnd()
{
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// A shut-down on another thread must not tear down what the main thread is
// using, nor wait for a lock it holds: the main thread stops in the message
// pump first (winShutdownCheckpoint).
void stopMainThread()
{
    if (winMainThreadId == std::thread::id() || std::this_thread::get_id() == winMainThreadId)
        return;
    auto deadline = std::chrono::steady_clock::now() + kMainThreadStopWait;
    while (!mainThreadStopped && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!mainThreadStopped) {
        mainThreadRunning = true;
        logPrintf("WIN: The main thread did not stop; shutting down without it");
    }
}

void showUsage()
{
    const AppInfo& app = *platformHooks.appInfo;
    static const char* const kOptions[][2] = {
        {"-Windowed", "Start in windowed mode"},
        {"-Log [=<filename>]", "Write a log file to disk"},
        {"-Spy", "Enable Spy window"},
        {"-NoSpy", "Disable Spy window"},
        {"-NoJoy", "Don't try to detect Joysticks"},
        {"-NoSound", "Don't try to detect Sound hardware"},
        {"-NoDDraw", "Don't try to detect DirectDraw"},
        {"-NoCPUCheck", "Don't try to detect Processor type"},
        {"-NoDSound", "Don't try to detect DirectSound"},
        {"-NoNetwork", "Don't try to detect Network support"},
        {"-NoReg", "Don't use registry (use default)"},
        {"-Safe", "Start in safe mode (disables all extra support)"},
    };
    host::DialogRequest request;
    request.templateId = 135;
    request.title = "Command-Line Options";
    request.text = std::string(app.name) + " Command-Line Options\n\nUsage: " + app.executableName + " [options] " +
                   app.usageTail + "\n\nOptions:\n";
    for (const auto& option : kOptions) {
        std::string line = option[0];
        line.resize(std::max<size_t>(line.size() + 2, 22), ' ');
        request.text += line + option[1] + '\n';
    }
    request.text += "\nAll command-line options are case insensitive";
    request.buttons = {"OK"};
    host::showDialog(request);
}

// Another copy runs: the player hears why this one ends (standard error, and a
// box where a display is), and nothing of the other copy's is touched.
[[noreturn]] void endAsSecondCopy(const char* why)
{
    host::DialogRequest request;
    request.title = platformHooks.appInfo->name;
    request.text = why;
    request.buttons = {"OK"};
    host::showDialog(request);
    endProcess(1);
}

void logSystemVersion()
{
    host::SystemVersion version = host::systemVersion();
    std::string name = version.name.empty() ? "an unknown operating system" : version.name;
    if (!strIsBlank(version.details.c_str()))
        name += ' ' + version.details;
    logPrintf("WIN: Running %s version %u.%u, Build %u", name.c_str(), version.major, version.minor,
              version.build & 0xFFFF);
}

void logSettingsStoreLine(const char* line)
{
    logPrintf("WIN: %s", line);
}

// The placement is taken only from a game window (kind VIDMODE_DIB).
void storeWindowPlacement()
{
    WinFrameState frame;
    if (!winGetFrameState(&frame) || vidCurrentMode.kind != VIDMODE_DIB)
        return;
    winPlacement.valid = 1;
    winPlacement.maximized = frame.maximized ? 1 : 0;
    if (!frame.maximized && !frame.minimized) {
        winPlacement.left = frame.left;
        winPlacement.top = frame.top;
        winPlacement.width = frame.width;
        winPlacement.height = frame.height;
    }
}

}  // namespace

void winSetExitCode(int code)
{
    exitCode = code;
}

int winExitCode()
{
    return exitCode;
}

void winTakeInstanceLock()
{
    std::string name = std::string("Lock_") + platformHooks.appInfo->title;
    if (host::takeInstanceLock(name.c_str()) == host::InstanceLock::Held)
        endAsSecondCopy((std::string(platformHooks.appInfo->name) + " is already running.").c_str());
}

int WinMain(void*, void*, const char* commandLine, int)
{
    const AppInfo& app = *platformHooks.appInfo;
    host::setSettingsLogHook(logSettingsStoreLine);

    if (!app.severalInstances)
        winTakeInstanceLock();
    if (const char* why = platformHooks.copyCheck())
        endAsSecondCopy(why);
    winShowSplash();
    std::snprintf(logFileName, sizeof logFileName, "%s", app.logFileName);
    logSwitch = app.logSwitch;
    winMainThreadId = std::this_thread::get_id();
    memInit();
    winStartClocks();
    winReadSwitches(commandLine);

    if (std::strstr(winCommandLine, "/?")) {
        showUsage();
        endProcess(0);
    }

    // Nothing can be saved into a user folder that cannot be written: the
    // player is told once, in a box (on standard error without a display)
    // and in the log, and the run ends as a failure. A log file there that
    // can still be written is kept, and the box says no more than that.
    std::string userFolderProblem;
    bool userFolderUsable = host::userFolderWritable(&userFolderProblem);
    if (logSwitch)
        logFileHandle = logCreateFile(logFileName, userFolderUsable);
    if (!userFolderUsable) {
        host::DialogRequest request;
        request.title = app.name;
        request.text = std::string(app.name) + ": the user folder " + host::userFolder() + " " + userFolderProblem +
                       "; nothing can be saved" + (logSwitch && !logFileHandle ? " and no log is kept" : "");
        request.buttons = {"OK"};
        request.closeResult = 0;
        winHideSplash();
        host::showDialog(request);
        winSetExitCode(kExitError);
    }
    int staleFiles = userFolderUsable ? host::removeStaleTemporaryFiles(host::userFolder()) : 0;
    staleFiles += host::removeStaleTemporaryFiles(host::settingsFolder().string());

    logPrintf("LOG: ZANTH (Build 1.21W), Executable: %s", host::programPath().c_str());
    logPrintf("LOG: %s version %s", app.name, app.version);
    logPrintf("%s", "");
    if (const char* refusal = winLogNameRefusal())
        logPrintf("LOG: The name after \"-log=\" %s; logging to %s", refusal, logFileName);
    if (!userFolderUsable)
        logPrintf("WIN: The user folder %s %s; nothing can be saved", host::userFolder().c_str(),
                  userFolderProblem.c_str());
    if (staleFiles > 0)
        logPrintf("WIN: Removed %d temporary files left by a run that ended early", staleFiles);

    if (winUseErrorTrap)
        winInstallCrashHandler();
    winClearMouseEvents();
    logSystemVersion();

    rndSeed(0);
    winInstallKeyboardHook();
    winReadIdleTimeouts();
    cpuDetect();
    winGetFrameSize();
    winRegisterClasses();
    winResetPlacement();
    regLoadSettings();

    if (!winCreateMainWindow())
        return 0;
    vidInit();
    spyStart();
    joyClearState();
    netInit();
    sndInit();

    logPrintf("---- Starting execution: invoke MainProg()");
    logPrintf("%s", "");
    platformHooks.mainProg();
    winShutdown();
}

void winShutdownCheckpoint()
{
    if (!winShutdownGuard || std::this_thread::get_id() != winMainThreadId || shutdownThread == winMainThreadId)
        return;
    mainThreadStopped = true;
    waitForEnd();
}

void winShutdown()
{
    std::thread::id self = std::this_thread::get_id();
    if (winShutdownGuard.exchange(true)) {
        // Already under way: a call from the shut-down itself (a fatal error
        // during it) ends the process now; any other thread waits for the end.
        if (shutdownThread == self)
            endProcess(exitCode);
        if (self == winMainThreadId)
            mainThreadStopped = true;
        waitForEnd();
    }
    shutdownThread = self;
    stopMainThread();

    winExiting = 1;
    logPrintf("%s", "");
    logPrintf("---- Exiting program");
    if (sndEnabled) {
        logPrintf("SND: Closing sound system");
        audStopMusic();
        audCloseOutput();
        audFreeModule();
        audShutdown();
    }
    netShutdown();
    storeWindowPlacement();
    spySavePosition();
    regWriteSettings();
    vidShutdown();
    winRemoveKeyboardHook();
    if (spyIsOpen()) {
        logPrintf("SPY: Closing spy");
        spyClose();
    }
    logPrintf("WIN: Closing window");
    winDestroyMainWindow();
    regCloseSection();
    host::releaseInstanceLock();
    spyStop();
    winFreeRaw(winCommandLine);
    winCommandLine = nullptr;
    logSetFile(nullptr);
    logFileHandle = nullptr;
    memShutdown();
    logPrintf("WIN: All done! Have a nice day");
    endProcess(exitCode);
}
