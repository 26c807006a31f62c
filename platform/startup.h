// The platform's entry point and end, its command-line switches and its
// settings (section "System" of the settings store).
#pragma once

#include "platform/types.h"

// One entry of the application record's menu table; type 0x11 ends it.
struct MenuItem {
    u8 type;
    u8 flags;
    u16 id;
    const char* text;
    void* target;
    u32 value;
};

// The game's static application record, read by the platform.
struct AppInfo {
    const char* name;
    const char* version;
    const char* networkVersion;
    const char* usageTail;
    u8 logSwitch;
    u32 poolSize;
    const char* company;
    const char* title;
    const char* registryVersion;
    u8 splashSwitch;
    const char* splashTitle;
    const char* executableName;
    const char* logFileName;
    u8 severalInstances;
    const char* browserMessage;
    MenuItem* menu;  // the game may change its entries (flags) at run time
};

// What the platform takes from the game it runs, filled before WinMain.
// Until then there is no record (null), the main routine returns at once, no
// file name is one the game keeps and nothing stops a second copy.
struct PlatformHooks {
    const AppInfo* appInfo;
    int (*mainProg)();
    // Whether a plain file name is one of the files the game keeps
    // (configuration, saves, high scores, macros), which "-log=" may not name.
    bool (*isStoredFileName)(const char* name);
    // Asked first thing at start-up, before anything is shown or written, by
    // a game that keeps a second copy of itself from running: null lets the
    // start go on; otherwise the text that tells the player why it cannot,
    // after which the process ends with code 1, leaving every file of the
    // running copy alone.
    const char* (*copyCheck)();
};
extern PlatformHooks platformHooks;

// Starts every platform service, runs the game's main routine and shuts down.
// Returns (0) only when the main window cannot be created.
int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
// Takes the single-instance lock "Lock_<title>"; when another instance holds
// it, tells the player so and ends the process with code 1.
void winTakeInstanceLock();

// The orderly end: stops every service, writes the settings and ends the
// process with the exit code (0 unless winSetExitCode said otherwise). Runs
// once: a later call from another thread waits for the end, and a call made
// by the shut-down itself (a fatal error during it) ends the process at once.
// Called from another thread, it first waits (a few seconds at most) until the
// main thread stops in winShutdownCheckpoint, so that it holds no lock.
[[noreturn]] void winShutdown();
// The code the process ends with; a fatal error or a cancelled memory request
// sets a non-zero one before calling winShutdown.
void winSetExitCode(int code);
// Called by the message pump on the main thread: when another thread is
// shutting the program down, the main thread stops here for good.
void winShutdownCheckpoint();

// At start-up: copies the command line into winCommandLine, takes
// "-log=" and every platform switch out of it and sets their settings.
void winReadSwitches(const char* commandLine);
bool winFindSwitch(char* text, const char* switchText, bool cut);
bool strIsBlank(const char* text);

// Settings of section "System" and the small settings functions of the game.
void regLoadSettings();
// Writes section "System" (shut-down); nothing unless regLoadSettings ran.
void regWriteSettings();
void regOpenSection(const char* section);
void regCloseSection();
void regFlush();
const char* regReadString(const char* section, const char* valueName);
i32 regReadInt(const char* section, const char* valueName, i32 defaultValue);
void regWriteInt(const char* section, const char* valueName, i32 value);

// The main and spy windows' places, kept as the 44-byte value "Window Position".
struct WindowPlacement {
    i32 left, top, width, height;
    u32 maximized;
    i32 spyLeft, spyTop, spyWidth, spyHeight;
    u32 spyState;
    u8 valid;
};

// A stored zoom for one game-screen size (8 bytes of "Window Snap Data").
struct WindowSnapPreset {
    u32 sizeKey;
    u16 zoomX;
    u16 zoomY;
};

// Sets winPlacement to its start values (from the frame sizes).
void winResetPlacement();

extern u8 winSafeMode;
extern u8 logSwitch;  // write a log file: the record's log switch, "-log", "-nolog"
extern char logFileName[260];
extern u8 winLogNameTooLong;  // "-log=" named a file too long for logFileName
// Why the name after "-log=" was refused (too long, outside the user folder,
// a file the game keeps or one of its data files), or null when it was taken
// or none was given. A refusal is also said on standard error at once.
const char* winLogNameRefusal();
extern u8 logFlushEachLine;
extern i32 winUseSpy;
extern u8 winUseNetwork;
extern i32 vidUseDDrawWindowed;
extern i32 vidUseDDraw;
extern u8 vidCheckDDrawMemory;
extern u8 winUseRegistry;
extern u8 winUseJoystick;
extern u8 winUseErrorTrap;
extern u8 winUseCpuCheck;
extern u32 winFreeScale;
extern u32 winSnapCount;
extern WindowSnapPreset winSnapTable[32];
extern WindowPlacement winPlacement;
extern char* winCommandLine;
extern u8 winIsNT;  // never set: there is no NT here
extern u8 winExiting;
