// The program folder: the game's data, found relative to it.
#pragma once

#include "platform/types.h"

// Makes the program folder (host/paths.h) the current folder; non-zero on
// success. A program folder given as a relative name is left alone (0): it
// names a folder relative to where the program started, and would name
// another one from inside itself.
i32 SetProgramDirectory();
