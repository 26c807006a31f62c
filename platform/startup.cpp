// Placeholder entry until the start-up sequence lands.
#include "platform/startup.h"

#include <cstdlib>
#include <cstring>

const AppInfo* platformAppInfo = nullptr;
int (*platformMainProg)() = nullptr;

char* winCommandLine = nullptr;

int WinMain(void*, void*, const char* commandLine, int)
{
    winCommandLine = strdup(commandLine ? commandLine : "");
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
