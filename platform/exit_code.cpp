// Stand-ins for what the start-up module keeps, until it lands: the exit
// code and the two switches the log and the processor check read.
#include "platform/exit_code.h"
#include "platform/startup.h"

#include <cstdio>
#include <cstdlib>

u8 logFlushEachLine = 0;
u8 winUseCpuCheck = 1;

namespace {
int exitCode = 0;
}

// The start-up stand-in ends every shut-down with std::exit(0); make the
// process end with the code set here instead.
void winSetExitCode(int code)
{
    if (exitCode == 0 && code != 0)
        std::atexit([] {
            std::fflush(nullptr);
            std::_Exit(exitCode);
        });
    exitCode = code;
}
