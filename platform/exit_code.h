// The exit code that winShutdown ends the process with.
#pragma once

// Set by the error paths before they call winShutdown; 0 unless set.
void winSetExitCode(int code);
