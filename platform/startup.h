// The platform's entry point and end, its command-line switches and its
// settings (section "System" of the settings store).
#pragma once

#include "platform/types.h"

// One entry of the application record's menu table; MENU_END ends it.
struct MenuItem {
    u8 type;
    u8 flags;
    u16 id;
    const char* text;
    void* target;
    u32 value;
};

// A menu entry's type: what it shows and what choosing it does. A tick item
// shows a tick while its test holds; the target of a switch is the game's
// own byte or word.
enum : u8 {
    MENU_OPEN = 0x01,         // opens a drop-down menu titled by the text
    MENU_CLOSE = 0x02,        // closes the current drop-down menu
    MENU_SEPARATOR = 0x10,
    MENU_END = 0x11,
    MENU_PLAIN = 0x20,        // shows the text and does nothing
    MENU_COMMAND = 0x21,      // calls the target with the value
    MENU_BYTE_SWITCH = 0x22,  // ticked while the byte is not 0; toggles it between 0 and 1
    MENU_BYTE_BITS = 0x23,    // ticked while the byte shares a bit with the value's low byte; flips those bits
    MENU_WORD_BITS = 0x24,    // ticked while the u32 shares a bit with the value; flips those bits
    MENU_RADIO = 0x25,        // a bullet while the u32 equals the value; stores the value
    MENU_DEPTHS = 0x30,       // stands for the list of colour depths
    MENU_WINDOW_MODES = 0x31, // stands for the list of window video modes
    MENU_SCREEN_MODES = 0x32, // stands for the list of full-screen video modes
    MENU_FREE_SCALE = 0x33,   // the free-scale tick item
    MENU_OPEN_FILE = 0x40,    // opens the target, a file of the game's folders or an address, on the desktop
    MENU_VIEW_TEXT = 0x41,    // shows the target text file in the built-in viewer
    MENU_SOUND_DIALOG = 0x42, // the sound and music properties dialog
    MENU_MUSIC = 0x43,        // music on or off
    MENU_EFFECTS = 0x44,      // sound effects on or off
    MENU_EXIT = 0x45,
    MENU_PAUSE = 0x46,
};
// A menu entry's flags.
enum : u8 {
    MENU_GREYED = 0x10,
    MENU_TICKED = 0x20,
    MENU_BULLET = 0x40,       // ticked with a radio-style bullet
    MENU_LEFT_OUT = 0x80,     // not shown at all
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
