// Placeholder entry until the start-up sequence lands.
#include "platform/startup.h"

#include <cstdlib>

const AppInfo* platformAppInfo = nullptr;
int (*platformMainProg)() = nullptr;

int WinMain(void*, void*, const char*, int)
{
    if (platformMainProg)
        platformMainProg();
    return 0;
}

void winTakeInstanceLock() {}
void winShutdown() { std::exit(0); }
void regLoadSettings() {}
void regOpenSection(const char*) {}
void regFlush() {}
const char* regReadString(const char*, const char*) { return nullptr; }
i32 regReadInt(const char*, const char*, i32 defaultValue) { return defaultValue; }
void regWriteInt(const char*, const char*, i32) {}

// Settings the window, input and video modules read, until the settings
// land with the start-up.
u8 winUseJoystick = 1;
u32 winFreeScale = 0;
u32 winSnapCount = 0;
WindowSnapPreset winSnapTable[32];
WindowPlacement winPlacement = {static_cast<i32>(0x80000000u), static_cast<i32>(0x80000000u), 320, 240, 0, 0, 0,
                                0, 0, 0, 0};
u8 winExiting = 0;
i32 vidUseDDraw = -1;
i32 vidUseDDrawWindowed = -1;
u8 vidCheckDDrawMemory = 1;
