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
