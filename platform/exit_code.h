// The code the process will end with, as winSetExitCode (startup.h) set it.
#pragma once

int winExitCode();
