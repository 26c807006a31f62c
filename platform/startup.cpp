// Placeholder entry until the start-up sequence lands.
#include "platform/startup.h"

const AppInfo* platformAppInfo = nullptr;
int (*platformMainProg)() = nullptr;

int WinMain(void*, void*, const char*, int)
{
    if (platformMainProg)
        platformMainProg();
    return 0;
}
