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
    const MenuItem* menu;
};

// Set by the program before WinMain: the game's record and main routine.
extern const AppInfo* platformAppInfo;
extern int (*platformMainProg)();

int WinMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
void winTakeInstanceLock();
[[noreturn]] void winShutdown();

void regLoadSettings();
void regOpenSection(const char* section);
void regFlush();
const char* regReadString(const char* section, const char* valueName);
i32 regReadInt(const char* section, const char* valueName, i32 defaultValue);
void regWriteInt(const char* section, const char* valueName, i32 value);

bool winFindSwitch(char* text, const char* switchText, bool cut);
bool strIsBlank(const char* text);

// 44-byte stored form "Window Position".
struct WindowPlacement {
    i32 left, top, width, height;
    u32 maximized;
    i32 spyLeft, spyTop, spyWidth, spyHeight;
    u32 spyState;
    u8 valid;
};

struct WindowSnapPreset {
    u32 sizeKey;
    u16 zoomX;
    u16 zoomY;
};

extern u8 winSafeMode;
extern char logFileName[260];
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
extern u8 winIsNT;
extern u8 winExiting;
