// The game's two ways to stop on an error it cannot go on from: both show the
// platform's "Application Error" dialog and end the program. The message is
// formatted with printf rules and cut to 511 characters.
#pragma once

#include "platform/types.h"

// A problem the user can solve (a missing file, an unsupported video mode).
[[noreturn]] void FatalError(const char* format, ...) MW_PRINTF(1, 2);
// A fault of the program itself.
[[noreturn]] void InternalError(const char* format, ...) MW_PRINTF(1, 2);
